/*
 * Converts bytes between named character sets by decoding them into a QString with decodeFrom and
 * encoding that text with encodeTo, so any pair of kinds meets in one common form. Most kinds
 * reuse the shared converters or the Windows-1250 helpers. Mazovia and Bohemia are written back by
 * inverting their tables, BN by a fixed list of prefix sequences, and tilde notation by forms
 * built from the tilde results. convertBytes checks both names before either step runs.
 */
#include "import/charset/ConvertBytes.h"

#include "import/charset/CharsetTables.h"
#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "import/charset/TildeNotation.h"
#include "import/charset/Utf8Decoding.h"
#include "net/Windows1250.h"
#include "net/WireText.h"

#include <QHash>

#include <array>

using Windows1250Text::narrowPlainly;
using Windows1250Text::widen;

namespace {

// The way back through a table with no documented inverse: for each Windows-1250 byte the
// byte of the table's own code page that becomes it. ASCII stays itself (a table that reads an
// accented byte as its bare letter must not turn "a" into that byte); above it a listed entry is
// taken, the lowest of several; "?" when none is listed, since a byte the table leaves alone is a
// different character in the code page.
QByteArray throughInverse(const unsigned char *table, const QByteArray &windows)
{
    // Entries left at -1 have no source byte and are written as '?'.
    std::array<int, 256> inverse;
    inverse.fill(-1);
    for (int b = 0; b < 0x80; ++b)
        inverse[b] = b;
    // Walking down from 255 lets a lower byte overwrite a higher one that maps to the same Windows
    // byte, so the lowest is kept. Bytes mapped to themselves or below 0x80 are skipped, so they
    // never claim an entry.
    for (int b = 255; b >= 0x80; --b)
        if (table[b] != b && table[b] >= 0x80)
            inverse[table[b]] = b;
    QByteArray out(windows.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const int back = inverse[static_cast<unsigned char>(windows[i])];
        out[i] = back < 0 ? '?' : char(back);
    }
    return out;
}

// ASCII passes as itself, Ł and ł become one byte each, and ten other letters become a prefix byte
// followed by their ASCII letter; any other character becomes '?'.
QByteArray toBn(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            out.append(char(unit));
            continue;
        }
        switch (unit) {
        case u'Ś': out.append("\xC2S"); break;
        // The literal is split where the letter is a hex digit, since "\xC2c" would be read as one
        // longer escape.
        case u'ć': out.append("\xC2" "c"); break;
        case u'ń': out.append("\xC2n"); break;
        case u'ó': out.append("\xC2o"); break;
        case u'ś': out.append("\xC2s"); break;
        case u'ź': out.append("\xC2z"); break;
        case u'Ż': out.append("\xC7Z"); break;
        case u'ż': out.append("\xC7z"); break;
        case u'ą': out.append("\xCE" "a"); break;
        case u'ę': out.append("\xCE" "e"); break;
        case u'Ł': out.append('\xE8'); break;
        case u'ł': out.append('\xF8'); break;
        default: out.append('?'); break;
        }
    }
    return out;
}

// Each character with a tilde form of its own as "~", mark and letter; a "~" as its escape; every
// other character as itself. A tilde form counts when it reads back as the character, escape or not.
QByteArray toTilde(const QString &text)
{
    // Built on the first call. A form is kept only if decoding it and passing it through the
    // escape round trip gives exactly the result character, and the first such form in table order
    // wins.
    static const QHash<char16_t, QString> forms = [] {
        QHash<char16_t, QString> built;
        for (int i = 0; i < CharsetTables::kTildeResultCount; ++i) {
            const CharsetTables::TildeResult &r = CharsetTables::kTildeResults[i];
            const QString form = QString(u'~') + QChar(r.mark) + QChar(r.letter);
            const QString readBack = EscapedAnsi::decode(EscapedAnsi::encode(decode_tilde_notation(form)));
            if (readBack == QString(QChar(r.result)) && !built.contains(r.result))
                built.insert(r.result, form);
        }
        return built;
    }();
    QString out;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // A non-ASCII character without a form is copied as it is and reaches the output as UTF-8.
        if (unit < 0x80 && unit != u'~')
            out.append(ch);
        else if (const auto form = forms.constFind(unit); form != forms.constEnd())
            out.append(*form);
        else if (unit == u'~')
            out.append(QStringLiteral("\x1BU007E\x1A"));
        else
            out.append(ch);
    }
    return out.toUtf8();
}

