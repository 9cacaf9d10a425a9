#include "reports/barcode/Interleaved25Painter.h"

#include <gtest/gtest.h>

namespace {

// Narrow bar 2 modules, wide bar 6, narrow space 3, wide space 7.
const QString kStart = QStringLiteral("11" "000" "11" "000");
// "0" bars 00110 with "1" spaces 10001.
const QString kPair01 = QStringLiteral("11" "0000000"  "11" "000"  "111111" "000"  "111111" "000"  "11" "0000000");
// "2" bars 01001 with "3" spaces 11000.
const QString kPair23 = QStringLiteral("11" "0000000"  "111111" "0000000"  "11" "000"  "11" "000"  "111111" "000");
// "3" bars 11000 with "0" spaces 00110.
const QString kPair30 = QStringLiteral("111111" "000"  "111111" "000"  "11" "0000000"  "11" "0000000"  "11" "000");
const QString kStop = QStringLiteral("111111" "000" "11");

// A "0" in front keeps the number: 123 is drawn as 0123 and read back as 0123, never as 1230.
TEST(Interleaved25Painter, OddTextGetsALeadingZero)
{
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("123")), kStart + kPair01 + kPair23 + kStop);
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("0123")), kStart + kPair01 + kPair23 + kStop);
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("123")).size(), 103);
}

TEST(Interleaved25Painter, LetterTakesThePatternOfZeroInModules)
{
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("3A")), kStart + kPair30 + kStop);
}

TEST(Interleaved25Painter, EmptyTextDrawsNothing)
{
    EXPECT_TRUE(Interleaved25Painter::modules(QString()).isEmpty());
    QList<QRectF> bars{QRectF(1, 1, 1, 1)};
    QString error;
    EXPECT_TRUE(Interleaved25Painter::bars(QString(), 0, 0, 100, 10, bars, &error));
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST(Interleaved25Painter, NonDigitIsRefused)
{
    for (const QString &text : {QStringLiteral("12A4"), QStringLiteral(" 1"), QStringLiteral("1ą")}) {
        QList<QRectF> bars;
        QString error;
        EXPECT_FALSE(Interleaved25Painter::bars(text, 0, 0, 100, 10, bars, &error)) << text.toStdString();
        EXPECT_EQ(error, QStringLiteral("Barcode must be numeric"));
        EXPECT_TRUE(bars.isEmpty());
        EXPECT_FALSE(Interleaved25Painter::bars(text, 0, 0, 100, 10, bars, nullptr));
    }
}

// 20 quiet modules, the 103 of "0123" and 20 quiet ones again, two pixels each: black module i
// spans left + 2 (20 + i) to left + 2 (21 + i), and 40 white pixels stay on either side.
TEST(Interleaved25Painter, BarsOfWholePixelModulesBetweenQuietZones)
{
    QList<QRectF> bars;
    ASSERT_TRUE(Interleaved25Painter::bars(QStringLiteral("123"), 10, 5, 286, 20, bars, nullptr));
    const QList<QRectF> expected{
        QRectF(50, 5, 4, 20),  QRectF(60, 5, 4, 20),                                                 // start
        QRectF(70, 5, 4, 20),  QRectF(88, 5, 4, 20),  QRectF(98, 5, 12, 20), QRectF(116, 5, 12, 20), // 0/1
        QRectF(134, 5, 4, 20),
        QRectF(152, 5, 4, 20), QRectF(170, 5, 12, 20), QRectF(196, 5, 4, 20), QRectF(206, 5, 4, 20),  // 2/3
        QRectF(216, 5, 12, 20),
        QRectF(234, 5, 12, 20), QRectF(252, 5, 4, 20)}; // stop
    EXPECT_EQ(bars, expected);
    EXPECT_EQ(bars.first().left() - 10, 40);
    EXPECT_EQ(10 + 286 - bars.last().right(), 40);
}

// A module of two pixels or more is cut to whole pixels and the code centred: 300 pixels for 143
// modules are 2 pixels a module and 7 pixels to spare on either side.
TEST(Interleaved25Painter, WholePixelModulesAreCentredInTheBox)
{
    QList<QRectF> bars;
    ASSERT_TRUE(Interleaved25Painter::bars(QStringLiteral("0123"), 0, 0, 300, 8, bars, nullptr));
    EXPECT_EQ(bars.first(), QRectF(47, 0, 4, 8));
    EXPECT_EQ(bars.last(), QRectF(249, 0, 4, 8));
    for (const QRectF &bar : bars)
        EXPECT_TRUE(bar.width() == 4 || bar.width() == 12) << bar.width();
}

// Smaller modules are spread over the box; edges are rounded, halves away from zero.
TEST(Interleaved25Painter, BarsOfFractionalModules)
{
    QList<QRectF> bars;
    ASSERT_TRUE(Interleaved25Painter::bars(QStringLiteral("0123"), 0, 0, 214.5, 8, bars, nullptr));
    ASSERT_EQ(bars.size(), 14);
    EXPECT_EQ(bars.at(0), QRectF(30, 0, 3, 8));  // modules 0-1: round(1.5 × 20) .. round(1.5 × 22)
    EXPECT_EQ(bars.at(1), QRectF(38, 0, 3, 8));  // modules 5-6: round(37.5) .. round(40.5)
    EXPECT_EQ(bars.last(), QRectF(182, 0, 3, 8)); // modules 101-102: round(181.5) .. round(184.5)
}

} // namespace
