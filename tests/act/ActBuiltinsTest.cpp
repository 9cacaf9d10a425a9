/*
 * Checks the ACT script built-ins against worked cases: text slicing, name reversal, case folding
 * and ordering by the Windows-1250 code page, integer reading at the 64-bit limits, arithmetic,
 * rounding division, character codes, range aggregation, masks, dates, random numbers and
 * encodings. Most tests build a list pairing each call as a script would write it with its actual
 * and expected result, and name the script text on a mismatch. Characters outside the code page
 * get their own cases, since the built-ins treat them differently from those inside it.
 */
#include "act/ActBuiltins.h"

#include "net/Windows1250.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;
using namespace ActBuiltins;

// GoogleTest prints a QString through this overload in failure output, showing it quoted as UTF-8.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One call of a built-in as a script would write it, what it gave and what it should give.
struct Call
{
    // The call as a script writes it, printed only when the results differ.
    const char *script;
    // Computed when the list is built, so every call of a test runs before any result is compared.
    QString actual;
    QString expected;
};

// EXPECT rather than ASSERT, so one run reports every wrong call, not just the first.
void expectAll(const std::vector<Call> &calls)
{
    for (const Call &c : calls)
        EXPECT_EQ(c.actual, c.expected) << c.script;
}

// Text whose characters are the Windows-1250 characters of the given bytes.
QString codePageText(const QByteArray &bytes)
{
    QString out;
    for (const char byte : bytes)
        out += QChar(Windows1250::toUnicode(static_cast<unsigned char>(byte)));
    return out;
}

// Decimal texts of the 64-bit limits, used to test overflow at both ends.
const QString kMax = QString::number(std::numeric_limits<qint64>::max());
const QString kMin = QString::number(std::numeric_limits<qint64>::min());

} // namespace

TEST(ActBuiltins, TextPieces)
{
    // HEAD and TAIL split at the first separator; without one HEAD gives empty text and TAIL the
    // whole text. PR and TA add their text only to non-empty text. POSITION is 1-based and gives
    // empty text when nothing is found. REPLACE is case-sensitive and works left to right without
    // overlap, so 'aaa' becomes 'aa'. TRIM removes blanks only, not tabs. SUBFIELD takes the first
    // subfield with the letter, up to the next caret, and MARKER the letter after the first caret.
    expectAll({
        {"HEAD('a-b-c','-')", head(u"a-b-c"_s, u"-"_s), u"a"_s},
        {"HEAD('abc','-')", head(u"abc"_s, u"-"_s), u""_s},
        {"HEAD('abc','')", head(u"abc"_s, u""_s), u""_s},
        {"TAIL('a-b-c','-')", tail(u"a-b-c"_s, u"-"_s), u"b-c"_s},
        {"TAIL('abc','-')", tail(u"abc"_s, u"-"_s), u"abc"_s},
        {"TAIL('a--b','--')", tail(u"a--b"_s, u"--"_s), u"b"_s},
        {"SEP('',', ','b')", sep(u""_s, u", "_s, u"b"_s), u"b"_s},
        {"SEP('a',', ','b')", sep(u"a"_s, u", "_s, u"b"_s), u"a, b"_s},
        {"SEP('a',', ','')", sep(u"a"_s, u", "_s, u""_s), u"a"_s},
        {"PR('(','a')", pr(u"("_s, u"a"_s), u"(a"_s},
        {"PR('(','')", pr(u"("_s, u""_s), u""_s},
        {"TA('a',')')", ta(u"a"_s, u")"_s), u"a)"_s},
        {"TA('',')')", ta(u""_s, u")"_s), u""_s},
        {"POSITION('b','abcb')", position(u"b"_s, u"abcb"_s), u"2"_s},
        {"POSITION('z','abc')", position(u"z"_s, u"abc"_s), u""_s},
        {"POSITION('','abc')", position(u""_s, u"abc"_s), u""_s},
        {"REPLACE('a.b.c','.','--')", replace(u"a.b.c"_s, u"."_s, u"--"_s), u"a--b--c"_s},
        {"REPLACE('Aa','a','x')", replace(u"Aa"_s, u"a"_s, u"x"_s), u"Ax"_s},
        {"REPLACE('aaa','aa','a')", replace(u"aaa"_s, u"aa"_s, u"a"_s), u"aa"_s},
        {"REPLACE('abc','','x')", replace(u"abc"_s, u""_s, u"x"_s), u"abc"_s},
        {"TRIM('  a b  ')", trim(u"  a b  "_s), u"a b"_s},
        {"TRIM(tab a blank)", trim(u"\ta "_s), u"\ta"_s},
        {"OMIT('^aTytuł^bpodtytuł')", omit(u"^aTytuł^bpodtytuł"_s), u"Tytułpodtytuł"_s},
        {"OMIT('abc^')", omit(u"abc^"_s), u"abc"_s},
        {"SUBFIELD('^aTytuł^bpodtytuł','b')", subfield(u"^aTytuł^bpodtytuł"_s, u"b"_s), u"podtytuł"_s},
        {"SUBFIELD('^aTytuł^bpodtytuł','a')", subfield(u"^aTytuł^bpodtytuł"_s, u"a"_s), u"Tytuł"_s},
        {"SUBFIELD('^aTytuł','c')", subfield(u"^aTytuł"_s, u"c"_s), u""_s},
        {"SUBFIELD('x^ay^az','a')", subfield(u"x^ay^az"_s, u"a"_s), u"y"_s},
        {"MARKER('ab^cd')", marker(u"ab^cd"_s), u"c"_s},
        {"MARKER('ab^')", marker(u"ab^"_s), u""_s},
        {"MARKER('abc')", marker(u"abc"_s), u""_s},
    });
}

