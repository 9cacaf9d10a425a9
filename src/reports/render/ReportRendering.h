#pragma once

#include "reports/table/ReportPagination.h"
#include "reports/table/ReportRun.h"

#include <QImage>
#include <QPainter>
#include <QScopedPointer>

class QPagedPaintDevice;
class QPainterReportCanvas;
class tbl_report;

// A printer or PDF writer as a report's paged device. The page is the whole sheet (the report
// keeps its own margins), so set the device's margins to 0 or a printer to full-page first.
class PagedReportDevice : public ReportPageDevice
{
public:
    PagedReportDevice(QPagedPaintDevice &device, QPainter &painter, const QString &defaultFamily);
    ~PagedReportDevice() override;

    ReportCanvas &canvas() override;
    QSizeF pageSize() const override;
    double dpi() const override;
    bool newPage() override;

private:
    QPagedPaintDevice &m_device;
    QScopedPointer<QPainterReportCanvas> m_canvas;
};

namespace ReportRendering {

// The size of a page picture on screen: the report width plus the left origin, and
// header + footer + rows × line height (at least 1 × 1).
QSize screenPageSize(tbl_report &report);

// One page drawn for the screen (one unit a pixel) on white: what the preview shows and what is
// saved as a bitmap.
QImage screenPage(tbl_report &report, const ReportPage &page, const QString &defaultFamily = {});

// The whole report as a PDF file: A4 (landscape when the description says so), titled with the
// report's title. False with `error` when the file cannot be written.
bool writePdf(tbl_report &report, const QString &fileName, const QString &defaultFamily, QString *error,
              int resolution = 300);

} // namespace ReportRendering
