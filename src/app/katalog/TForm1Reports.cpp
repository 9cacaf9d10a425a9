// The main window's table reports: run over the remote collection and shown in the preview, and
// the report font.
#include "app/katalog/TForm1.h"

#include "reports/gui/TableReports.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QDir>
#include <QFile>
#include <QFontDialog>

bool TForm1::runsAsTableReport(int report, ReportScope scope)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || report < 0 || report >= catalogue->description().reports.size())
        return false;
    return scope == ReportScope::RemoteCollection && catalogue->description().reports[report].language == QLatin1String("TABELA");
}

void TForm1::runTableReportForRemoteCollection(int report)
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || report < 0 || report >= catalogue->description().reports.size())
        return;
    const vesk_report entry = catalogue->description().reports[report];
    const int collection = catalogue->remoteCollectionMode();
    if (collection <= 0) {
        Messages::showError(QStringLiteral("Brak kolekcji zdalnej"));
        return;
    }
    std::optional<QString> parameters;
    if (!entry.parametersOrWindow.isEmpty()) {
        const QString values = askInParameterWindow(entry.name, entry.parametersOrWindow, entry.action, entry.name,
                                                    QStringLiteral("Wykonaj"), QString(), false);
        if (values.isEmpty())
            return;
        parameters = values;
    }
    const QString workingFile = QDir(m_settings.workingFolder).filePath(QStringLiteral("report.tmp"));
    QFile::remove(workingFile);
    bool written = false;
    const bool ran = LongOperation::instance().runAndWait(QStringLiteral("Tworzenie zestawienia"), false, [&] {
        written = client->ReportCollection(collection, entry.id, workingFile, parameters);
    });
    if (!ran || !written)
        return;
    TableReports::showReportFile(entry.name, workingFile, catalogue->footer(), m_settings, this);
}

void TForm1::chooseReportFont()
{
    bool chosen = false;
    QFont current;
    if (!m_settings.reportFont.isEmpty()) {
        current.setFamily(m_settings.reportFont.section(QLatin1Char(','), 0, 0));
        const int size = m_settings.reportFont.section(QLatin1Char(','), 1, 1).toInt();
        if (size > 0)
            current.setPointSize(size);
    }
    const QFont font = QFontDialog::getFont(&chosen, current, this, QStringLiteral("Czcionka zestawień"));
    if (chosen)
        m_settings.reportFont = font.family() + QLatin1Char(',') + QString::number(font.pointSize());
}
