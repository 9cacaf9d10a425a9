#include "act/ActServerBuiltins.h"

#include "act/ActBuiltins.h"
#include "act/ActCatalogue.h"
#include "act/ActPatterns.h"


#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace ActServerBuiltins {

namespace {

// Index 21 serves the records of an index (mode 5) and the records that refer to a record
// (mode 3); index 22 serves the heading lists, read by LAST with mode 2.
constexpr int kRecordIndex = 21;
constexpr int kSelectMode = 5;
constexpr int kReferenceMode = 3;
constexpr int kHeadingIndex = 22;
constexpr int kHeadingMode = 2;
constexpr int kSelector = 0;

// No walk reads more entries than this, whatever the server answers.
constexpr int kMaxEntries = 100000;

QString lineOf(const QStringList &entry, int number)
{
    return number >= 1 && number <= entry.size() ? entry[number - 1] : QString();
}

// Every built-in here needs a catalogue with keyed records (numbering mode 1 or 2).
bool keyed(const ActCatalogue *catalogue)
{
    return catalogue && catalogue->numberingMode() != 0;
}

bool hasWildcard(const QString &pattern)
{
    return pattern.contains(u'*') || pattern.contains(u'?');
}

// The collected record numbers, each once, each followed by "|".
class NumberList
{
public:
    void add(const QString &number)
    {
        if (number.isEmpty() || m_seen.contains(number))
            return;
        m_seen.insert(number);
        m_text += number;
        m_text += u'|';
    }
    const QString &text() const { return m_text; }

private:
    QSet<QString> m_seen;
    QString m_text;
};

// The record number of an index-21 entry, in display form: line 2 followed by line 3.
QString recordNumberOf(ActCatalogue &catalogue, const QStringList &entry)
{
    return catalogue.displayNumber(lineOf(entry, 2) + lineOf(entry, 3));
}

// Walks an index from its first entry: visit gets each entry and answers whether to go on. The
// walk ends with the index, at an entry without a key, at a key the walk has already been at (a
// server that does not advance), and after kMaxEntries entries.
void walk(ActCatalogue &catalogue, int index, int mode, const QString &restriction,
          const std::function<bool(const QStringList &)> &visit)
{
    QSet<QString> keys;
    QStringList entry = catalogue.firstEntry(index, kSelector, mode, restriction);
    for (int walked = 1; !entry.isEmpty(); ++walked) {
        const QString key = entry.first();
        if (keys.contains(key))
            return;
        keys.insert(key);
        if (!visit(entry) || key.isEmpty() || walked >= kMaxEntries)
            return;
        entry = catalogue.nextEntry(index, kSelector, mode, key, restriction);
    }
}

QString selectRecords(ActCatalogue &catalogue, const QString &kinds, const QString &restriction,
                      const QString &pattern)
{
    // The fixed start of the pattern, up to its first wildcard, bounds the walk.
    qsizetype fixed = pattern.size();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'*' || pattern[i] == u'?') {
            fixed = i;
            break;
        }
    }
    const QString start = ActBuiltins::up(pattern.left(fixed));
    const bool wildcard = hasWildcard(pattern);

    NumberList found;
    walk(catalogue, kRecordIndex, kSelectMode, restriction, [&](const QStringList &entry) {
        const QString recordLine = lineOf(entry, 2);
        const QString heading = lineOf(entry, 6);
        // The entry's kind is the first character of line 2 (line 2 may hold the whole key).
        const bool ofKind = kinds.isEmpty() || (!recordLine.isEmpty() && kinds.contains(recordLine.front()));
        if (ofKind && ActPatterns::matches(heading, pattern))
            found.add(recordNumberOf(catalogue, entry));

        const int order = ActBuiltins::compareInCodePage(ActBuiltins::up(heading.left(start.size())), start);
        if (order < 0)
            return true;
        if (order > 0)
            return false;
        if (wildcard || kinds.isEmpty())
            return true;
        // Under one heading the entries go by record number, whose first character is the
        // record's kind: once past every kind asked for, nothing further can be wanted.
        const QChar kind = recordLine.isEmpty() ? QChar() : recordLine.front();
        for (const QChar wanted : kinds)
            if (wanted >= kind)
                return true;
        return false;
    });
    return found.text();
}

QString referringRecords(ActCatalogue &catalogue, const QString &number, const QString *kinds)
{
    // "R", the record's key in index form, a blank after the second character.
    QString restriction = QStringLiteral("R") + catalogue.indexKey(number);
    if (restriction.size() >= 2)
        restriction.insert(2, u' ');
    else
        restriction += u' ';

    NumberList found;
    walk(catalogue, kRecordIndex, kReferenceMode, restriction, [&](const QStringList &entry) {
        const QString referring = recordNumberOf(catalogue, entry);
        if (!kinds || (!referring.isEmpty() && kinds->contains(referring.front())))
            found.add(referring);
        return true;
    });
    return found.text();
}

} // namespace

QString select(ActCatalogue *catalogue, const QString &kinds, const QString &restriction, const QString &pattern)
{
    if (!keyed(catalogue))
        return {};
    return selectRecords(*catalogue, kinds, restriction, pattern);
}

QString limited(ActCatalogue *catalogue, const QString &kinds, const QString &restriction, const QString &pattern,
                const QString &limit)
{
    const std::optional<qint64> n = ActBuiltins::integerOf(limit);
    if (!n || *n == 0)
        return {};
    return select(catalogue, kinds, restriction, pattern);
}

QString last(ActCatalogue *catalogue, const QString &a, const QString &b)
{
    if (!keyed(catalogue))
        return {};
    return lineOf(catalogue->lastEntry(kHeadingIndex, kSelector, kHeadingMode, a + b), 4);
}

QString references(ActCatalogue *catalogue, const QString &number)
{
    if (!keyed(catalogue))
        return {};
    return referringRecords(*catalogue, number, nullptr);
}

QString refs(ActCatalogue *catalogue, const QString &number, const QString &kinds)
{
    if (!keyed(catalogue))
        return {};
    return referringRecords(*catalogue, number, &kinds);
}

QString cfg(ActCatalogue *catalogue, const QString &name)
{
    if (!catalogue || name.isEmpty())
        return {};
    return catalogue->parameter(name);
}

} // namespace ActServerBuiltins
