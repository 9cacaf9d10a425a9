/*
 * Turns a report description into page geometry. forPage converts the millimetre margins to device
 * pixels, chooses a scale by the description's alignment mode and counts the rows a page holds.
 * forScreen only chooses the rows per page and keeps the default scale of 1 at origin (0, 0). The
 * two local helpers serve every printing mode: rowsThatFit fills the height left after header and
 * footer with scaled lines, and fittingScale shrinks a scale that would let a given number of rows
 * overflow the printable height.
 */
#include "reports/table/ReportGeometry.h"

#include <cmath>

double millimetresToPixels(double millimetres, double dpi)
{
    // 25.4 millimetres to the inch, so 10 mm at 300 dpi gives about 118.1 pixels.
    return millimetres * dpi / 25.4;
}

namespace {

int rowsThatFit(const ReportDescription &d, double printableHeight, double scale)
{
    // A line height of 0 or less, or a non-positive scale, would divide by zero or by a negative,
    // so such a report gets one row a page.
    if (d.line.height <= 0 || scale <= 0)
        return 1;
    const double free = printableHeight - (d.header.height + d.footer.height) * scale;
    // Example: printable height 3000 px, header plus footer 40 units, scale 10 leaves 2600 px;
    // lines of 20 units take 200 px each, so 13 rows. At least 1 row even when header and footer
    // alone overflow the page.
    return int(qBound(1.0, std::floor(free / (d.line.height * scale)), kReportNumberLimit));
}

// The scale reduced, when needed, so that the header, `rows` lines and the footer fit the height.
double fittingScale(const ReportDescription &d, double scale, double printableHeight, int rows)
{
    const double units = d.header.height + d.footer.height + rows * d.line.height;
    // The scale only ever shrinks. A zero total height or a zero page height keeps it. Example:
    // 300 units at scale 12 need 3600 px of a 3000 px page, so the scale becomes 10.
    if (units > 0 && units * scale > printableHeight && printableHeight > 0)
        return printableHeight / units;
    return scale;
}

} // namespace

ReportGeometry ReportGeometry::forPage(const ReportDescription &d, QSizeF pageSize, double dpi)
{
    ReportGeometry g;
    const double leftMargin = millimetresToPixels(d.margins.left, dpi);
    const double rightMargin = millimetresToPixels(d.margins.right, dpi);
    // Kept at least one pixel so that margins wider than the page still leave a positive width to
    // divide by.
    const double printableWidth = qMax(1.0, pageSize.width() - leftMargin - rightMargin);
    const double printableHeight = qMax(1.0, pageSize.height() - millimetresToPixels(d.margins.top + d.margins.bottom, dpi));
    g.top = millimetresToPixels(d.margins.top, dpi);
    g.left = leftMargin;
    const bool hasWidth = d.width > 0;
    // With no width the report is drawn one unit to a pixel.
    const double fullScale = hasWidth ? printableWidth / d.width : 1.0;
    // Puts the report's right edge on the right margin. When the scale equals fullScale this is
    // the same as the left margin.
    auto alignRight = [&] {
        if (hasWidth)
            g.left = pageSize.width() - rightMargin - d.width * g.scale;
    };
    switch (d.align) {
    case ReportAlign::Standard: {
        // A cap of 0.24 mm a unit. A narrow report that would be drawn larger is held at the cap
        // and moved to the right margin.
        const double cap = millimetresToPixels(0.24, dpi);
        g.scale = fullScale;
        if (hasWidth && g.scale > cap) {
            g.scale = cap;
            alignRight();
        }
        g.rowsPerPage = rowsThatFit(d, printableHeight, g.scale);
        break;
    }
    case ReportAlign::Full:
        // FULL fills the width, then shrinks until the header, one line and the footer fit the
        // height.
        g.scale = fittingScale(d, fullScale, printableHeight, 1);
        g.rowsPerPage = rowsThatFit(d, printableHeight, g.scale);
        break;
    case ReportAlign::Const:
        g.rowsPerPage = d.constRows();
        // CONST keeps its row count and shrinks the scale until all those rows fit. A shrunk
        // report is narrower than the page, hence the right alignment.
        g.scale = fittingScale(d, fullScale, printableHeight, g.rowsPerPage);
        alignRight();
        break;
    case ReportAlign::Width:
        // WIDTH draws the report alignNumber millimetres wide. A zero or negative alignNumber
        // falls back to scale 1. Each row gets a page of its own.
        g.scale = hasWidth ? millimetresToPixels(d.alignNumber, dpi) / d.width : 1.0;
        if (g.scale <= 0)
            g.scale = 1;
        g.rowsPerPage = 1;
        break;
    }
    return g;
}

ReportGeometry ReportGeometry::forScreen(const ReportDescription &d)
{
    // Scale and origin keep their defaults; only the rows per page depend on the mode.
    ReportGeometry g;
    switch (d.align) {
    case ReportAlign::Const:
        g.rowsPerPage = d.constRows();
        break;
    case ReportAlign::Width:
        g.rowsPerPage = 1;
        break;
    default:
        g.rowsPerPage = 100;
    }
    return g;
}
