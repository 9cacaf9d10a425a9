/*
 * Sends a report's working file to the window or action of its kind. show reads the file, checks
 * that it has content, then builds a TOknoZestawienia or TKartaKatalogowa, opens the table report,
 * hands the file to the label program, or saves and opens it. Showing a dialog, starting the label
 * program, opening a file and choosing a save place all go through function objects kept in
 * function-local statics. Tests swap these through the set… functions, and each swap holds for the
 * whole program until the next set. Problems go to Messages, and show then returns false.
 */
#include "reports/kindsgui/ReportKindWindows.h"

#include "net/VeskTextFile.h"
#include "records/files/FileTypes.h"
#include "session/ProgramSettings.h"
#include "reports/gui/TableReports.h"
#include "reports/kinds/FormattedText.h"
#include "reports/kinds/ReportSaveFolder.h"
#include "reports/kinds/TextReport.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/kindsgui/TKartaKatalogowa.h"
#include "reports/kindsgui/TOknoZestawienia.h"
#include "session/messages/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <QFileInfo>

#include <exception>

namespace ReportKindWindows {

namespace {

// The default runs the dialog modally and then deletes it, so show gives up ownership of every
// window it passes here.
std::function<void(QDialog *)> &presenter()
{
    static std::function<void(QDialog *)> present = [](QDialog *dialog) {
        dialog->exec();
        delete dialog;
    };
    return present;
}

// Kept in a static reference so that setLabelStarter replaces it for every later hand-over.
LabelHandOver::Starter &labelStarter()
{
    static LabelHandOver::Starter start = LabelHandOver::startDetached;
    return start;
}

std::function<bool(const QString &)> &fileOpener()
{
    static std::function<bool(const QString &)> open = [](const QString &file) { return FileTypes::open(file); };
    return open;
}

// An empty result (cancelled dialog) means the "PLIK" report is opened from its working file, with
// no copy saved.
QString askWhereToSave(const QString &suggested, QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Zapisz zestawienie"), suggested,
                                        QStringLiteral("Wszystkie pliki (*)"));
}

// Starts as the file dialog; setSaveChooser restores this when given an empty function.
ReportKindWindows::SaveChooser &saveChooser()
{
    static ReportKindWindows::SaveChooser choose = askWhereToSave;
    return choose;
}

// Copies the report to the place the user chose: through a file renamed over the target only when
// complete, so an earlier file there stays whole when anything fails.
bool saveCopy(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    // If either file fails to open, the function returns before anything is written, and an
    // uncommitted QSaveFile leaves the target as it was.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    // The loop stops at end of file (read returns 0) or on a read error (-1); the error check
    // after it tells the two apart.
    char chunk[65536];
    for (qint64 got; (got = source.read(chunk, sizeof chunk)) > 0;)
        if (target.write(chunk, got) != got)
            return false;
    return source.error() == QFileDevice::NoError && target.commit();
}

// The "PLIK" report: saved where the user says, then opened by its file type.
bool saveAndOpen(const ReportKindWindows::Report &report, const ReportKindWindows::Settings &settings, QWidget *parent)
{
    // The same folder every report save starts in (the table preview's, the RTF's).
    ReportSaveFolder &folders = ReportSaveFolder::shared();
    // Keeps the shared working folder current, so the suggested place agrees with the table and
    // RTF saves.
    if (!settings.workingFolder.isEmpty())
        folders.setWorkingFolder(settings.workingFolder);
    // Only the working file's name is kept, placed in the start folder: "raport.pdf" with last
    // folder F suggests F/raport.pdf.
    const QString suggested = folders.startPath(QFileInfo(report.workingFile).fileName());
    QString opened = report.workingFile;
    const QString chosen = saveChooser()(suggested, parent);
    if (!chosen.isEmpty()) {
        // The chosen place is checked before copying, so a refused target is never written.
        if (const QString refusal = ReportKinds::saveRefusal(chosen); !refusal.isEmpty()) {
            Messages::showError(refusal);
            return false;
        }
        if (!saveCopy(report.workingFile, chosen)) {
            Messages::showError(QStringLiteral("Błąd zapisu pliku ") + chosen);
            return false;
        }
        // The folder is remembered only after the copy succeeded.
        folders.remember(chosen);
        opened = chosen;
    }
    // With no place chosen, the working file itself is opened; the opener's result becomes show's
    // result.
    return fileOpener()(opened);
}

} // namespace

void setSaveChooser(SaveChooser choose)
{
    // An empty function brings the file dialog back instead of leaving no chooser.
    saveChooser() = choose ? std::move(choose) : SaveChooser(askWhereToSave);
}

void setPresenter(std::function<void(QDialog *)> present)
{
    presenter() = std::move(present);
}

void setLabelStarter(LabelHandOver::Starter start)
{
    labelStarter() = std::move(start);
}

void setFileOpener(std::function<bool(const QString &)> open)
{
    fileOpener() = std::move(open);
}

std::optional<QStringList> readLines(const QString &file)
{
    // nullopt tells a file that cannot be opened apart from an empty one, which gives an empty
    // list.
    VeskTextFile in(file, VeskTextFile::Mode::Read);
    if (!in.isOpen())
        return std::nullopt;
    QStringList lines;
    while (!in.atEnd())
        lines << in.ReadLineDecoded();
    return lines;
}

