#include "reports/barcode/Code128Sets.h"
#include "reports/barcode/TBarcode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Drawn {
    bool ok = false;
    QList<QRectF> bars;
    QString error;
};

Drawn draw(int type, const QString &text, double width = 400, double height = 100, double left = 0, double top = 0)
{
    TBarcode barcode;
    barcode.setType(type);
    barcode.setText(text);
    barcode.setWidth(width);
    barcode.setHeight(height);
    barcode.setLeft(left);
    barcode.setTop(top);
    Drawn drawn;
    drawn.ok = barcode.bars(drawn.bars);
    drawn.error = barcode.errorString();
    return drawn;
}

// The modules under the bars when each module is `step` pixels wide from `left`.
QString modulesOf(const QList<QRectF> &bars, int count, int step, double left = 0)
{
    QString out(count, u'0');
    for (const QRectF &bar : bars)
        for (int i = 0; i < count; ++i) {
            const double centre = left + (i + 0.5) * step;
            if (centre > bar.left() && centre < bar.right())
                out[i] = u'1';
        }
    return out;
}

struct ErrorCase {
    int mode;
    const char16_t *text;
    const char16_t *error;
};

TEST(TBarcode, ErrorTexts)
{
    const ErrorCase cases[] = {
        {1, u"12A", u"Barcode must be numeric"},
        {2, u"x", u"Barcode must be numeric"},
        {3, u"1 2", u"Barcode must be numeric"},
        {8, u"12-3", u"Barcode must be numeric"},
        {11, u"12a", u"Barcode must be numeric"},
        {12, u"1234a", u"Barcode must be numeric"},
        {14, u"1234567A", u"Barcode must be numeric"},
        {15, u"12345678901ą", u"Barcode must be numeric"},
        {14, u"123456", u"Invalid Text len (EAN8)"},
        {14, u"123456789", u"Invalid Text len (EAN8)"},
        {15, u"12345678901", u"Invalid Text len (EAN13)"},
        {15, u"12345678901234", u"Invalid Text len (EAN13)"},
        {12, u"1234", u"Invalid Text len (POSTNET)"},
        {9, u"abc", u"Barcode:Code93 bad Data <abc>"},
        {9, u"A*B", u"Barcode:Code93 bad Data <A*B>"},
        {10, u"zażółć", u"Barcode:Code93 bad Data <zażółć>"},
        {4, u"Abc", u"Barcode:Code39 bad Data <Abc>"},
        {5, u"Łódź", u"Barcode:Code39Extended bad Data <Łódź>"},
        {6, u"abc", u"Barcode:Code128A bad Data <abc>"},
        {7, u"ąb", u"Barcode:Code128B bad Data <ąb>"},
        {7, u"a\tb", u"Barcode:Code128B bad Data <a\tb>"},
        {13, u"A12", u"Barcode:Codabar bad Data <A12>"},
        {13, u"A1E2B", u"Barcode:Codabar bad Data <A1E2B>"},
        {14, u"12345678", u"Barcode:EAN8 bad Data <12345678>"},
        {15, u"4006381333932", u"Barcode:EAN13 bad Data <4006381333932>"},
        {0, u"123", u"Barcode: wrong BarcodeType"},
        {16, u"123", u"Barcode: wrong BarcodeType"},
    };
    for (const ErrorCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const Drawn drawn = draw(c.mode - 1, text);
        EXPECT_FALSE(drawn.ok) << c.mode << " " << text.toStdString();
        EXPECT_EQ(drawn.error, QString::fromUtf16(c.error)) << c.mode << " " << text.toStdString();
        EXPECT_TRUE(drawn.bars.isEmpty());
    }
}

TEST(TBarcode, EmptyTextDrawsNothingInEveryMode)
{
    for (int mode = 1; mode <= 15; ++mode) {
        const Drawn drawn = draw(mode - 1, QString());
        EXPECT_TRUE(drawn.ok) << mode;
        EXPECT_TRUE(drawn.bars.isEmpty()) << mode;
    }
}

struct GoodCase {
    int mode;
    const char16_t *text;
    int leftQuiet;  // the quiet zones its standard asks for, in modules
    int rightQuiet;
};

