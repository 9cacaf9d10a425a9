// The report canvas over QPainter: what reaches the paint engine (a fill a bar code, a white
// background only where something was drawn, a picture read once), the glyph layout of report
// texts, and the drawn areas that decide the backgrounds.
#include "reports/render/DrawnAreas.h"
#include "reports/render/QPainterReportCanvas.h"
#include "reports/render/ReportGlyphs.h"
#include "support/QtPrinters.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A paint engine that writes down the calls a canvas makes, one line a call.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList calls;
    QList<qint64> pictures; // the cache keys of the pictures drawn

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { calls << QStringLiteral("pixmap"); }
    void drawImage(const QRectF &, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        calls << QStringLiteral("image");
        pictures << image.cacheKey();
    }
    void drawRects(const QRectF *, int count) override { calls << QStringLiteral("rects %1 %2").arg(count).arg(brushColour()); }
    void drawRects(const QRect *, int count) override { calls << QStringLiteral("rects %1 %2").arg(count).arg(brushColour()); }
    void drawPath(const QPainterPath &) override { calls << QStringLiteral("path %1").arg(brushColour()); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { calls << QStringLiteral("polygon"); }
    void drawLines(const QLineF *, int count) override { calls << QStringLiteral("lines %1").arg(count); }
    // A text laid out by the canvas comes as glyphs (no text); one Qt lays out carries its text.
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        calls << QStringLiteral("text ") + (item.text().isEmpty() ? QStringLiteral("(glyphs)") : item.text());
    }

private:
    QString brushColour() const
    {
        const QBrush brush = painter()->brush();
        return brush.style() == Qt::NoBrush ? QStringLiteral("none") : brush.color().name();
    }
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

} // namespace

TEST(DrawnAreas, TouchesWhatWasDrawnEdgesIncluded)
{
    DrawnAreas areas;
    EXPECT_FALSE(areas.touches(QRectF(0, 0, 10, 10)));
    areas.add(QRectF(100, 100, 50, 20));
    areas.add(QRectF(0, 300, 2000, 2)); // a rule across a later band
    areas.add(QRectF(500, 0, 2, 1900)); // a line down the page
    const struct {
        QRectF box;
        bool touches;
    } cases[] = {
        {QRectF(0, 0, 99, 99), false},
        {QRectF(0, 0, 100, 100), true},     // corner to corner
        {QRectF(120, 110, 5, 5), true},     // inside
        {QRectF(151, 100, 10, 10), false},
        {QRectF(1000, 290, 50, 9), false},  // just above the rule
        {QRectF(1000, 290, 50, 10), true},
        {QRectF(480, 1500, 19, 10), false}, // beside the long line, far down
        {QRectF(480, 1500, 21, 10), true},
        {QRectF(480, 1950, 40, 10), false}, // below it
    };
    for (const auto &c : cases)
        EXPECT_EQ(areas.touches(c.box), c.touches) << c.box.x() << "," << c.box.y() << " " << c.box.width() << "x" << c.box.height();
    areas.clear();
    EXPECT_FALSE(areas.touches(QRectF(120, 110, 5, 5)));
}

TEST(ReportGlyphs, LatinTextIsLaidOutFromItsCharactersGlyphs)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    ReportGlyphs glyphs(font);
    const QString text = QStringLiteral("Zażółć gęślą jaźń, 12,50 zł – „Łódź”");
    const std::optional<ReportGlyphs::Run> run = glyphs.run(text);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->glyphs.glyphIndexes().size(), text.size());
    EXPECT_EQ(glyphs.width(text), run->width);
    // Glyphs stand on whole pixels, in order, from 0.
    const QList<QPointF> positions = run->glyphs.positions();
    EXPECT_EQ(positions.first(), QPointF(0, 0));
    for (qsizetype i = 1; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i].x(), std::round(positions[i].x()));
        EXPECT_GT(positions[i].x(), positions[i - 1].x());
    }
    // The width is what Qt's own layout measures, give or take kerning.
    EXPECT_NEAR(run->width, QFontMetricsF(font).horizontalAdvance(text), 0.02 * run->width);
}

TEST(ReportGlyphs, TextsThatNeedShapingAreLeftToQt)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    ReportGlyphs glyphs(font);
    for (const QString &text : {QStringLiteral("e\u0301"), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                                QStringLiteral("a\tb"), QStringLiteral("\u4E2D\u6587")}) {
        EXPECT_FALSE(glyphs.run(text).has_value()) << text.toStdString();
        EXPECT_FALSE(glyphs.width(text).has_value()) << text.toStdString();
    }
    EXPECT_TRUE(glyphs.width(QString()).has_value());
}

// Bars come as one fill of all their rectangles; a text gets a white background only where
// something was drawn before it on the page; a picture is read once and drawn as the same
// picture every time.
TEST(QPainterReportCanvas, WhatReachesThePaintEngine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage star(8, 8, QImage::Format_RGB32);
    star.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("gwiazdka.png"));
    ASSERT_TRUE(star.save(file, "PNG"));

    RecordingDevice device;
    {
        QPainter painter(&device);
        QPainterReportCanvas canvas(painter);
        canvas.fillBars({QRectF(10, 10, 4, 50), QRectF(18, 10, 12, 50), QRectF(34, 10, 4, 50)});
        canvas.drawText(QPointF(500, 500), QStringLiteral("Lalka"));  // on a white page
        canvas.drawText(QPointF(20, 20), QStringLiteral("Kod"));      // over the bars
        canvas.drawLine(QPointF(0, 700), QPointF(1000, 700), 3);
        canvas.drawText(QPointF(100, 690), QStringLiteral("Razem"));  // over the line
        canvas.drawPicture(file, QRectF(0, 800, 30, 30), QStringLiteral("PNG"));
        canvas.drawPicture(file, QRectF(0, 900, 30, 30), QStringLiteral("PNG"));
        canvas.startPage();
        canvas.drawText(QPointF(20, 20), QStringLiteral("Kod"));      // the next page is white again
        canvas.drawText(QPointF(20, 200), QStringLiteral("e\u0301"));  // a combining accent: Qt's layout
    }
    EXPECT_EQ(device.engine.calls, (QStringList{
        QStringLiteral("rects 3 #000000"),
        QStringLiteral("text (glyphs)"),
        QStringLiteral("rects 1 #ffffff"), QStringLiteral("text (glyphs)"),
        QStringLiteral("lines 1"),
        QStringLiteral("rects 1 #ffffff"), QStringLiteral("text (glyphs)"),
        QStringLiteral("image"), QStringLiteral("image"),
        QStringLiteral("text (glyphs)"),
        QStringLiteral("text e\u0301"),
    }));
    ASSERT_EQ(device.engine.pictures.size(), 2);
    EXPECT_EQ(device.engine.pictures[0], device.engine.pictures[1]);
}
