#pragma once

#include <QList>
#include <QStringList>

// Where a report's pages begin and end. Rows are numbered from 1. A page takes rows until it
// holds its rows per page, until it has taken a row that ends a group, or until the rows run out;
// groups are numbered from 1 and pages from 1 within each group.
struct ReportPage {
    int group = 1;
    int number = 1;       // within the group
    int firstRow = 1;
    int lastRow = 0;      // inclusive
    bool last = false;    // the page ended at a group end or at the last row
};

QList<ReportPage> paginateReport(const QStringList &rows, int rowsPerPage);
