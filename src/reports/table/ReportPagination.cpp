/*
 * Cuts the rows into pages in one pass, closing a page when it is full, when a row ending a group
 * has been taken, or when the rows run out. Example with 2 rows a page and rows "a", "*b", "c":
 * group 1 page 1 holds rows 1–2 and is last; group 2 page 1 holds row 3 and is last.
 */
#include "reports/table/ReportPagination.h"

#include "reports/table/ReportRow.h"

QList<ReportPage> paginateReport(const QStringList &rows, int rowsPerPage)
{
    // Zero or negative rows per page would never close a page, so at least 1.
    rowsPerPage = qMax(1, rowsPerPage);
    QList<ReportPage> pages;
    int group = 1;
    int number = 1;
    int row = 1;
    const int count = int(rows.size());
    while (row <= count) {
        ReportPage page;
        page.group = group;
        page.number = number;
        page.firstRow = row;
        bool groupEnded = false;
        while (row <= count && row - page.firstRow < rowsPerPage) {
            groupEnded = ReportRow::endsGroup(rows[row - 1]);
            ++row;
            if (groupEnded)
                break;
        }
        page.lastRow = row - 1;
        // A page cut only because it is full is not last, even when the next page starts a new
        // group.
        page.last = groupEnded || row > count;
        pages << page;
        if (groupEnded) {
            ++group;
            number = 1;
        } else {
            ++number;
        }
    }
    return pages;
}