TEST(ActBuiltins, Reverse)
{
    // The part before the first comma, or else before the first blank, goes to the end; blanks
    // after the comma are dropped, and a trailing part from a '[' stays last with its blanks. One
    // word or empty text comes back unchanged.
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"Kowalski, Jan"_s, u"Jan Kowalski"_s},
        {u"Kowalski,   Jan"_s, u"Jan Kowalski"_s},
        {u"Kowalski Jan"_s, u"Jan Kowalski"_s},
        {u"van Gogh Vincent"_s, u"Gogh Vincent van"_s}, // no comma: the first blank
        {u"Mann, Thomas, Jr."_s, u"Thomas, Jr. Mann"_s},
        {u"Kowalski, Jan  [red.]"_s, u"Jan Kowalski  [red.]"_s},
        {u"Kowalski [red.]"_s, u"Kowalski [red.]"_s},
        {u"Kowalski, Jan]"_s, u"Jan] Kowalski"_s}, // no "[": nothing set aside
        {u"Kowalski"_s, u"Kowalski"_s},
        {u""_s, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reverse(c.in), c.out) << c.in.toStdString();
}

TEST(ActBuiltins, CaseFolding)
{
    // UP and LO change only letters whose other case they know within the code page: UP folds ť
    // and ď to plain T and D, LO leaves Ť and Ď and Ω, and ß stays as it is.
    expectAll({
        {"UP('źdźbło')", up(u"źdźbło"_s), u"ŹDŹBŁO"_s},
        {"LO('ŹRÓDŁO')", lo(u"ŹRÓDŁO"_s), u"źródło"_s},
        {"UP('ťď')", up(u"ťď"_s), u"TD"_s},
        {"LO('ŤĎ')", lo(u"ŤĎ"_s), u"ŤĎ"_s},
        {"UP('ωß1')", up(u"ωß1"_s), u"ωß1"_s}, // ω is outside the code page
        {"LO('Ω')", lo(u"Ω"_s), u"Ω"_s},
    });
}

