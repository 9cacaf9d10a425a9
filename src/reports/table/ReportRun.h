#pragma once

#include "reports/table/ReportCanvas.h"

#include <QSizeF>
#include <QString>

class tbl_report;

// A paged device a report is printed on: a printer, a PDF file.
class ReportPageDevice
{
public:
    virtual ~ReportPageDevice() = default;
    virtual ReportCanvas &canvas() = 0;
    // The whole page in device pixels, and the pixels per inch.
    virtual QSizeF pageSize() const = 0;
    virtual double dpi() const = 0;
    // Ends the page drawn and starts the next; false when the device failed.
    virtual bool newPage() = 0;
};

// Prints the report's pages from `from` to `to` (numbered from 1 over the whole report; 0 and 0:
// all of them): the scale and rows per page are computed for the device's page, every page in
// range gets its header, rows and footer and the report's page note, and pages outside the range
// are skipped without drawing. Afterwards the report is laid out for the screen again. False with
// `error` when the device failed.
bool printTableReport(tbl_report &report, ReportPageDevice &device, int from = 0, int to = 0, QString *error = nullptr);

// The number of pages the report takes on a page of that size (what the print dialog offers).
int countTableReportPages(tbl_report &report, QSizeF pageSize, double dpi);
