/*
 * Records drawing for the table report tests: each draw call appends one formatted line to calls,
 * so a test can compare everything drawn as one string list. Text width depends only on the
 * character count and the font last given to setFont, which makes alignment and wrapping
 * predictable to the pixel. Bars are counted, not described.
 */
#pragma once

#include "reports/table/ReportCanvas.h"

#include <QStringList>

// A canvas that writes down what is drawn, one line a call, with fixed font metrics: every
// character is half the font's height wide.
class RecordingCanvas : public ReportCanvas
{
public:
    QStringList calls;
    ReportFont font;

    void setFont(const ReportFont &f) override { font = f; }
    // At pixelHeight 16 a character is 8 wide, so a six-character value measures 48.
    double textWidth(const QString &text) override { return text.size() * font.pixelHeight / 2; }
    void drawText(QPointF at, const QString &text) override
    {
        calls << QStringLiteral("text %1 %2 %3%4 \"%5\"")
                     .arg(at.x()).arg(at.y()).arg(font.pixelHeight).arg(font.bold ? QStringLiteral(" bold") : QString(), text);
    }
    void drawRect(const QRectF &r, double pen) override
    {
        calls << QStringLiteral("box %1 %2 %3 %4 pen %5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(pen);
    }
    void drawLine(QPointF a, QPointF b, double pen) override
    {
        calls << QStringLiteral("line %1 %2 %3 %4 pen %5").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(pen);
    }
    void fillBars(const QList<QRectF> &bars) override { calls << QStringLiteral("bars %1").arg(bars.size()); }
    void drawPicture(const QString &file, const QRectF &r, const QString &type) override
    {
        calls << QStringLiteral("picture %1 %2 %3 %4 %5 %6").arg(file).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(type);
    }
};
