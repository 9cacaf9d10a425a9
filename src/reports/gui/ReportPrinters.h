#pragma once

#include <QString>

class QPrinter;
class QWidget;
class QtPrinterSystem;
class VeskDefaultPrinter;
class tbl_report;

// The program's printer: one QPrinter that every report prints through, the installed printers
// behind it, and the settings remembered per printer for the run.
class ReportPrinters
{
public:
    static ReportPrinters &instance();

    QPrinter &printer();
    VeskDefaultPrinter &settings();
    QtPrinterSystem &system();

    // The print dialog over the report's pages (up to 1000), with the description's orientation and
    // `preselected` chosen when it is installed; then the pages chosen are printed. The printer
    // chosen is remembered (and its settings saved to `settingsFile` when one is named); it is
    // returned in `chosen`. False when the user cancelled or printing failed (the message shown).
    bool printWithDialog(tbl_report &report, QWidget *parent, const QString &preselected = {},
                         const QString &settingsFile = {}, QString *chosen = nullptr);

    // Prints the whole report on the named printer without a dialog. A printer that is not
    // installed gives `missingPrefix` + blank + the quoted name; settings the file holds that the
    // printer refuses are reported, and the report prints with the printer's current settings.
    bool printOn(tbl_report &report, const QString &printerName, const QString &settingsFile,
                 const QString &missingPrefix = QStringLiteral("W systemie brak drukarki"));

    // Prints on the current printer as it is set up; false with the message shown.
    bool print(tbl_report &report, int from = 0, int to = 0);

private:
    ReportPrinters();
    ~ReportPrinters();
    struct Private;
    Private *d;
};
