/*
 * Connects table reports to Qt paint devices. PagedReportDevice owns the canvas drawn on a printer
 * or PDF writer and clears its drawn areas at each new page. screenPage() draws one page into a
 * white image with a canvas of its own. writePdf() prepares a PDF writer and passes it to
 * printTableReport as a PagedReportDevice.
 */
#include "reports/render/ReportRendering.h"

#include "reports/render/QPainterReportCanvas.h"
#include "reports/table/ReportGeometry.h"
#include "reports/table/tbl_report.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPdfWriter>

#include <cmath>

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
    // With the device's margins at 0, the full rectangle is the whole sheet, in device pixels at
    // its logical resolution: A4 at 300 dpi is about 2480 by 3508.
    return m_device.pageLayout().fullRectPixels(m_device.logicalDpiX()).size();
}

double PagedReportDevice::dpi() const
{
    return m_device.logicalDpiX();
}

bool PagedReportDevice::newPage()
{
    // Cleared before the device advances, so texts on the new page get no white background for
    // what the previous page drew.
    m_canvas->startPage();
    return m_device.newPage();
}

namespace ReportRendering {

QSize screenPageSize(tbl_report &report)
{
    report.useGeometry(ReportGeometry::forScreen(report.description()));
    // A picture of a page is bounded as pictures are; a description asking for more is cut there
    // rather than exhausting the memory.
    constexpr double kLargest = 16000;
    // The left origin is added to the width. A width of 800 and a left of 20 give 820; a total of
    // 0.4 gives 1; 20000 gives 16000.
    const int width = int(std::ceil(qBound(1.0, report.report_width() + report.left, kLargest)));
    const int height = int(std::ceil(qBound(1.0, report.page_height(), kLargest)));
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
    // The report's canvas is lent for this page and restored afterwards. Scale, left and top are
    // set for one unit a pixel from the image's corner, and they stay so afterwards.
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
    // The painter is ended even when printing failed, so the writer finishes the file. An error
    // already set while printing is kept.
    const bool ended = painter.end();
    if (!printed || !ended || !QFile::exists(fileName)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Błąd zapisywania pliku");
        return false;
    }
    return true;
}

} // namespace ReportRendering
