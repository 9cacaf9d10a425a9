/*
 * Checks the Code 128 set A and set C encoders against module strings worked out by hand, each
 * built as a start character, the data, a weighted check character and the stop character. It also
 * checks the pattern table by shape for every value from 0 to 106. modulesA and modulesC return
 * false for text their set cannot carry and fill the out string when they succeed. pattern returns
 * an empty string outside 0 to 106.
 */
#include "reports/barcode/Code128Sets.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The stop character is 13 modules where every other symbol is 11, and each expected module string
// in these tests ends with it.
const QString kStop = QStringLiteral("1100011101011");

TEST(Code128Sets, SetCByPairsWithCheck)
{
    QString modules;
    ASSERT_TRUE(Code128Sets::modulesC(QStringLiteral("1234"), modules));
    EXPECT_EQ(modules.toStdString(), (QStringLiteral("11010011100"   // start C (105)
                                      "10110011100"   // 12
                                      "10001011000"   // 34
                                      "10010011110")  // check (105 + 12 + 2 × 34) mod 103 = 82
                           + kStop).toStdString());
}

TEST(Code128Sets, SetCOddLengthGetsLeadingZero)
{
    QString odd;
    QString even;
    // "123" and "0123" must give the same modules, so an odd count of digits is padded with a
    // leading zero and the pairs become 01 and 23, not 12 and 3.
    ASSERT_TRUE(Code128Sets::modulesC(QStringLiteral("123"), odd));
    ASSERT_TRUE(Code128Sets::modulesC(QStringLiteral("0123"), even));
    EXPECT_EQ(odd.toStdString(), even.toStdString());
}

TEST(Code128Sets, SetCRefusesNonDigitsAndEmpty)
{
    // The null string is refused along with a letter and a space, so set C takes only a non-empty
    // run of digits.
    for (const QString &text : {QString(), QStringLiteral("12a4"), QStringLiteral("1 2")}) {
        QString modules;
        EXPECT_FALSE(Code128Sets::modulesC(text, modules)) << text.toStdString();
    }
}

TEST(Code128Sets, SetAUpperCaseDigitsAndControls)
{
    QString modules;
    ASSERT_TRUE(Code128Sets::modulesA(QStringLiteral("A1"), modules));
    EXPECT_EQ(modules.toStdString(), (QStringLiteral("11010000100"   // start A (103)
                                      "10100011000"   // A = 33
                                      "10011100110"   // 1 = 17
                                      "10000101100")  // check (103 + 33 + 2 × 17) mod 103 = 67
                           + kStop).toStdString());
    // A control character is taken by set A. With a single data character its weight is 1, so the
    // check value equals (103 + 73) mod 103 = 73 and is drawn with the same pattern as the TAB
    // character.
    ASSERT_TRUE(Code128Sets::modulesA(QStringLiteral("\t"), modules));
    EXPECT_EQ(modules.toStdString(), (QStringLiteral("11010000100"   // start A
                                      "10000110100"   // TAB = 73
                                      "10000110100")  // check (103 + 73) mod 103 = 73
                           + kStop).toStdString());
}

TEST(Code128Sets, SetARefusesLowerCaseAndBeyond)
{
    QString modules;
    // The underscore is accepted, while the backtick right after it in ASCII is refused, as are
    // lower case, a brace at the end of otherwise valid text, and a character outside ASCII.
    EXPECT_TRUE(Code128Sets::modulesA(QStringLiteral("_"), modules));
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("`"), QStringLiteral("AB{"), QStringLiteral("Ł")})
        EXPECT_FALSE(Code128Sets::modulesA(text, modules)) << text.toStdString();
}

// Every symbol character is 11 modules of three bars and three spaces with an even number of bar
// modules; the stop character is 13 modules.
TEST(Code128Sets, PatternShapes)
{
    QSet<QString> seen;
    for (int value = 0; value <= 106; ++value) {
        const QString p = Code128Sets::pattern(value);
        ASSERT_EQ(p.size(), value == 106 ? 13 : 11) << value;
        EXPECT_TRUE(p.startsWith(u'1') && p.endsWith(value == 106 ? u'1' : u'0')) << value;
        EXPECT_EQ(p.count(u'1') % 2, 0) << value;
        seen.insert(p);
    }
    // 107 distinct strings for 107 values show that no two values share a pattern.
    EXPECT_EQ(seen.size(), 107);
    EXPECT_TRUE(Code128Sets::pattern(107).isEmpty());
    EXPECT_TRUE(Code128Sets::pattern(-1).isEmpty());
}

} // namespace
