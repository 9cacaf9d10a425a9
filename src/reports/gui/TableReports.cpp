/*
 * Turns a description file plus rows, or an SRP file holding both, into a tbl_report, then opens
 * it in a TForm2 preview or prints it on a named printer. Every path builds the report through
 * build. The preview paths then pass through open, which returns null when no report was made, so
 * each earlier failure ends as a null window after its message.
 */
#include "reports/gui/TableReports.h"

#include "reports/gui/ReportPrinters.h"
#include "reports/gui/TForm2.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/tbl_report.h"
#include "session/messages/Messages.h"

#include <QFileInfo>

namespace TableReports {

namespace {

// A description problem is shown but does not stop the report, which is built from whatever parse
// returned. An empty title keeps the title the report takes from its description. The folder is
// the one that holds the description or SRP file.
std::unique_ptr<tbl_report> build(const QString &title, const QStringList &description, const QStringList &rows,
                                  const QString &folder)
{
    QString problem;
    ReportDescription parsed = ReportDescription::parse(description, &problem);
    if (!problem.isEmpty())
        Messages::showError(problem);
    auto report = std::make_unique<tbl_report>(std::move(parsed), rows);
    if (!title.isEmpty())
        report->title = title;
    report->setFolder(folder);
    return report;
}

// A preview tells the user that a report has no rows; printing one straight away does nothing.
enum class WhenEmpty { Tell, SayNothing };

std::unique_ptr<tbl_report> fromDescriptionFile(const QString &title, const QString &descriptionFile, const QStringList &rows,
                                                WhenEmpty whenEmpty = WhenEmpty::Tell)
{
    // Checked before the description file is read, so an empty report opens no file; with
    // SayNothing the caller gets a null report and no message.
    if (rows.isEmpty()) {
        if (whenEmpty == WhenEmpty::Tell)
            Messages::showInformation(ReportFiles::emptyReportMessage());
        return {};
    }
    QStringList description;
    QString error;
    if (!ReportFiles::readDescription(descriptionFile, &description, &error)) {
        Messages::showError(error);
        return {};
    }
    return build(title, description, rows, QFileInfo(descriptionFile).absolutePath());
}

TForm2 *open(std::unique_ptr<tbl_report> report, ProgramSettings &settings, const TForm2::Options &options, QWidget *parent)
{
    // A null report means the step that failed to build it has already shown its message.
    if (!report)
        return nullptr;
    // The shared save folder learns the working folder before the window exists, so the preview's
    // "Zapisz" can start there when nothing has been saved yet; an empty working folder leaves it
    // unchanged.
    if (!settings.workingFolder.isEmpty())
        ReportSaveFolder::shared().setWorkingFolder(settings.workingFolder);
    auto *window = new TForm2(std::move(report), settings.reportWindow, settings.reportFont, options, parent);
    window->show();
    return window;
}

} // namespace

TForm2 *showTableReport(const QString &title, const QString &descriptionFile, const QStringList &rows,
                        ProgramSettings &settings, QWidget *parent)
{
    return open(fromDescriptionFile(title, descriptionFile, rows), settings, {}, parent);
}

TForm2 *showTableReportForPrinter(const QString &title, const QString &descriptionFile, const QStringList &rows,
                                  const QString &printer, const QString &printerSettingsFile,
                                  ProgramSettings &settings, QWidget *parent)
{
    TForm2::Options options;
    options.printer = printer;
    options.printerSettingsFile = printerSettingsFile;
    return open(fromDescriptionFile(title, descriptionFile, rows), settings, options, parent);
}

TForm2 *showReportFile(const QString &title, const QString &srpFile, const QString &pageNote,
                       ProgramSettings &settings, QWidget *parent)
{
    QStringList description;
    QStringList rows;
    QString error;
    if (!ReportFiles::readSrp(srpFile, &description, &rows, &error)) {
        Messages::showError(error);
        return nullptr;
    }
    if (rows.isEmpty()) {
        Messages::showInformation(ReportFiles::emptyReportMessage());
        return nullptr;
    }
    auto report = build(title, description, rows, QFileInfo(srpFile).absolutePath());
    // Only SRP previews get a page note and "Zapisz"; the description-file previews pass default
    // options.
    report->setPageNote(pageNote);
    TForm2::Options options;
    options.withSave = true;
    return open(std::move(report), settings, options, parent);
}

bool printTableReport(const QString &title, const QString &descriptionFile, const QStringList &rows,
                      const QString &printerSettingsFile, const QString &printer, const QString &reportFont)
{
    std::unique_ptr<tbl_report> report = fromDescriptionFile(title, descriptionFile, rows, WhenEmpty::SayNothing);
    if (!report)
        return false;
    // Only the part before the first comma names the font: "Arial,10" sets "Arial".
    if (!reportFont.isEmpty())
        report->setBaseFont(reportFont.section(QLatin1Char(','), 0, 0));
    QStringList messages;
    // The report's messages are gathered while printing and shown as errors only after printOn
    // returns.
    report->onMessage = [&messages](const QString &text) { messages << text; };
    const bool printed = ReportPrinters::instance().printOn(*report, printer, printerSettingsFile);
    for (const QString &text : messages)
        Messages::showError(text);
    return printed;
}

} // namespace TableReports
