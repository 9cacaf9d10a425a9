#include "reports/render/ReportRendering.h"

#include "reports/render/QPainterReportCanvas.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/tbl_report.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPdfWriter>

PagedReportDevice::PagedReportDevice(QPagedPaintDevice &device, QPainter &painter, const QString &defaultFamily)
    : m_device(device), m_canvas(new QPainterReportCanvas(painter, defaultFamily))
{
}

PagedReportDevice::~PagedReportDevice() = default;

ReportCanvas &PagedReportDevice::canvas()
{
    return *m_canvas;
}

QSizeF PagedReportDevice::pageSize() const
{
    return m_device.pageLayout().fullRectPixels(m_device.logicalDpiX()).size();
}

double PagedReportDevice::dpi() const
{
    return m_device.logicalDpiX();
}

bool PagedReportDevice::newPage()
{
    return m_device.newPage();
}

namespace ReportRendering {

QSize screenPageSize(tbl_report &report)
{
    report.useGeometry(ReportGeometry::forScreen(report.description()));
    const int width = qMax(1, qCeil(report.report_width() + report.left));
    const int height = qMax(1, qCeil(report.page_height()));
    return {width, height};
}

QImage screenPage(tbl_report &report, const ReportPage &page, const QString &defaultFamily)
{
    const QSize size = screenPageSize(report);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterReportCanvas canvas(painter, defaultFamily);
    ReportCanvas *before = report.canvas;
    report.canvas = &canvas;
    report.scale = 1;
    report.left = 0;
    report.top = 0;
    report.drawPage(page);
    report.canvas = before;
    return image;
}

bool writePdf(tbl_report &report, const QString &fileName, const QString &defaultFamily, QString *error, int resolution)
{
    QPdfWriter writer(fileName);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("katalog"));
    writer.setResolution(resolution);
    QPageLayout layout(QPageSize(QPageSize::A4),
                       report.description().orientation == ReportOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Błąd zapisywania pliku");
        return false;
    }
    PagedReportDevice device(writer, painter, defaultFamily);
    const bool printed = printTableReport(report, device, 0, 0, error);
    const bool ended = painter.end();
    if (!printed || !ended || !QFile::exists(fileName)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Błąd zapisywania pliku");
        return false;
    }
    return true;
}

} // namespace ReportRendering
