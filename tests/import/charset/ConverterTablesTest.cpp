/*
 * Checks the single-byte converter tables against outside references: code page 852 both ways
 * against iconv, Mazovia against konwert, Bohemia's documented letters, the identity kinds, case
 * folding against Unicode, and the Polish sort key. win() and widen() move text to and from
 * Windows-1250 one character at a time. isLetter() limits comparisons to upper- and lower-case
 * letters, so box-drawing and other symbol bytes are not checked against the references. Each
 * difference the tests accept from a reference is marked in a comment as a departure.
 */
#include "OracleSupport.h"

#include "import/charset/CharsetTables.h"
#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "net/Windows1250.h"

#include <gtest/gtest.h>


namespace {

// value() is taken without a check, so each character given must exist in Windows-1250; the tests
// pass only such text.
QByteArray win(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text)
        out.append(char(Windows1250::fromUnicode(ch.unicode()).value()));
    return out;
}

// Reads each byte as its Windows-1250 character, the inverse of win().
QString widen(const QByteArray &bytes)
{
    QString out;
    for (const char b : bytes)
        out.append(QChar(Windows1250::toUnicode(static_cast<unsigned char>(b))));
    return out;
}

// Only Lu and Ll count; title-case letters, modifier letters and digits do not.
bool isLetter(QChar ch)
{
    return ch.category() == QChar::Letter_Uppercase || ch.category() == QChar::Letter_Lowercase;
}

const QString kPolishLetters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");

} // namespace

TEST(CodePage852, LettersAgreeWithIconv)
{
    // Unlike konwert, yaz-iconv and python3, iconv is required, so a missing iconv fails the test
    // instead of skipping it.
    ASSERT_TRUE(Oracle::available("iconv"));
    const converter kind5(converter::Cp852ToWindows);
    for (int b = 0x80; b < 0x100; ++b) {
        const QString expected = Oracle::iconvByte("CP852", static_cast<unsigned char>(b));
        // Each high byte must give exactly one character. Bytes that are not letters, such as box
        // drawing, are skipped.
        ASSERT_EQ(expected.size(), 1) << b;
        if (!isLetter(expected[0]))
            continue;
        EXPECT_EQ(kind5.to_unicode(QByteArray(1, char(b))), expected) << "code page 852 byte " << b;
    }
}

TEST(CodePage852, WindowsLettersGoWhereIconvPutsThem)
{
    const converter kind8(converter::WindowsToCp852);
    for (int b = 0x80; b < 0x100; ++b) {
        const QChar ch(Windows1250::toUnicode(static_cast<unsigned char>(b)));
        if (!isLetter(ch))
            continue;
        bool ok = false;
        // iconv refuses a Windows-1250 letter that has no code page 852 byte. The assertions below
        // expect only µ to take that path.
        const QByteArray expected = Oracle::iconv("CP1250", "CP852", QByteArray(1, char(b)), &ok);
        if (!ok) { // departure: µ has no code-page-852 byte; the table pairs it with ˛ (F2)
            EXPECT_EQ(ch, QChar(u'µ'));
            EXPECT_EQ(kind8.convert(QByteArray(1, char(b))), QByteArray("\xF2"));
            continue;
        }
        EXPECT_EQ(kind8.convert(QByteArray(1, char(b))), expected) << "Windows-1250 byte " << b;
    }
}

TEST(CodePage852, CorrectedLettersAndTheirInverse)
{
    const converter kind5(converter::Cp852ToWindows);
    const converter kind8(converter::WindowsToCp852);
    // Ť Ě ď Í Î Ţ Ô, missing or misplaced in the tables as documented.
    EXPECT_EQ(kind5.to_unicode(QByteArray::fromHex("9BB7D4D6D7DDE2")), QStringLiteral("ŤĚďÍÎŢÔ"));
    EXPECT_EQ(kind8.convert(win(QStringLiteral("ŤĚďÍÎŢÔ"))), QByteArray::fromHex("9BB7D4D6D7DDE2"));
}

TEST(CodePage852, KindsFiveAndEightUndoEachOtherOnLetters)
{
    // The tables are indexed directly by byte. A letter must survive code page 852 to Windows-1250
    // and back, and Windows-1250 to code page 852 and back.
    const unsigned char *five = CharsetTables::kCp852ToWindows;
    const unsigned char *eight = CharsetTables::kWindowsToCp852;
    for (int b = 0x80; b < 0x100; ++b) {
        const QString cp852 = Oracle::iconvByte("CP852", static_cast<unsigned char>(b));
        if (cp852.size() == 1 && isLetter(cp852[0])) {
            EXPECT_EQ(eight[five[b]], b) << "code page 852 byte " << b;
        }
        if (isLetter(QChar(Windows1250::toUnicode(static_cast<unsigned char>(b))))) {
            EXPECT_EQ(five[eight[b]], b) << "Windows-1250 byte " << b;
        }
    }
}

