#include "reports/barcode/Interleaved25Painter.h"

#include <gtest/gtest.h>

namespace {

// Narrow bar 2 modules, wide bar 6, narrow space 3, wide space 7.
const QString kStart = QStringLiteral("11" "000" "11" "000");
// "1" bars 10001 with "2" spaces 01001.
const QString kPair12 = QStringLiteral("111111" "000"  "11" "0000000"  "11" "000"  "11" "000"  "111111" "0000000");
// "3" bars 11000 with "0" spaces 00110.
const QString kPair30 = QStringLiteral("111111" "000"  "111111" "000"  "11" "0000000"  "11" "0000000"  "11" "000");
const QString kStop = QStringLiteral("111111" "000" "11");

TEST(Interleaved25Painter, OddTextGetsZeroAppended)
{
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("123")), kStart + kPair12 + kPair30 + kStop);
    EXPECT_EQ(Interleaved25Painter::modules(QStringLiteral("1230")), kStart + kPair12 + kPair30 + kStop);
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

// 103 modules two pixels each: black module i spans left + 2 (i + 1) to left + 2 (i + 2).
TEST(Interleaved25Painter, BarsOfWholePixelModules)
{
    QList<QRectF> bars;
    ASSERT_TRUE(Interleaved25Painter::bars(QStringLiteral("123"), 10, 5, 206, 20, bars, nullptr));
    const QList<QRectF> expected{
        QRectF(12, 5, 4, 20),  QRectF(22, 5, 4, 20),                                              // start
        QRectF(32, 5, 12, 20), QRectF(50, 5, 4, 20),  QRectF(68, 5, 4, 20),  QRectF(78, 5, 4, 20), // 1/2
        QRectF(88, 5, 12, 20),
        QRectF(114, 5, 12, 20), QRectF(132, 5, 12, 20), QRectF(150, 5, 4, 20), QRectF(168, 5, 4, 20), // 3/0
        QRectF(186, 5, 4, 20),
        QRectF(196, 5, 12, 20), QRectF(214, 5, 4, 20)}; // stop
    EXPECT_EQ(bars, expected);
}

// Half-pixel modules: edges are rounded, halves away from zero.
TEST(Interleaved25Painter, BarsOfFractionalModules)
{
    QList<QRectF> bars;
    ASSERT_TRUE(Interleaved25Painter::bars(QStringLiteral("1230"), 0, 0, 51.5, 8, bars, nullptr));
    ASSERT_EQ(bars.size(), 14);
    EXPECT_EQ(bars.at(0), QRectF(1, 0, 1, 8)); // modules 0-1: round(0.5) .. round(1.5)
    EXPECT_EQ(bars.at(1), QRectF(3, 0, 1, 8)); // modules 5-6: round(3) .. round(4)
    EXPECT_EQ(bars.at(2), QRectF(6, 0, 3, 8)); // modules 10-15: round(5.5) .. round(8.5)
    EXPECT_EQ(bars.last(), QRectF(51, 0, 1, 8)); // modules 101-102: round(51) .. round(52)
}

} // namespace