std::optional<FormattedText::Document> readFormatted(const QString &file)
{
    VeskTextFile in(file, VeskTextFile::Mode::Read);
    if (!in.isOpen())
        return std::nullopt;
    // The reader collects the decoded lines; takeDocument hands over the document built from them.
    FormattedText::Reader reader;
    while (!in.atEnd())
        reader.addLine(in.ReadLineDecoded());
    return reader.takeDocument();
}

bool show(const Report &report, const Settings &settings, QWidget *parent)
{
    // Set before the switch, so every kind, not only "PLIK", leaves the shared folder on this
    // working folder.
    if (!settings.workingFolder.isEmpty())
        ReportSaveFolder::shared().setWorkingFolder(settings.workingFolder);
    using ReportKinds::Kind;
    const Kind kind = ReportKinds::kindOf(report.language);
    switch (kind) {
    case Kind::Text: {
        const std::optional<QStringList> lines = readLines(report.workingFile);
        // An unreadable file gets the kind's missing-file message, and a file of blank lines gets
        // the empty-report notice; both return false.
        if (!lines) {
            Messages::showError(ReportKinds::missingFileMessage(kind));
            return false;
        }
        if (TextReport::isEmpty(*lines)) {
            Messages::showInformation(ReportFiles::emptyReportMessage());
            return false;
        }
        // The window is created with new and handed to the presenter, which owns it from then on.
        auto *window = new TOknoZestawienia(settings.reportFont, parent);
        window->setPlainLines(*lines);
        presenter()(window);
        return true;
    }
    case Kind::Format: {
        std::optional<FormattedText::Document> document = readFormatted(report.workingFile);
        if (!document) {
            Messages::showError(ReportKinds::missingFileMessage(kind));
            return false;
        }
        if (document->isEmpty()) {
            Messages::showInformation(ReportFiles::emptyReportMessage());
            return false;
        }
        auto *window = new TOknoZestawienia(settings.reportFont, parent);
        // setDocument may throw; the window has not been presented yet, so it is deleted here and
        // the exception text is shown after "SPEC_REPORT: ".
        try {
            window->setDocument(std::move(*document));
        } catch (const std::exception &e) {
            delete window;
            Messages::showError(QStringLiteral("SPEC_REPORT: ") + QString::fromLocal8Bit(e.what()));
            return false;
        }
        presenter()(window);
        return true;
    }
    case Kind::Card: {
        const std::optional<QStringList> lines = readLines(report.workingFile);
        if (!lines) {
            Messages::showError(ReportKinds::missingFileMessage(kind));
            return false;
        }
        // The file is split the same way the window will split it, so a file of only blank lines
        // and rules is refused before any window opens.
        if (TKartaKatalogowa::cardsOf(*lines).isEmpty()) {
            Messages::showError(QStringLiteral("Pusta zawartość karty"));
            return false;
        }
        presenter()(new TKartaKatalogowa(*lines, parent));
        return true;
    }
    case Kind::Labels: {
        // The label program goes on reading after we return, and the next report writes the
        // working file anew: it gets a copy of its own.
        QString handed = report.workingFile;
        if (QFileInfo::exists(report.workingFile)) {
            const QString copy = QFileInfo(report.workingFile).dir().filePath(QStringLiteral("etykiety.tmp"));
            // QFile::copy does not overwrite, so an earlier copy is removed first; if the copy
            // still fails, the working file itself is handed over.
            QFile::remove(copy);
            if (QFile::copy(report.workingFile, copy))
                handed = copy;
        }
        const LabelHandOver::Outcome outcome =
            LabelHandOver::handOver(handed, settings.labelsFile, settings.labelsProgram, labelStarter());
        if (!outcome.ok())
            Messages::showError(outcome.error);
        return outcome.ok();
    }
    case Kind::Table: {
        if (!settings.programSettings)
            return false;
        // A file cut short before its "[END]" has no rows for the preview: its description's
        // error says what went wrong.
        QStringList description;
        QStringList rows;
        QString error;
        // The description is parsed for a problem only when the file was read yet gave no rows; in
        // every other case showReportFile deals with the file.
        if (ReportFiles::readSrp(report.workingFile, &description, &rows, &error) && rows.isEmpty()) {
            QString problem;
            ReportDescription::parse(description, &problem);
            if (!problem.isEmpty()) {
                Messages::showError(problem);
                return false;
            }
        }
        // Success means showReportFile returned a window.
        return TableReports::showReportFile(report.title, report.workingFile, settings.pageNote, *settings.programSettings, parent) != nullptr;
    }
    case Kind::File:
        // Checked before the save dialog, so the user is never asked where to save a file that is
        // not there.
        if (!QFileInfo::exists(report.workingFile)) {
            Messages::showError(QStringLiteral("Brak pliku ") + report.workingFile);
            return false;
        }
        return saveAndOpen(report, settings, parent);
    case Kind::Unknown:
        break;
    }
    // Reached only for Unknown, because every other case returns.
    Messages::showError(ReportKinds::unknownKindMessage(report.language));
    return false;
}

} // namespace ReportKindWindows
