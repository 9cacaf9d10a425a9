#pragma once

#include "reports/table/ReportDescription.h"

#include <QSizeF>

// How a report's units map onto a page: the scale (device pixels per unit), the origin of the
// drawing and the rows each page takes.
struct ReportGeometry {
    double scale = 1;
    double left = 0;          // device pixels
    double top = 0;
    int rowsPerPage = 100;

    // For printing on a page of `pageSize` device pixels at `dpi` pixels per inch, with the
    // description's margins and alignment mode. A report of width 0 (no "[REPORT" line) is drawn
    // one unit to a pixel from the left margin instead of dividing by its width.
    static ReportGeometry forPage(const ReportDescription &d, QSizeF pageSize, double dpi);
    // On screen: one unit a pixel from (0, 0); 100 rows a page for "FULL" and "STANDARD".
    static ReportGeometry forScreen(const ReportDescription &d);
};

double millimetresToPixels(double millimetres, double dpi);
