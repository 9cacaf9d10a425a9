/*
 * Prints one reservation slip through a replaceable Route. print builds the row with slipRow and
 * checks the stored printer name against installedPrinters. When the name is empty or not
 * installed, it falls back to choose, and then it hands the row to the route's print. route()
 * holds one process-wide Route set up from defaultRoute, so replacing its members changes every
 * later print. choosePrinter works on the shared ReportPrinters printer through a print dialog.
 */
#include "circulation/gui/SlipPrinter.h"

#include "net/Answers.h"
#include "reports/gui/ReportPrinters.h"
#include "reports/gui/TableReports.h"
#include "reports/printers/QtPrinterSystem.h"
#include "reports/printers/VeskDefaultPrinter.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace SlipPrinter {

QString choosePrinter(const QString &preselected, const QString &settingsFile, QWidget *parent)
{
    ReportPrinters &printers = ReportPrinters::instance();
    // With no printers installed the dialog never opens, and the empty name tells the caller that
    // nothing was chosen.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        Messages::showWarning(QStringLiteral("UWAGA: brak zainstalowanych drukarek"));
        return {};
    }
    if (!preselected.isEmpty()) {
        const PrinterSelection selection = printers.settings().selectByName(preselected, settingsFile);
        // A refused preselection only warns; the dialog still opens on whatever the shared printer
        // currently holds.
        if (selection.result == PrinterSelection::Result::Refused)
            Messages::showWarning(selection.message);
    }
    QPrinter &printer = printers.printer();
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty())
        return {};
    const PrintDialogOutcome outcome = printers.settings().afterPrintDialog(
        preselected, printer.printerName(), QtPrinterSystem::settingsOf(printer), settingsFile);
    if (!outcome.saved)
        Messages::showError(outcome.message);
    // The printer name from the settings outcome wins when it is set, otherwise the dialog's name
    // is used. A failed save is shown but still returns a printer.
    return outcome.printer.isEmpty() ? printer.printerName() : outcome.printer;
}

Route defaultRoute()
{
    Route r;
    r.installedPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    r.choose = choosePrinter;
    r.print = TableReports::printTableReport;
    return r;
}

Route &route()
{
    // A function-local static, built once on the first call; later calls return the same object.
    static Route current = defaultRoute();
    return current;
}

QString slipRow(vesk_files &catalogue, const SlipData &slip, const ReservationSlip::Labels &labels)
{
    QString callNumber;
    QString description;
    if (TVeskClient *client = catalogue.client()) {
        const std::unique_ptr<TVeskRecord> entry =
            ReservationSlip::fetchCopy(*client, catalogue.formatIdByType(QStringLiteral("inwentarz")), slip.copyId);
        if (entry) {
            // Each line is read only when the entry has that many lines. A missing client, a
            // missing entry or a short entry leaves the field empty, and the row is still built.
            callNumber = entry->count >= 4 ? entry->line(4) : QString();
            description = entry->count >= 14 ? entry->line(14) : QString();
        }
    }
    return ReservationSlip::row(slip, callNumber, description, labels);
}

bool print(vesk_files &catalogue, const SlipData &slip, Settings &settings, QWidget *parent)
{
    const QString row = slipRow(catalogue, slip, settings.labels);
    Route &r = route();
    QString printer = settings.printer;
    if (printer.isEmpty() || !r.installedPrinters().contains(printer)) {
        printer = r.choose(printer, settings.settingsFile, parent);
        if (printer.isEmpty())
            return false;
        // The chosen printer is written back so that the next print uses it without opening the
        // dialog.
        settings.printer = printer;
    }
    return r.print(QStringLiteral("rewers"), settings.description, {row}, settings.settingsFile, printer,
                   settings.reportFont);
}

} // namespace SlipPrinter