TEST(CodePage852, BoxDrawingPairsComeBack)
{
    // The bytes the corrections freed are paired again, so they still survive both tables.
    const unsigned char *five = CharsetTables::kCp852ToWindows;
    const unsigned char *eight = CharsetTables::kWindowsToCp852;
    for (const int b : {0xB0, 0xB1, 0xCC, 0xCD, 0xCE, 0xEF})
        EXPECT_EQ(eight[five[b]], b) << b;
}

TEST(Mazovia, PolishLettersAgreeWithKonwert)
{
    if (!Oracle::available("konwert"))
        GTEST_SKIP() << "konwert is not installed";
    QByteArray all;
    // All 128 high bytes go through in one call. konwert must give 128 characters, so position i
    // stands for byte 0x80 + i.
    for (int b = 0x80; b < 0x100; ++b)
        all.append(char(b));
    bool ok = false;
    const QString expected = QString::fromUtf8(Oracle::run(QStringLiteral("konwert"), {QStringLiteral("mazovia-UTF8")}, all, &ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(expected.size(), 128);
    const QString ours = converter(converter::Mazovia).to_unicode(all);
    for (int i = 0; i < 128; ++i) {
        // A byte the table lists maps to something other than itself. It is compared when konwert
        // gives a Polish letter, or when it is listed and both sides read it as a letter.
        const bool listed = CharsetTables::kMazovia[0x80 + i] != 0x80 + i;
        if (kPolishLetters.contains(expected[i]) || (listed && isLetter(expected[i]) && isLetter(ours[i]))) {
            EXPECT_EQ(ours[i], expected[i]) << "Mazovia byte " << (0x80 + i);
        }
    }
    // Departures: the table carries over the Polish letters and a few others; the other Latin
    // letters of Mazovia (à, ç, ...) are bytes it does not list, and they stay as they are, while
    // è, ï and û are paired with typographic bytes (†, •, and the byte 90).
    EXPECT_EQ(ours.mid(0x8A - 0x80, 2), QStringLiteral("†•"));
    // A byte the table does not list is left alone, so it reads as Windows-1250's character for
    // that byte.
    EXPECT_EQ(ours[0x87 - 0x80], QChar(Windows1250::toUnicode(0x87)));
}

TEST(Bohemia, DocumentedLettersAndBareBaseLetters)
{
    const converter kind4(converter::Bohemia);
    EXPECT_EQ(kind4.to_unicode("\x86\x91\x92\xA4\xA7\xE6\xE7"), QStringLiteral("ąęłńżČě"));
    // Letters Windows-1250 lacks go to their bare base letter; the tilde byte becomes ß.
    EXPECT_EQ(kind4.to_unicode("\x85\x96\x97\xE3\xE4"), QStringLiteral("auuAA"));
    // The byte B0 gives the tilde.
    EXPECT_EQ(kind4.to_unicode("~\xB0"), QStringLiteral("ß~"));
}

TEST(Identity, KindTwelveAndAboveLeaveBytesAlone)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Every one of the 256 bytes, NUL included, comes back unchanged.
    EXPECT_EQ(converter(converter::Identity).convert(all), all);
    EXPECT_EQ(converter(40).convert(all), all);
    // A converter made with no kind reads bytes as Windows-1250, so B9 gives ą.
    EXPECT_EQ(converter().to_unicode("\xB9"), QStringLiteral("ą"));
}

TEST(CaseFolding, AgreesWithUnicodeExceptTAndDWithCaron)
{
    const converter &upper = SharedConverters::upper_case();
    const converter &lower = SharedConverters::lower_case();
    // For each byte, the one-byte upper- and lower-case results are widened and compared with
    // QChar's case mapping, once the three departures have been handled.
    for (int b = 0; b < 0x100; ++b) {
        const QChar ch(Windows1250::toUnicode(static_cast<unsigned char>(b)));
        const QByteArray one(1, char(b));
        const QChar up = widen(upper.convert(one))[0];
        const QChar down = widen(lower.convert(one))[0];
        if (ch == u'ť') { // departure: ť becomes the plain T
            EXPECT_EQ(up, u'T');
            continue;
        }
        if (ch == u'ď') { // departure: ď becomes the plain D
            EXPECT_EQ(up, u'D');
            continue;
        }
        if (ch == u'Ť' || ch == u'Ď') { // departure: not lowered
            EXPECT_EQ(down, ch);
            continue;
        }
        const QChar unicodeUpper = ch.toUpper();
        const QChar unicodeLower = ch.toLower();
        const bool upperInCodePage = Windows1250::fromUnicode(unicodeUpper.unicode()).has_value();
        const bool lowerInCodePage = Windows1250::fromUnicode(unicodeLower.unicode()).has_value();
        // Upper case follows Unicode only where the upper letter exists in Windows-1250. µ, ß and
        // ÿ stay as they are whatever the mapping gives.
        EXPECT_EQ(up, upperInCodePage && ch != u'µ' && ch != u'ß' && ch != u'ÿ' ? unicodeUpper : ch) << b;
        // Lower case follows Unicode where the lower letter exists in Windows-1250, and otherwise
        // the byte is kept.
        EXPECT_EQ(down, lowerInCodePage ? unicodeLower : ch) << b;
    }
}

TEST(CaseFolding, PolishWords)
{
    EXPECT_EQ(SharedConverters::upper_case().to_unicode(win(QStringLiteral("źdźbło"))), QStringLiteral("ŹDŹBŁO"));
    EXPECT_EQ(SharedConverters::lower_case().to_unicode(win(QStringLiteral("ŹRÓDŁO"))), QStringLiteral("źródło"));
    EXPECT_EQ(SharedConverters::upper_case().to_unicode(win(QStringLiteral("zażółć gęślą jaźń"))), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    EXPECT_EQ(SharedConverters::lower_case().to_unicode(win(QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"))), QStringLiteral("zażółć gęślą jaźń"));
}

TEST(SortKey, EdgeCases)
{
    const converter &key = SharedConverters::sort_key();
    // compare gives -1, 0 or 1. A prefix sorts before the longer string, and case is ignored.
    EXPECT_EQ(key.compare("ab", "abc"), -1);
    EXPECT_EQ(key.compare("abc", "ab"), 1);
    EXPECT_EQ(key.compare("Ala", "ala"), 0);
    // Ł falls between L and M, so Łoś sorts after Lis and before Mak.
    EXPECT_EQ(key.compare(win(QStringLiteral("Łoś")), "Lis"), 1);
    EXPECT_EQ(key.compare(win(QStringLiteral("Łoś")), "Mak"), -1);
    EXPECT_EQ(key.compare("", ""), 0);
}

TEST(SortKey, PolishAlphabetOrderIgnoringCase)
{
    const converter &key = SharedConverters::sort_key();
    const QString alphabet = QStringLiteral("aąbcćdeęfghijklłmnńoóprsśtuwyzźż");
    // Each letter of the alphabet must sort before the next and equal its own upper case. The
    // index i is printed on failure.
    for (qsizetype i = 0; i + 1 < alphabet.size(); ++i) {
        const QByteArray a = win(alphabet.mid(i, 1));
        const QByteArray b = win(alphabet.mid(i + 1, 1));
        EXPECT_EQ(key.compare(a, b), -1) << i;
        EXPECT_EQ(key.compare(a, win(alphabet.mid(i, 1).toUpper())), 0) << i;
    }
    // Each word must sort before the next. A Polish letter sorts after every word on its bare
    // letter, and mixed case does not change the order.
    const QStringList words = {QStringLiteral("Ala"), QStringLiteral("ąbel"), QStringLiteral("Cela"), QStringLiteral("ćma"),
                               QStringLiteral("lis"), QStringLiteral("Łoś"), QStringLiteral("mak"), QStringLiteral("Nowak"),
                               QStringLiteral("Ńa"), QStringLiteral("osa"), QStringLiteral("ósemka"), QStringLiteral("sowa"),
                               QStringLiteral("Świt"), QStringLiteral("zamek"), QStringLiteral("źrebię"), QStringLiteral("żaba")};
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        EXPECT_EQ(key.compare(win(words[i]), win(words[i + 1])), -1) << words[i].toStdString();
}

TEST(SortKey, GroupingDepartures)
{
    const converter &key = SharedConverters::sort_key();
    // Other Latin letters are grouped with the nearest Polish letter rather than ordered apart.
    EXPECT_EQ(key.compare(win(QStringLiteral("á")), "a"), 1); // with ą
    EXPECT_EQ(key.compare(win(QStringLiteral("á")), win(QStringLiteral("ą"))), 0);
    EXPECT_EQ(key.compare(win(QStringLiteral("č")), win(QStringLiteral("ć"))), 0);
    EXPECT_EQ(key.compare(win(QStringLiteral("ö")), win(QStringLiteral("ó"))), 0);
    // "^" sorts before every printable character; Ť is not folded.
    EXPECT_EQ(key.compare("^", " "), -1);
    // table() gives the raw byte-to-key array; byte 8D keeps itself as its key.
    EXPECT_EQ(key.table()[0x8D], 0x8D);
}