// Bars lie inside the box, full height except POSTNET's short bars, left to right, never
// overlapping, and the quiet zones of the symbology stay white inside the box on either side:
// as many narrowest bars as the standard asks for (each symbology's narrowest bar is one module).
TEST(TBarcode, BarsKeepTheirQuietZonesInsideTheBox)
{
    const GoodCase cases[] = {{1, u"1234567", 10, 10}, {2, u"12345", 10, 10},  {3, u"12345", 10, 10},
                              {4, u"KATALOG 1", 10, 10}, {5, u"Katalog\x01", 10, 10}, {6, u"ABC\t", 10, 10},
                              {7, u"abc~", 10, 10},     {8, u"123", 10, 10},    {9, u"CODE 93", 10, 10},
                              {10, u"code\x7f", 10, 10}, {11, u"1234", 12, 12}, {12, u"12345", 0, 0},
                              {13, u"a123d", 10, 10},    {14, u"1234567", 7, 7}, {15, u"400638133393", 11, 7}};
    for (const double width : {1000.0, 333.0}) {
        for (const GoodCase &c : cases) {
            const Drawn drawn = draw(c.mode - 1, QString::fromUtf16(c.text), width, 60, 30, 20);
            ASSERT_TRUE(drawn.ok) << c.mode << " " << drawn.error.toStdString();
            ASSERT_FALSE(drawn.bars.isEmpty()) << c.mode;
            double narrowest = width;
            for (const QRectF &bar : drawn.bars)
                narrowest = std::min(narrowest, bar.width());
            EXPECT_GE(drawn.bars.first().left() - 30, c.leftQuiet * narrowest - 1) << c.mode << " " << width;
            EXPECT_GE(30 + width - drawn.bars.last().right(), c.rightQuiet * narrowest - 1) << c.mode << " " << width;
            int shortBars = 0;
            for (qsizetype i = 0; i < drawn.bars.size(); ++i) {
                const QRectF &bar = drawn.bars.at(i);
                EXPECT_EQ(bar.bottom(), 80) << c.mode;
                if (bar.top() != 20)
                    ++shortBars;
                if (i > 0) {
                    EXPECT_GE(bar.left(), drawn.bars.at(i - 1).right()) << c.mode;
                }
            }
            if (c.mode == 12) {
                // 12345 and check digit 5: 6 digits of 3 short bars each.
                EXPECT_EQ(shortBars, 18);
                EXPECT_EQ(drawn.bars.size(), 32);
                for (const QRectF &bar : drawn.bars)
                    EXPECT_TRUE(bar.top() == 20 || bar.top() == 50);
            } else {
                EXPECT_EQ(shortBars, 0) << c.mode;
            }
        }
    }
}

// Code 128 sets A and C are this painter's own encoder: ten quiet modules, the symbol's modules,
// ten quiet modules, three pixels each.
TEST(TBarcode, Code128SetsAandCDrawTheirModulesBetweenQuietZones)
{
    QString modules;
    ASSERT_TRUE(Code128Sets::modulesA(QStringLiteral("AB\t"), modules));
    Drawn drawn = draw(5, QStringLiteral("AB\t"), (modules.size() + 20) * 3, 10, 5);
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(drawn.bars.first().left(), 35);
    EXPECT_EQ(modulesOf(drawn.bars, int(modules.size()), 3, 35).toStdString(), modules.toStdString());

    ASSERT_TRUE(Code128Sets::modulesC(QStringLiteral("98765"), modules));
    drawn = draw(7, QStringLiteral("98765"), (modules.size() + 20) * 3, 10);
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(modulesOf(drawn.bars, int(modules.size()), 3, 30).toStdString(), modules.toStdString());
    EXPECT_EQ(drawn.bars.last().right(), 30 + modules.size() * 3);
}

// With the check digit given or computed the same symbol is drawn; Codabar without start and stop
// characters gets "A" at both ends, and lower-case ones are taken as upper case.
TEST(TBarcode, SameSymbolForEquivalentTexts)
{
    const struct {
        int mode;
        const char16_t *a;
        const char16_t *b;
    } cases[] = {{14, u"1234567", u"12345670"},
                 {15, u"400638133393", u"4006381333931"},
                 {13, u"12345", u"A12345A"},
                 {13, u"b1-2c", u"B1-2C"},
                 {8, u"123", u"0123"}};
    for (const auto &c : cases) {
        const Drawn a = draw(c.mode - 1, QString::fromUtf16(c.a));
        const Drawn b = draw(c.mode - 1, QString::fromUtf16(c.b));
        ASSERT_TRUE(a.ok && b.ok) << c.mode << a.error.toStdString() << b.error.toStdString();
        EXPECT_EQ(a.bars, b.bars) << c.mode;
    }
}

// EAN-8: 67 modules between quiet zones of 7; with one pixel each the left guard is at 7 and 9
// and the right guard ends at 74.
TEST(TBarcode, Ean8Modules)
{
    const Drawn drawn = draw(13, QStringLiteral("1234567"), 81, 10);
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(modulesOf(drawn.bars, 81, 1).toStdString(),
              std::string("0000000" "101" "0011001" "0010011" "0111101" "0100011" "01010" "1001110" "1010000" "1000100"
                             "1110010" "101" "0000000"));
}

TEST(TBarcode, SettingsAreKept)
{
    TBarcode barcode;
    barcode.setText(QStringLiteral("123"));
    barcode.setType(14);
    EXPECT_EQ(barcode.text(), QStringLiteral("123"));
    EXPECT_EQ(barcode.type(), 14);
    EXPECT_EQ(TBarcode::name(), QStringLiteral("Barcode"));
}

} // namespace
