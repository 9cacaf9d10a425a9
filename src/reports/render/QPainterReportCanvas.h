#pragma once

#include "reports/table/ReportCanvas.h"

#include <QFont>

class QPainter;

// A report canvas over a QPainter: a printer page, a PDF page or the preview's picture.
class QPainterReportCanvas : public ReportCanvas
{
public:
    // `defaultFamily` is used for texts that name no family (the report font, or a sans serif).
    explicit QPainterReportCanvas(QPainter &painter, QString defaultFamily = {});

    void setFont(const ReportFont &font) override;
    double textWidth(const QString &text) override;
    void drawText(QPointF topLeft, const QString &text) override;
    void drawRect(const QRectF &rect, double penWidth) override;
    void drawLine(QPointF from, QPointF to, double penWidth) override;
    void fillBars(const QList<QRectF> &bars) override;
    void drawPicture(const QString &fileName, const QRectF &rect, const QString &type) override;

private:
    QPainter &m_painter;
    QString m_defaultFamily;
    QFont m_font;
};
