/*
 * Owns the one QPrinter, the QtPrinterSystem built on it and the VeskDefaultPrinter built on that
 * system. All three are made once, in instance(). printWithDialog() and printOn() both pick and
 * set up the printer, and both end in print(). print() opens a QPainter on the printer and runs
 * printTableReport over a PagedReportDevice. Each failure is shown through Messages and returned
 * as false.
 */
#include "reports/gui/ReportPrinters.h"

#include "reports/printers/QtPrinterSystem.h"
#include "reports/printers/VeskDefaultPrinter.h"
#include "reports/render/ReportRendering.h"
#include "reports/table/ReportRun.h"
#include "reports/table/tbl_report.h"
#include "session/messages/Messages.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Any other orientation leaves the printer's current orientation as it is.
void applyOrientation(QPrinter &printer, ReportOrientation orientation)
{
    if (orientation == ReportOrientation::Landscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    else if (orientation == ReportOrientation::Portrait)
        printer.setPageOrientation(QPageLayout::Portrait);
}

} // namespace

// The order of these members matters: system takes the printer's address and settings takes
// system. Members are built in the order they are declared, so reordering them would hand over
// objects that are not built yet.
struct ReportPrinters::Private {
    QPrinter printer{QPrinter::HighResolution};
    QtPrinterSystem system{&printer};
    VeskDefaultPrinter settings{system};
};

ReportPrinters &ReportPrinters::instance()
{
    static ReportPrinters printers;
    return printers;
}

ReportPrinters::ReportPrinters() : d(new Private) {}

// The destructor is private and instance() returns a function-local static, so the process's exit
// is the only place d is deleted.
ReportPrinters::~ReportPrinters()
{
    delete d;
}

QPrinter &ReportPrinters::printer()
{
    return d->printer;
}

VeskDefaultPrinter &ReportPrinters::settings()
{
    return d->settings;
}

QtPrinterSystem &ReportPrinters::system()
{
    return d->system;
}

bool ReportPrinters::print(tbl_report &report, int from, int to)
{
    QPrinter &printer = d->printer;
    printer.setFullPage(true); // the report keeps its own margins
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        Messages::showError(QStringLiteral("Błąd druku: ") + QStringLiteral("nie można rozpocząć wydruku na drukarce ") + printer.printerName());
        return false;
    }
    PagedReportDevice device(printer, painter, report.baseFont());
    QString error;
    const bool printed = printTableReport(report, device, from, to, &error);
    // The painter is ended whatever printTableReport returned, so the print job is closed even
    // when printing failed.
    painter.end();
    if (!printed)
        Messages::showError(QStringLiteral("Błąd druku: ") + error);
    return printed;
}

bool ReportPrinters::printWithDialog(tbl_report &report, QWidget *parent, const QString &preselected,
                                     const QString &settingsFile, QString *chosen)
{
    QPrinter &printer = d->printer;
    // Without any installed printer there is only a warning. The dialog still opens, and no
    // preselection is tried.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        Messages::showWarning(QStringLiteral("UWAGA: brak zainstalowanych drukarek"));
    else if (!preselected.isEmpty()) {
        const PrinterSelection selection = d->settings.selectByName(preselected, settingsFile);
        // A refused selection still goes on to the dialog; only its message is shown.
        if (selection.result == PrinterSelection::Result::Refused)
            Messages::showWarning(selection.message);
    }
    // The orientation is set before the pages are counted, because the page size the count uses
    // depends on it.
    applyOrientation(printer, report.description().orientation);
    printer.setFullPage(true);
    const QSizeF page = printer.pageLayout().fullRectPixels(printer.resolution()).size();
    // Clamped to 1 .. 1000, so the dialog gets a valid range even when the count is 0. A count of
    // 1500 offers pages 1 .. 1000.
    const int pages = qBound(1, countTableReportPages(report, page, printer.resolution()), 1000);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    dialog.setFromTo(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // From and to both 0 mean the whole report; print() gets these when the user chose no page
    // range.
    int from = 0;
    int to = 0;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Only a named printer with native output is remembered. For other output, such as a PDF file,
    // the settings are not touched and chosen stays as it was.
    if (!printer.printerName().isEmpty() && printer.outputFormat() == QPrinter::NativeFormat) {
        const PrintDialogOutcome outcome = d->settings.afterPrintDialog(preselected, printer.printerName(),
                                                                        QtPrinterSystem::settingsOf(printer), settingsFile);
        if (!outcome.saved)
            Messages::showError(outcome.message);
        if (chosen)
            *chosen = outcome.printer;
    }
    return print(report, from, to);
}

bool ReportPrinters::printOn(tbl_report &report, const QString &printerName, const QString &settingsFile,
                             const QString &missingPrefix)
{
    const PrinterSelection selection = d->settings.selectByName(printerName, settingsFile);
    // A printer that is not installed stops here, before anything is printed.
    if (!selection.selected()) {
        Messages::showError(missingPrefix + QStringLiteral(" \"") + printerName + QLatin1Char('"'));
        return false;
    }
    if (selection.result == PrinterSelection::Result::Refused)
        Messages::showWarning(selection.message);
    // Settings remembered or loaded for the printer keep their orientation; otherwise the
    // description's holds, as it would before a print dialog.
    const bool ownSettings = selection.result == PrinterSelection::Result::Remembered
                             || selection.result == PrinterSelection::Result::Loaded;
    // The description's orientation is applied only when the selection brought no settings of its
    // own.
    if (!ownSettings)
        applyOrientation(d->printer, report.description().orientation);
    return print(report);
}
