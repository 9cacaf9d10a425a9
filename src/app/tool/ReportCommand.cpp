/*
 * Lays out a table report from a description file and a rows file, without a server, and writes it
 * in the one form the options name. Both files are read and the description parsed. The report is
 * then given its folder, an optional title and a message callback, and the chosen writer produces
 * the bytes or the picture. Parse and layout messages count as problems: they make the status 1,
 * but the file is still written.
 */
#include "app/tool/ReportCommand.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "reports/render/ReportRendering.h"
#include "reports/table/ReportDescription.h"
#include "reports/table/ReportFiles.h"
#include "reports/table/ReportSavers.h"
#include "reports/table/tbl_report.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Each name is both an option and an output form; exactly one of them must be given.
const QStringList kOutputs{QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("srp"),
                           QStringLiteral("bmp")};

int usage(ToolIo &io, const QString &problem)
{
    io.err << "katalog-tool report: " << problem << "\n"
           << "Użycie: katalog-tool report OPIS WIERSZE (--pdf PLIK | --csv PLIK | --tsv PLIK | --srp PLIK | --bmp PLIK [--page N])"
              " [--title TEKST]\n";
    return 2;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any existing file unchanged.
bool write(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    // A short write also counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int reportCommand(const ToolOptions &options, ToolIo &io)
{
    if (options.positional.size() != 2)
        return usage(io, QStringLiteral("podaj plik opisu i plik wierszy"));
    QStringList outputs;
    for (const QString &form : kOutputs)
        if (options.has(form))
            outputs << form;
    if (outputs.size() != 1)
        return usage(io, QStringLiteral("podaj jeden plik wynikowy"));
    const QString form = outputs.first();
    const QString target = options.value(form);
    int page = 1;
    if (options.has(QStringLiteral("page"))) {
        bool ok = false;
        page = options.value(QStringLiteral("page")).toInt(&ok);
        // --page is accepted only as a whole number from 1 upwards, and only together with --bmp.
        if (!ok || page < 1 || form != QLatin1String("bmp"))
            return usage(io, QStringLiteral("--page podaje numer strony (od 1) dla --bmp"));
    }

    QStringList description;
    QStringList rows;
    QString error;
    if (!ReportFiles::readDescription(options.positional[0], &description, &error)
        || !ReportFiles::readUtf8Rows(options.positional[1], &rows, &error)) {
        io.err << error << "\n";
        return 1;
    }
    // A rows file without rows ends with 1 before any layout.
    if (rows.isEmpty()) {
        io.err << QStringLiteral("Brak wierszy danych w pliku ") << options.positional[1] << "\n";
        return 1;
    }
    int problems = 0;
    QString problem;
    // A parse problem is printed and counted, but it does not stop the output.
    tbl_report report(ReportDescription::parse(description, &problem), rows);
    if (!problem.isEmpty()) {
        io.err << problem << "\n";
        ++problems;
    }
    report.setFolder(QFileInfo(options.positional[0]).absolutePath());
    if (options.has(QStringLiteral("title")))
        report.title = options.value(QStringLiteral("title"));
    // Set before writing, so messages raised during layout are printed and counted too.
    report.onMessage = [&](const QString &text) {
        io.err << text << "\n";
        ++problems;
    };

    bool written = false;
    if (form == QLatin1String("pdf")) {
        written = ReportRendering::writePdf(report, target, {}, &error);
    } else if (form == QLatin1String("csv")) {
        written = write(target, ReportFileForms::csv(report));
    } else if (form == QLatin1String("tsv")) {
        written = write(target, ReportFileForms::tab(report));
    } else if (form == QLatin1String("srp")) {
        written = write(target, ReportFileForms::srp(report));
    } else {
        // Pages are laid out with the screen geometry before they are taken, as the preview shows
        // them.
        report.useGeometry(ReportGeometry::forScreen(report.description()));
        const QList<ReportPage> &pages = report.pages();
        // page counts from 1. For example, --page 3 on a two-page report prints the page count and
        // returns 1.
        if (page > pages.size()) {
            io.err << QStringLiteral("Zestawienie ma stron: %1").arg(pages.size()) << "\n";
            return 1;
        }
        written = ReportRendering::screenPage(report, pages[page - 1]).save(target, "BMP");
    }
    if (!written) {
        io.err << QStringLiteral("Błąd zapisywania pliku") << ": " << target << "\n";
        return 1;
    }
    // The file was written; any problem counted along the way still makes the status 1.
    return problems > 0 ? 1 : 0;
}
