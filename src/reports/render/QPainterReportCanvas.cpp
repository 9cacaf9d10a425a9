#include "reports/render/QPainterReportCanvas.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <cmath>

QPainterReportCanvas::QPainterReportCanvas(QPainter &painter, QString defaultFamily)
    : m_painter(painter), m_defaultFamily(defaultFamily.isEmpty() ? QStringLiteral("DejaVu Sans") : std::move(defaultFamily))
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    setFont(ReportFont{});
}

void QPainterReportCanvas::setFont(const ReportFont &font)
{
    // A report sets a handful of fonts over and over, a text at a time.
    if (m_face && font == m_reportFont)
        return;
    m_reportFont = font;
    const QString key = font.family + QLatin1Char('|') + QString::number(qMax(1, qRound(font.pixelHeight)))
                        + (font.bold ? QStringLiteral("|b") : QString());
    if (const auto known = m_faces.constFind(key); known != m_faces.constEnd()) {
        m_face = *known;
        m_painter.setFont(m_face->glyphs.font());
        return;
    }
    QFont qfont(font.family.isEmpty() ? m_defaultFamily : font.family);
    // Pixel sizes are whole numbers; a report printed at a high resolution loses nothing by it.
    qfont.setPixelSize(qMax(1, qRound(font.pixelHeight)));
    qfont.setBold(font.bold);
    // Each is made once.
    if (m_faces.size() >= kFacesKept)
        m_faces.clear();
    Face face{ReportGlyphs(qfont), 0, 0};
    const QFontMetricsF metrics(qfont, m_painter.device());
    face.ascent = metrics.ascent();
    face.height = metrics.height();
    m_face = *m_faces.insert(key, std::make_shared<Face>(std::move(face)));
    m_painter.setFont(m_face->glyphs.font());
}

double QPainterReportCanvas::textWidth(const QString &text)
{
    if (const std::optional<double> width = m_face->glyphs.width(text))
        return *width;
    return QFontMetricsF(m_face->glyphs.font(), m_painter.device()).horizontalAdvance(text);
}

void QPainterReportCanvas::startPage()
{
    m_drawn.clear();
}

void QPainterReportCanvas::drawText(QPointF topLeft, const QString &text)
{
    if (text.isEmpty())
        return;
    // Whole device pixels: a printed page cannot tell, and its numbers stay short.
    topLeft = QPointF(std::round(topLeft.x()), std::round(topLeft.y()));
    const std::optional<ReportGlyphs::Run> run = m_face->glyphs.run(text);
    const double width = run ? run->width : textWidth(text);
    const QRectF box(topLeft, QSizeF(width, m_face->height));
    if (m_drawn.touches(box))
        m_painter.fillRect(box, Qt::white);
    m_drawn.add(box);
    m_painter.setPen(Qt::black);
    const QPointF baseline(topLeft.x(), topLeft.y() + m_face->ascent);
    if (run)
        m_painter.drawGlyphRun(baseline, run->glyphs);
    else
        m_painter.drawText(baseline, text);
}

void QPainterReportCanvas::drawRect(const QRectF &rect, double penWidth)
{
    QPen pen(Qt::black, qMax(1.0, penWidth));
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
    const double half = pen.widthF() / 2;
    m_drawn.add(rect.normalized().adjusted(-half, -half, half, half));
}

void QPainterReportCanvas::drawLine(QPointF from, QPointF to, double penWidth)
{
    const double width = qMax(1.0, penWidth);
    m_painter.setPen(QPen(Qt::black, width));
    m_painter.drawLine(from, to);
    // A square cap reaches half the pen beyond each end, and the pen half its width either side.
    const double half = width / 2;
    m_drawn.add(QRectF(from, to).normalized().adjusted(-half, -half, half, half));
}

void QPainterReportCanvas::fillBars(const QList<QRectF> &bars)
{
    if (bars.isEmpty())
        return;
    // One filled path of all the bars: a PDF page then holds a rectangle a bar and one fill a code,
    // not a fill with its own graphics state for every bar.
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::black);
    m_painter.drawRects(bars.constData(), int(bars.size()));
    m_painter.restore();
    QRectF all;
    for (const QRectF &bar : bars)
        all = all.united(bar);
    m_drawn.add(all);
}

void QPainterReportCanvas::drawPicture(const QString &fileName, const QRectF &rect, const QString &type)
{
    const QImage image = picture(fileName, type);
    if (image.isNull())
        return;
    m_painter.drawImage(rect, image);
    m_drawn.add(rect);
}

QImage QPainterReportCanvas::picture(const QString &fileName, const QString &type)
{
    QByteArray format;
    if (type == QLatin1String("BMP"))
        format = "bmp";
    else if (type == QLatin1String("JPG"))
        format = "jpeg";
    else if (type == QLatin1String("PNG"))
        format = "png";
    else
        return {};
    // A report draws the same picture on row after row (a badge, a stand-in cover): read once, it
    // is one picture to the PDF writer too, which then holds it once instead of once a row. The
    // pictures kept are bounded, so that a report of many different pictures does not keep them
    // all.
    const QString key = type + QLatin1Char('|') + fileName;
    if (const auto found = m_pictures.constFind(key); found != m_pictures.constEnd())
        return *found;
    QImageReader reader(fileName, format);
    const QImage image = reader.read();
    if (m_pictures.size() >= kPicturesKept)
        m_pictures.clear();
    m_pictures.insert(key, image);
    return image;
}
