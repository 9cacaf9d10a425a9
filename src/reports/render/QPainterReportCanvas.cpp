#include "reports/render/QPainterReportCanvas.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

QPainterReportCanvas::QPainterReportCanvas(QPainter &painter, QString defaultFamily)
    : m_painter(painter), m_defaultFamily(defaultFamily.isEmpty() ? QStringLiteral("DejaVu Sans") : std::move(defaultFamily))
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    setFont(ReportFont{});
}

void QPainterReportCanvas::setFont(const ReportFont &font)
{
    m_font = QFont(font.family.isEmpty() ? m_defaultFamily : font.family);
    // Pixel sizes are whole numbers; a report printed at a high resolution loses nothing by it.
    m_font.setPixelSize(qMax(1, qRound(font.pixelHeight)));
    m_font.setBold(font.bold);
    m_painter.setFont(m_font);
}

double QPainterReportCanvas::textWidth(const QString &text)
{
    return QFontMetricsF(m_font, m_painter.device()).horizontalAdvance(text);
}

void QPainterReportCanvas::drawText(QPointF topLeft, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(m_font, m_painter.device());
    const QRectF box(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    m_painter.fillRect(box, Qt::white);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void QPainterReportCanvas::drawRect(const QRectF &rect, double penWidth)
{
    QPen pen(Qt::black, qMax(1.0, penWidth));
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
}

void QPainterReportCanvas::drawLine(QPointF from, QPointF to, double penWidth)
{
    m_painter.setPen(QPen(Qt::black, qMax(1.0, penWidth)));
    m_painter.drawLine(from, to);
}

void QPainterReportCanvas::fillBars(const QList<QRectF> &bars)
{
    for (const QRectF &bar : bars)
        m_painter.fillRect(bar, Qt::black);
}

void QPainterReportCanvas::drawPicture(const QString &fileName, const QRectF &rect, const QString &type)
{
    QByteArray format;
    if (type == QLatin1String("BMP"))
        format = "bmp";
    else if (type == QLatin1String("JPG"))
        format = "jpeg";
    else if (type == QLatin1String("PNG"))
        format = "png";
    else
        return;
    QImageReader reader(fileName, format);
    const QImage image = reader.read();
    if (!image.isNull())
        m_painter.drawImage(rect, image);
}