TEST(ActBuiltins, SortOrder)
{
    // sortsAfter is strict and ignores case, so 'ala' and 'Ala' are equal keys with both results
    // false; Polish letters sit after their base letter (a, ą, b and L, Ł, M), and a prefix comes
    // first.
    const struct
    {
        QString a, b;
        // Expected results of sortsAfter(a, b) and sortsAfter(b, a).
        bool aAfterB, bAfterA;
    } cases[] = {
        {u"Łoś"_s, u"Lis"_s, true, false},
        {u"Mak"_s, u"Łoś"_s, true, false},
        {u"ala"_s, u"Ala"_s, false, false},
        {u"abc"_s, u"ab"_s, true, false},
        {u"b"_s, u"ą"_s, true, false},
        {u"ą"_s, u"a"_s, true, false},
        {u"Ω"_s, u"ż"_s, true, false}, // outside the code page: after all of it
        {u"ω"_s, u"Ω"_s, true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sortsAfter(c.a, c.b), c.aAfterB) << c.a.toStdString() << " > " << c.b.toStdString();
        EXPECT_EQ(sortsAfter(c.b, c.a), c.bAfterA) << c.b.toStdString() << " > " << c.a.toStdString();
    }

    // SORT keeps only items ended by the separator, so 'b;a;c' loses 'c' and 'abc' gives empty
    // text; equal keys keep their input order, an empty item sorts first, and an empty separator
    // gives empty text.
    expectAll({
        {"SORT('b;a;c',';')", sort(u"b;a;c"_s, u";"_s), u"a;b;"_s},
        {"SORT('Mak;Łoś;Lis;',';')", sort(u"Mak;Łoś;Lis;"_s, u";"_s), u"Lis;Łoś;Mak;"_s},
        {"SORT('ala;Ala;',';')", sort(u"ala;Ala;"_s, u";"_s), u"ala;Ala;"_s}, // equal keys keep
        {"SORT('Ala;ala;',';')", sort(u"Ala;ala;"_s, u";"_s), u"Ala;ala;"_s}, // their order
        {"SORT('b, a, ',', ')", sort(u"b, a, "_s, u", "_s), u"a, b, "_s},
        {"SORT(';b;',';')", sort(u";b;"_s, u";"_s), u";b;"_s},
        {"SORT('abc',';')", sort(u"abc"_s, u";"_s), u""_s},
        {"SORT('b;a;','')", sort(u"b;a;"_s, u""_s), u""_s},
    });
}

TEST(ActBuiltins, IntegerOf)
{
    // integerOf accepts one optional sign, ASCII digits and leading zeros, exactly within the
    // qint64 range; a blank on either side, a decimal point, a hex prefix, a second sign or a bare
    // sign gives no value, and one past either limit gives none too.
    const struct
    {
        QString text;
        // Empty when the text is not an integer that fits.
        std::optional<qint64> value;
    } cases[] = {
        {u"0"_s, 0},
        {u"-12"_s, -12},
        {u"+7"_s, 7},
        {u"007"_s, 7},
        {u"-0"_s, 0},
        {kMax, std::numeric_limits<qint64>::max()},
        {kMin, std::numeric_limits<qint64>::min()},
        {u"9223372036854775808"_s, std::nullopt},
        {u"-9223372036854775809"_s, std::nullopt},
        {u"99999999999999999999999"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"+-1"_s, std::nullopt},
        {u" 1"_s, std::nullopt},
        {u"1 "_s, std::nullopt},
        {u"1.5"_s, std::nullopt},
        {u"0x10"_s, std::nullopt},
        {u"١"_s, std::nullopt}, // a digit, but not an ASCII one
    };
    for (const auto &c : cases)
        EXPECT_EQ(integerOf(c.text), c.value) << c.text.toStdString();
}

