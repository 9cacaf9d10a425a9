/*
 * Prints a table report by switching it to page geometry and the device's canvas, drawing the
 * pages in range, then restoring the screen canvas and screen geometry. Counting pages uses the
 * same switch without drawing. Because the report caches its pages by rows per page, each switch
 * to another row count repaginates. The printed page note is drawn after each page's sections.
 */
#include "reports/table/ReportRun.h"

#include "reports/table/ReportGeometry.h"
#include "reports/table/tbl_report.h"

namespace {

bool inRange(int page, int from, int to)
{
    // 0 and 0 mean every page. A from of 0 or less starts at page 1, and a to of 0 or less runs to
    // the end; example: 3 and 0 prints from page 3 on.
    if (from <= 0 && to <= 0)
        return true;
    return page >= qMax(1, from) && (to <= 0 || page <= to);
}

void printPageNote(tbl_report &report, ReportPageDevice &device)
{
    if (report.pageNote().isEmpty())
        return;
    ReportFont font;
    // Six points converted to device pixels.
    font.pixelHeight = 6.0 * device.dpi() / 72.0;
    device.canvas().setFont(font);
    const double marginTop = millimetresToPixels(report.description().margins.top, device.dpi());
    // The note's y is the page height less the top margin, plus 10 pixels, at the report's left.
    device.canvas().drawText(QPointF(report.left, device.pageSize().height() - marginTop + 10), report.pageNote());
}

} // namespace

int countTableReportPages(tbl_report &report, QSizeF pageSize, double dpi)
{
    // Pagination happens here for the page's rows per page; the screen geometry is restored right
    // after so the report's on-screen layout is unchanged.
    report.useGeometry(ReportGeometry::forPage(report.description(), pageSize, dpi));
    const int count = int(report.pages().size());
    report.useGeometry(ReportGeometry::forScreen(report.description()));
    return count;
}

bool printTableReport(tbl_report &report, ReportPageDevice &device, int from, int to, QString *error)
{
    // Saved so that the report draws on the screen again after printing, whether or not printing
    // failed.
    ReportCanvas *screen = report.canvas;
    report.useGeometry(ReportGeometry::forPage(report.description(), device.pageSize(), device.dpi()));
    report.canvas = &device.canvas();
    const QList<ReportPage> pages = report.pages();
    bool ok = true;
    bool drawnAny = false;
    for (int index = 0; index < pages.size() && ok; ++index) {
        const int number = index + 1;
        if (!inRange(number, from, to))
            continue;
        // A new page only between two drawn pages, so no blank page comes before the first and
        // none after the last.
        if (drawnAny && !device.newPage()) {
            ok = false;
            if (error)
                *error = QStringLiteral("Nie można rozpocząć nowej strony");
            break;
        }
        report.drawPage(pages[index]);
        printPageNote(report, device);
        drawnAny = true;
    }
    report.canvas = screen;
    report.useGeometry(ReportGeometry::forScreen(report.description()));
    report.left = 0;
    report.top = 0;
    return ok;
}
