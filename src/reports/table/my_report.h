#pragma once

#include "reports/table/ReportCanvas.h"

#include <QString>

// The base of the program's paginated reports: what the page loop asks of a report, and the
// state it draws with (the canvas, the scale and the origin).
class my_report
{
public:
    virtual ~my_report() = default;

    // Starts a page: the header of page `page` of group `group`.
    virtual void print_header(int group, int page) = 0;
    // The line section for row `row` (from 1).
    virtual void print_line(int row) = 0;
    virtual void print_footer(int group, int page, bool lastPage) = 0;
    // The report width in description units.
    virtual double report_width() const = 0;
    // Header + footer + rows × line height, the rows being the fixed number per page or the number
    // of rows up to 100: the height of the page image on screen.
    virtual double page_height() const = 0;
    // Whether row `row` ends a group.
    virtual bool ends_group(int row) const { Q_UNUSED(row); return false; }

    QString title = QStringLiteral("Zestawienie");
    ReportCanvas *canvas = nullptr;
    double scale = 1;   // device pixels per unit
    double left = 0;    // origin in device pixels
    double top = 0;
    double penY = 0;    // where the next section starts
    int from = 0;       // page range, 0 = all pages
    int to = 0;
    QPointF continuation; // after the last text drawn: its right end (or its x when right-aligned), its y
};