TEST(ActBuiltins, Arithmetic)
{
    // A text that is not an integer, one past the 64-bit range included, counts as 0, so
    // ADD('2','x') is '2'; a result that would overflow gives '0': SUCC(max), ADD(max,'1'),
    // ADD(min,'-1') and MUL(min,'-1'), while MUL(min,'1') stays min. GT and GE compare the
    // numbers, so 'x' is greater than '-1' (0 > -1), and 'b' is not greater than 'a' but equal (0
    // and 0).
    expectAll({
        {"SUCC('41')", succ(u"41"_s), u"42"_s},
        {"SUCC('-1')", succ(u"-1"_s), u"0"_s},
        {"SUCC('x')", succ(u"x"_s), u"0"_s},
        {"SUCC('')", succ(u""_s), u"0"_s},
        {"SUCC(max)", succ(kMax), u"0"_s},
        {"ADD('2','3')", add(u"2"_s, u"3"_s), u"5"_s},
        {"ADD('-5','3')", add(u"-5"_s, u"3"_s), u"-2"_s},
        {"ADD('2','x')", add(u"2"_s, u"x"_s), u"2"_s},
        {"ADD('x','y')", add(u"x"_s, u"y"_s), u"0"_s},
        {"ADD(beyond 64 bits,'1')", add(u"9223372036854775808"_s, u"1"_s), u"1"_s},
        {"ADD(max,'-1')", add(kMax, u"-1"_s), u"9223372036854775806"_s},
        {"ADD(max,'1')", add(kMax, u"1"_s), u"0"_s},
        {"ADD(min,'-1')", add(kMin, u"-1"_s), u"0"_s},
        {"MUL('6','7')", mul(u"6"_s, u"7"_s), u"42"_s},
        {"MUL('-3','4')", mul(u"-3"_s, u"4"_s), u"-12"_s},
        {"MUL('6','x')", mul(u"6"_s, u"x"_s), u"0"_s},
        {"MUL(2^32,2^32)", mul(u"4294967296"_s, u"4294967296"_s), u"0"_s},
        {"MUL(min,'-1')", mul(kMin, u"-1"_s), u"0"_s},
        {"MUL(min,'1')", mul(kMin, u"1"_s), kMin},
        {"GT('10','9')", gt(u"10"_s, u"9"_s), kTrue},
        {"GT('9','10')", gt(u"9"_s, u"10"_s), kFalse},
        {"GT('5','5')", gt(u"5"_s, u"5"_s), kFalse},
        {"GE('5','5')", ge(u"5"_s, u"5"_s), kTrue},
        {"GE('4','5')", ge(u"4"_s, u"5"_s), kFalse},
        {"GT('x','-1')", gt(u"x"_s, u"-1"_s), kTrue},
        {"GT('b','a')", gt(u"b"_s, u"a"_s), kFalse}, // both count as 0
        {"GE('b','a')", ge(u"b"_s, u"a"_s), kTrue},
        {"GT(beyond 64 bits,'0')", gt(u"9223372036854775808"_s, u"0"_s), kFalse},
    });
}

