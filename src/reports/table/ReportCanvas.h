#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// The font of a report's text: a family (empty: the report font, or the canvas's default), bold,
// and the height in device pixels.
struct ReportFont {
    QString family;
    bool bold = false;
    double pixelHeight = 16;
    bool operator==(const ReportFont &) const = default;
};

// What a table report draws on: a printer page, a PDF page, the preview's picture, or a recorder
// in the tests. All coordinates are device pixels.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;

    virtual void setFont(const ReportFont &font) = 0;
    // The width of a text in the current font.
    virtual double textWidth(const QString &text) = 0;
    // The text in the current font on a white background, its top left corner at `topLeft`.
    virtual void drawText(QPointF topLeft, const QString &text) = 0;
    virtual void drawRect(const QRectF &rect, double penWidth) = 0;
    virtual void drawLine(QPointF from, QPointF to, double penWidth) = 0;
    // Black filled rectangles: the bars of a bar code.
    virtual void fillBars(const QList<QRectF> &bars) = 0;
    // A picture file ("BMP", "JPG" or "PNG") stretched into the rectangle; nothing when it cannot
    // be read.
    virtual void drawPicture(const QString &fileName, const QRectF &rect, const QString &type) = 0;
};
