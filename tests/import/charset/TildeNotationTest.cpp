/*
 * Checks decode_tilde_notation, which turns "~", a mark and a letter into one character. It covers
 * single cases, entries the tables correct, and every mark of CharsetTables::kTildeMarks over
 * every ASCII letter, every digit and the signs ()+-=. Some results come in the escape form ESC,
 * "U", four hex digits, 0x1A. escape() builds that form, and resolved() turns it back into text
 * before the python3 script compares it with Unicode data.
 */
#include "OracleSupport.h"

#include "import/charset/CharsetTables.h"
#include "import/charset/TildeNotation.h"
#include "net/WireText.h"

#include <gtest/gtest.h>

namespace {

QString escape(char16_t unit)
{
    // The digits are upper-case hex padded to four, so 0xEF gives ESC, "U00EF", 0x1A.
    return QString(QChar(0x1B)) + QLatin1Char('U') + QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0'))
           + QChar(0x1A);
}

// The text an escaped tilde result stands for.
QString resolved(const QString &text)
{
    return EscapedAnsi::decode(EscapedAnsi::encode(text));
}

} // namespace

TEST(TildeNotation, EdgeCases)
{
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~'a")), QStringLiteral("á"));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~5x")), QStringLiteral("ž"));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~:i")), escape(0x00EF));
    // An unknown mark drops the tilde and keeps both characters.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~qa")), QStringLiteral("qa"));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("abc~")), QStringLiteral("abc"));
    // A mark with no letter after it gives nothing.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~'")), QString());
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~(2")), escape(0x2082));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~/A")), escape(0x00C6));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~C")), escape(0x00B0));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~D~E~G~M~P")), QStringLiteral("\"\"\"\"\""));
    // Some marks put their character before the letter, others after it.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~*a")), QStringLiteral("`a"));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~7a")), QStringLiteral("a'"));
    // g has no precomposed acute form, so the letter is followed by an escape of the combining
    // acute U+0301.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~'g")), QStringLiteral("g") + escape(0x0301));
    // "~s" makes ß of an s and leaves any other letter bare.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~ss~sa")), QStringLiteral("ßa"));
    // A tilde given as the letter is read again.
    // "~7~" gives "~'", which with the "a" after it is read again as á.
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~7~a")), QStringLiteral("á"));
}

TEST(TildeNotation, CorrectedEntries)
{
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~'l")), QStringLiteral("ĺ"));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~5o")), escape(0x01D2));
    EXPECT_EQ(decode_tilde_notation(QStringLiteral("~)0")), escape(0x2070));
}

// Every mark with every ASCII letter and digit against Python's unicodedata: the result must be
// the canonical composition of the letter and the mark's combining character, or (for the
// subscript and superscript marks) the character Unicode names so.
TEST(TildeNotation, AgreesWithUnicodeData)
{
    if (!Oracle::available("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789()+-=");
    QString lines;
    for (int m = 0; m < CharsetTables::kTildeMarkCount; ++m) {
        const CharsetTables::TildeMark &mark = CharsetTables::kTildeMarks[m];
        for (const QChar letter : letters) {
            // Escapes are resolved first, so the script sees plain characters.
            const QString ours = resolved(decode_tilde_notation(QStringLiteral("~") + QChar(mark.mark) + letter));
            // One line per pair, fields separated by tabs: mark, letter, rule and extra in hex,
            // then the result's UTF-16 units in hex separated by spaces.
            lines += QString::number(mark.mark, 16) + u'\t' + QString::number(letter.unicode(), 16) + u'\t'
                     + QString::number(int(mark.rule)) + u'\t' + QString::number(mark.extra, 16) + u'\t';
            for (const QChar ch : ours)
                lines += QString::number(ch.unicode(), 16) + u' ';
            lines += u'\n';
        }
    }
    // The script skips the listed pairs. For rule 0, a subscript or superscript mark must give a
    // character whose Unicode name says so (or a modifier letter for superscripts), and any other
    // rule-0 mark must give the letter alone. Rule 2 expects extra before the letter; any other
    // rule expects the NFC composition of letter and extra. Each mismatch is printed on its own
    // line.
    const QString script = QStringLiteral(R"PY(
import sys, unicodedata
# Departures the notation makes on purpose: letters without a composition mapped to a near letter.
named = {("/", c) for c in "ADEOaeo"} | {("5", "X"), ("5", "x"), (".", "i"), ("s", "s"),
         (",", "U"), (",", "u"), ("9", "U"), ("9", "u"), ("\\", "D"), ("\\", "d")}
bad = []
for line in sys.stdin:
    mark, letter, rule, extra, ours = line.rstrip("\n").split("\t")
    mark, letter, rule = chr(int(mark, 16)), chr(int(letter, 16)), int(rule)
    ours = "".join(chr(int(x, 16)) for x in ours.split())
    if (mark, letter) in named:
        continue
    if rule == 0:  # subscripts and superscripts, or the letter alone
        kind = {"(": "SUBSCRIPT", ")": "SUPERSCRIPT"}.get(mark)
        if kind and len(ours) == 1 and ours != letter:
            name = unicodedata.name(ours)
            if kind not in name and not (kind == "SUPERSCRIPT" and name.startswith("MODIFIER")):
                bad.append(f"{mark}{letter}: {name}")
        elif ours != letter and not (mark == "s"):
            bad.append(f"{mark}{letter}: {ours!r}")
        continue
    extra = chr(int(extra, 16))
    expected = extra + letter if rule == 2 else unicodedata.normalize("NFC", letter + extra)
    if unicodedata.normalize("NFC", ours) != expected:
        bad.append(f"{mark}{letter}: {ours!r} != {expected!r}")
print("\n".join(bad))
)PY");
    bool ok = false;
    const QByteArray out = Oracle::run(QStringLiteral("python3"), {QStringLiteral("-c"), script}, lines.toUtf8(), &ok);
    ASSERT_TRUE(ok);
    // Empty output means no pair disagreed.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), QString());
}