// Only the "bn" branch touches warnings, appending through the converter's callback, so warnings
// must be non-null for that kind. The "tilde" branch passes its decoded text through the escape
// round trip so that escapes become their characters.
bool decodeFrom(const QString &kind, const QByteArray &input, QString *text, QStringList *warnings)
{
    if (kind == u"utf8")
        *text = Utf8Decoding::decode(input);
    else if (kind == u"cp1250")
        *text = widen(input);
    else if (kind == u"escaped")
        *text = EscapedAnsi::decode(input);
    else if (kind == u"mazovia")
        *text = converter(converter::Mazovia).to_unicode(input);
    else if (kind == u"bohemia")
        *text = converter(converter::Bohemia).to_unicode(input);
    else if (kind == u"cp852")
        *text = converter(converter::Cp852ToWindows).to_unicode(input);
    else if (kind == u"ala")
        *text = SharedConverters::ala_to_windows().to_unicode(input);
    else if (kind == u"bn")
        *text = bn_converter([warnings](const QString &message) { warnings->append(message); }).to_unicode(input);
    else if (kind == u"tilde")
        *text = EscapedAnsi::decode(EscapedAnsi::encode(decode_tilde_notation(Utf8Decoding::decode(input))));
    else
        return false;
    return true;
}

// Each kind narrowed through narrowPlainly writes '?' for a character Windows-1250 lacks.
bool encodeTo(const QString &kind, const QString &text, QByteArray *output)
{
    if (kind == u"utf8")
        *output = text.toUtf8();
    else if (kind == u"cp1250")
        *output = narrowPlainly(text);
    else if (kind == u"escaped")
        *output = EscapedAnsi::encode(text);
    else if (kind == u"mazovia")
        *output = throughInverse(CharsetTables::kMazovia, narrowPlainly(text));
    else if (kind == u"bohemia")
        *output = throughInverse(CharsetTables::kBohemia, narrowPlainly(text));
    else if (kind == u"cp852")
        *output = converter(converter::WindowsToCp852).convert(narrowPlainly(text));
    else if (kind == u"ala")
        *output = SharedConverters::windows_to_ala().convert(narrowPlainly(text));
    else if (kind == u"bn")
        *output = toBn(text);
    else if (kind == u"tilde")
        *output = toTilde(text);
    else
        return false;
    return true;
}

} // namespace

QStringList convertibleKinds()
{
    return {QStringLiteral("utf8"), QStringLiteral("cp1250"), QStringLiteral("escaped"),
            QStringLiteral("mazovia"), QStringLiteral("bohemia"), QStringLiteral("cp852"),
            QStringLiteral("ala"), QStringLiteral("bn"), QStringLiteral("tilde")};
}

QByteArray convertBytes(const QByteArray &input, const QString &from, const QString &to, QString *error, QStringList *warnings)
{
    const QString known = convertibleKinds().join(QStringLiteral(", "));
    if (!convertibleKinds().contains(from)) {
        if (error)
            *error = QStringLiteral("Nieznany zestaw znaków \"%1\" (znane: %2)").arg(from, known);
        return {};
    }
    if (!convertibleKinds().contains(to)) {
        if (error)
            *error = QStringLiteral("Nieznany zestaw znaków \"%1\" (znane: %2)").arg(to, known);
        return {};
    }
    QString text;
    QByteArray output;
    QStringList dropped;
    // The results of decodeFrom and encodeTo go unchecked because both names were found in
    // convertibleKinds, whose nine kinds both branch chains handle.
    decodeFrom(from, input, &text, &dropped);
    // BN messages are always collected, and *warnings is replaced rather than appended to.
    if (warnings)
        *warnings = dropped;
    encodeTo(to, text, &output);
    // A successful call leaves *error empty.
    if (error)
        error->clear();
    return output;
}
