// Mnemonics for the captions of a menu.
#include "session/widgets/Mnemonics.h"

#include <set>

namespace Mnemonics {

namespace {

// The caption without its shown shortcut.
qsizetype captionEnd(QStringView caption)
{
    const qsizetype tab = caption.indexOf(u'\t');
    return tab < 0 ? caption.size() : tab;
}

bool startsWord(QStringView caption, qsizetype at)
{
    return at == 0 || !caption[at - 1].isLetterOrNumber();
}

} // namespace

std::optional<QChar> of(QStringView caption)
{
    const qsizetype end = captionEnd(caption);
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i; // a literal "&"
            continue;
        }
        return caption[i + 1].toLower();
    }
    return std::nullopt;
}

QString withLetter(QStringView caption, QChar letter)
{
    const qsizetype end = captionEnd(caption);
    const QChar wanted = letter.toLower();
    qsizetype inside = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (caption[i] == u'&') {
            ++i; // "&&" is one literal character; it is never a mnemonic's place
            continue;
        }
        if (caption[i].toLower() != wanted)
            continue;
        if (startsWord(caption, i))
            return caption.left(i).toString() + u'&' + caption.mid(i).toString();
        if (inside < 0)
            inside = i;
    }
    if (inside < 0)
        return caption.toString();
    return caption.left(inside).toString() + u'&' + caption.mid(inside).toString();
}

QStringList assign(const QStringList &captions)
{
    std::set<QChar> taken;
    for (const QString &caption : captions)
        if (const std::optional<QChar> letter = of(caption))
            taken.insert(*letter);
    QStringList result;
    result.reserve(captions.size());
    for (const QString &caption : captions) {
        if (of(caption) || caption.isEmpty()) {
            result.append(caption);
            continue;
        }
        // Candidates in the order of preference: plain letters (an accented one needs AltGr on
        // most layouts, so Alt cannot reach it), then accented ones; word starts first in both.
        const qsizetype end = captionEnd(caption);
        std::optional<QChar> chosen;
        for (const bool plainOnly : {true, false}) {
            for (const bool wordStartsOnly : {true, false}) {
                for (qsizetype i = 0; i < end && !chosen; ++i) {
                    const QChar c = caption[i];
                    if (c == u'&') {
                        ++i;
                        continue;
                    }
                    if (!c.isLetterOrNumber() || (wordStartsOnly && !startsWord(caption, i)) || (plainOnly && c.unicode() > 127))
                        continue;
                    if (!taken.contains(c.toLower()))
                        chosen = c.toLower();
                }
            }
        }
        if (!chosen) {
            result.append(caption);
            continue;
        }
        taken.insert(*chosen);
        result.append(withLetter(caption, *chosen));
    }
    return result;
}

} // namespace Mnemonics