TEST(ActBuiltins, Div)
{
    // DIV rounds half away from zero to the decimals given and writes a comma: 7/2 = 3.5 gives 4,
    // -7/2 gives -4, 3/8 = 0.375 gives 0,38 with two decimals. A rounded zero has no sign (-1/400
    // gives 0,00). Empty, unreadable or negative decimals mean none; 30 asked gives 18. The
    // quotient may leave qint64: min / -1 gives 9223372036854775808. A zero divisor or an
    // unreadable operand gives '-'.
    const struct
    {
        // d is the number of decimals, itself as text.
        QString a, b, d, result;
    } cases[] = {
        {u"7"_s, u"2"_s, u"0"_s, u"4"_s},
        {u"5"_s, u"2"_s, u"0"_s, u"2"_s},
        {u"1"_s, u"2"_s, u"0"_s, u"0"_s},
        {u"3"_s, u"2"_s, u"0"_s, u"2"_s},
        {u"-7"_s, u"2"_s, u"0"_s, u"-4"_s},
        {u"7"_s, u"-2"_s, u"0"_s, u"-4"_s},
        {u"-7"_s, u"-2"_s, u"0"_s, u"4"_s},
        {u"-1"_s, u"2"_s, u"0"_s, u"0"_s},
        {u"1"_s, u"3"_s, u"2"_s, u"0,33"_s},
        {u"2"_s, u"3"_s, u"2"_s, u"0,67"_s},
        {u"1"_s, u"8"_s, u"2"_s, u"0,12"_s},
        {u"3"_s, u"8"_s, u"2"_s, u"0,38"_s},
        {u"-1"_s, u"8"_s, u"2"_s, u"-0,12"_s},
        {u"-3"_s, u"8"_s, u"2"_s, u"-0,38"_s},
        {u"10"_s, u"4"_s, u"3"_s, u"2,500"_s},
        {u"-1"_s, u"400"_s, u"2"_s, u"0,00"_s},
        {u"2"_s, u"3"_s, u""_s, u"1"_s},   // no decimals given
        {u"2"_s, u"3"_s, u"x"_s, u"1"_s},  // unreadable decimals
        {u"2"_s, u"3"_s, u"-2"_s, u"1"_s}, // negative decimals
        {u"1"_s, u"3"_s, u"30"_s, u"0,333333333333333333"_s},
        {kMax, u"1"_s, u"18"_s, kMax + u",000000000000000000"_s},
        {kMin, u"-1"_s, u"0"_s, u"9223372036854775808"_s},
        {u"1"_s, u"0"_s, u"0"_s, u"-"_s},
        {u"x"_s, u"2"_s, u"0"_s, u"-"_s},
        {u"1"_s, u"y"_s, u"2"_s, u"-"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(div(c.a, c.b, c.d), c.result)
            << "DIV('" << c.a.toStdString() << "','" << c.b.toStdString() << "','" << c.d.toStdString() << "')";
}

TEST(ActBuiltins, CharacterCodes)
{
    // Codes up to 255 are Windows-1250 bytes, so ł is 179 and € 128, while a character outside the
    // code page gives its Unicode value, Ω 937; CHR reads codes the same way back, and ASCII of
    // empty text is '0'.
    expectAll({
        {"ASCII('')", ascii(u""_s), u"0"_s},
        {"ASCII('Abc')", ascii(u"Abc"_s), u"65"_s},
        {"ASCII('ł')", ascii(u"ł"_s), u"179"_s},
        {"ASCII('€')", ascii(u"€"_s), u"128"_s},
        {"ASCII('Ω')", ascii(u"Ω"_s), u"937"_s},
        {"CHR('65')", chr(u"65"_s), u"A"_s},
        {"CHR('179')", chr(u"179"_s), u"ł"_s},
        {"CHR('128')", chr(u"128"_s), u"€"_s},
        {"CHR('937')", chr(u"937"_s), u"Ω"_s},
    });
    // CHR then ASCII gives back each of the 256 byte values.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(ascii(chr(QString::number(code))), QString::number(code));

    // CHR throws ActRunError with a message starting 'CHR: ' for a non-number, empty text, a
    // negative code, 65536 and a value past 64 bits; getting past the call counts as a failure.
    for (const QString &n : {u"x"_s, u""_s, u"-1"_s, u"65536"_s, u"99999999999999999999"_s}) {
        try {
            chr(n);
            ADD_FAILURE() << "CHR('" << n.toStdString() << "') gave a character";
        } catch (const ActRunError &e) {
            EXPECT_TRUE(e.text.startsWith(u"CHR: "_s)) << e.text.toStdString();
        }
    }
}

TEST(ActBuiltins, Agregate)
{
    // AGREGATE sorts the items as plain text, then joins runs whose numbers rise by one into
    // 'first - last', comparing up to three numbers per item with the text around them equal; 09
    // and 10 chain, four levels do not. Unlike SORT, a last item without separator is kept. Items
    // without numbers, duplicates and empty items stay where sorting puts them, and an empty
    // separator returns the text unchanged.
    expectAll({
        {"volumes", agregate(u"t. 1;t. 2;t. 3;t. 5;"_s, u";"_s), u"t. 1 - t. 3;t. 5;"_s},
        {"two chains", agregate(u"t. 1;t. 2;t. 4;t. 5;t. 6;"_s, u";"_s), u"t. 1 - t. 2;t. 4 - t. 6;"_s},
        {"unordered, last item without x", agregate(u"t. 3;t. 1;t. 2"_s, u";"_s), u"t. 1 - t. 3;"_s},
        // Plain text order puts 10 and 11 before 9.
        {"text order", agregate(u"t. 9;t. 10;t. 11;"_s, u";"_s), u"t. 10 - t. 11;t. 9;"_s},
        {"leading zero", agregate(u"z. 09;z. 10;"_s, u";"_s), u"z. 09 - z. 10;"_s},
        {"second level", agregate(u"R. 1, nr 4;R. 2, nr 4;R. 3, nr 4;"_s, u";"_s),
         u"R. 1, nr 4 - R. 3, nr 4;"_s},
        // The middle item chains at level 1 with the first, so the last, which would chain with
        // it only at level 2, stays alone.
        {"first level wins", agregate(u"R. 1, nr 1;R. 1, nr 2;R. 2, nr 2;"_s, u";"_s),
         u"R. 1, nr 1 - R. 1, nr 2;R. 2, nr 2;"_s},
        {"third level", agregate(u"1.1.1;2.1.1;"_s, u";"_s), u"1.1.1 - 2.1.1;"_s},
        {"no fourth level", agregate(u"1.1.1.1;2.1.1.1;"_s, u";"_s), u"1.1.1.1;2.1.1.1;"_s},
        {"text after differs", agregate(u"1 a;2 b;"_s, u";"_s), u"1 a;2 b;"_s},
        {"duplicates", agregate(u"t. 1;t. 2;t. 1;"_s, u";"_s), u"t. 1;t. 1 - t. 2;"_s},
        {"no numbers", agregate(u"b;a;a;"_s, u";"_s), u"a;a;b;"_s},
        {"empty item inside", agregate(u"a;;b;"_s, u";"_s), u";a;b;"_s},
        {"longer separator", agregate(u"s. 1, s. 2, "_s, u", "_s), u"s. 1 - s. 2, "_s},
        {"empty text", agregate(u""_s, u";"_s), u""_s},
        {"empty separator", agregate(u"t. 2;t. 1"_s, u""_s), u"t. 2;t. 1"_s},
    });
}

TEST(ActBuiltins, Masks)
{
    // FORM fills each 'A' of the mask with the next character from the left and copies literal
    // text until an 'A' finds no character; characters beyond the mask are dropped and a backslash
    // skips one character. RFORM does the same from the right: '2345' into 'AA AAA' fills 345,
    // keeps the blank, fills 2, then stops at the first 'A', giving '2 345'.
    expectAll({
        {"FORM('20240131','AAAA-AA-AA')", form(u"20240131"_s, u"AAAA-AA-AA"_s), u"2024-01-31"_s},
        {"FORM('12','A-A-')", form(u"12"_s, u"A-A-"_s), u"1-2-"_s},
        {"FORM('1','A-A-')", form(u"1"_s, u"A-A-"_s), u"1-"_s},
        {"FORM('abc','\\A')", form(u"abc"_s, u"\\A"_s), u"b"_s},
        {"FORM('abcd','AA')", form(u"abcd"_s, u"AA"_s), u"ab"_s},
        {"FORM('','(A)')", form(u""_s, u"(A)"_s), u"("_s},
        {"RFORM('12345','AA AAA')", rform(u"12345"_s, u"AA AAA"_s), u"12 345"_s},
        {"RFORM('2345','AA AAA')", rform(u"2345"_s, u"AA AAA"_s), u"2 345"_s},
        {"RFORM('5','AA AAA')", rform(u"5"_s, u"AA AAA"_s), u"5"_s},
        {"RFORM('12','-A-A')", rform(u"12"_s, u"-A-A"_s), u"-1-2"_s},
        {"RFORM('1','-A-A')", rform(u"1"_s, u"-A-A"_s), u"-1"_s},
        {"RFORM('abc','A\\')", rform(u"abc"_s, u"A\\"_s), u"b"_s},
    });
}

TEST(ActBuiltins, DatesAndTimes)
{
    // A leap year, so a day on from today is 29 February, and half a minute before midnight, so
    // small time offsets wrap to the next day.
    const QDate today(2024, 2, 28);
    const QTime now(23, 59, 30);
    // Dates are yyyyMMdd and times HHmmss, offset in days or seconds from today and now:
    // DATE('-59') steps back over 28 days of February and 31 of January to 20231231. An unreadable
    // offset, or one that leaves the date range, means none. TIME wraps within a day, so '-86430'
    // is one day and 30 seconds back, giving 235900. DAYS is end minus start, empty start meaning
    // today (2 days to 1 March); an impossible or dashed date gives 0.
    expectAll({
        {"DATE('')", date(u""_s, today), u"20240228"_s},
        {"DATE('1')", date(u"1"_s, today), u"20240229"_s},
        {"DATE('2')", date(u"2"_s, today), u"20240301"_s},
        {"DATE('-59')", date(u"-59"_s, today), u"20231231"_s},
        {"DATE('x')", date(u"x"_s, today), u"20240228"_s},
        {"DATE(far beyond year 9999)", date(u"99999999999"_s, today), u"20240228"_s},
        {"TIME('')", time(u""_s, now), u"235930"_s},
        {"TIME('30')", time(u"30"_s, now), u"000000"_s},
        {"TIME('45')", time(u"45"_s, now), u"000015"_s},
        {"TIME('-86430')", time(u"-86430"_s, now), u"235900"_s},
        {"TIME('x')", time(u"x"_s, now), u"235930"_s},
        {"TIME(max)", time(kMax, now), u"152937"_s}, // max mod 86400 = 55807 s
        {"DAYS('20240101','20240301')", days(u"20240101"_s, u"20240301"_s, today), u"60"_s},
        {"DAYS('20240301','20240101')", days(u"20240301"_s, u"20240101"_s, today), u"-60"_s},
        {"DAYS('','20240301')", days(u""_s, u"20240301"_s, today), u"2"_s},
        {"DAYS('20240230','20240228')", days(u"20240230"_s, u"20240228"_s, today), u"0"_s},
        {"DAYS('2024-02-27','20240228')", days(u"2024-02-27"_s, u"20240228"_s, today), u"0"_s},
    });
}

TEST(ActBuiltins, Random)
{
    // With bound 1 the only value is 0.
    EXPECT_EQ(random(u"1"_s), u"0"_s);
    std::set<QString> seen;
    // RANDOM(n) gives 0 to n−1; if draws are uniform, 300 of them miss one of the ten values with
    // a chance near 2·10^-13.
    for (int i = 0; i < 300; ++i)
        seen.insert(random(u"10"_s));
    EXPECT_EQ(seen, (std::set<QString>{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
    // A bound that is not a positive integer throws ActRunError.
    for (const QString &n : {u"x"_s, u""_s, u"0"_s, u"-3"_s})
        EXPECT_THROW(random(n), ActRunError) << n.toStdString();
}

TEST(ActBuiltins, EncodedForms)
{
    // ESC and SUB are used both as characters URI must pass through and as the brackets of the
    // escape UTF8 reads.
    const QString esc(QChar(0x1B));
    const QString sub(QChar(0x1A));
    // URI keeps only ASCII letters and digits, plus ESC and SUB; others become percent codes, a
    // code-page character as its one Windows-1250 byte and any other as its UTF-8 bytes, so '-' is
    // %2D. UTF8 gives the UTF-8 bytes as code-page characters and leaves ASCII alone. MAK turns
    // '~' and the code after it into the composed character, and a lone '~' at the end is dropped.
    expectAll({
        {"URI('ł')", uri(u"ł"_s), u"%B3"_s},
        {"URI(' ')", uri(u" "_s), u"%20"_s},
        {"URI('Ω')", uri(u"Ω"_s), u"%CE%A9"_s},
        {"URI(emoji)", uri(u"😀"_s), u"%F0%9F%98%80"_s},
        {"URI('Az09')", uri(u"Az09"_s), u"Az09"_s},
        {"URI('a-b%')", uri(u"a-b%"_s), u"a%2Db%25"_s},
        {"URI('€ą')", uri(u"€ą"_s), u"%80%B9"_s},
        {"URI(SUB ESC)", uri(sub + esc), sub + esc},
        {"UTF8('abc')", utf8(u"abc"_s), u"abc"_s},
        {"UTF8('ł')", utf8(u"ł"_s), codePageText("\xC5\x82")},
        {"UTF8('Ω')", utf8(u"Ω"_s), codePageText("\xCE\xA9")},
        // Written as an escape, a character is the character it stands for.
        {"UTF8(escape of ł)", utf8(esc + u"U0142"_s + sub), codePageText("\xC5\x82")},
        {"MAK('~'a')", mak(u"~'a"_s), u"á"_s},
        {"MAK('~5z~'o')", mak(u"~5z~'o"_s), u"žó"_s},
        {"MAK('~:i')", mak(u"~:i"_s), u"ï"_s},
        {"MAK('H~(2O')", mak(u"H~(2O"_s), u"H₂O"_s},
        {"MAK('Ω~')", mak(u"Ω~"_s), u"Ω"_s},
    });
}
