// The main window's reports: every report of the catalogue run over its scope (the remote
// collection, the local collection, the record of "Idź do", or its own procedure) and its
// working file shown by the report's kind; and the report font.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/LocalCollectionController.h"
#include "app/katalog/controllers/ParameterForms.h"

#include "browse/collections/LMcollection.h"
#include "reports/kinds/ReportKinds.h"
#include "reports/kindsgui/ReportKindWindows.h"
#include "session/catalogue/RecordNumbers.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "app/katalog/rules/NamedRuns.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>

namespace {

ReportKinds::Scope kindsScope(std::optional<ReportScope> scope)
{
    if (!scope)
        return ReportKinds::Scope::Procedure;
    switch (*scope) {
    case ReportScope::RemoteCollection:
        return ReportKinds::Scope::RemoteCollection;
    case ReportScope::LocalCollection:
        return ReportKinds::Scope::LocalCollection;
    case ReportScope::HighlightedRecord:
        break;
    }
    return ReportKinds::Scope::MarkedRecord;
}

} // namespace

void TForm1::runReport(int report, std::optional<ReportScope> scope)
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || report < 0 || report >= catalogue->description().reports.size())
        return;
    const vesk_report entry = catalogue->description().reports[report];
    const RecordNumbers &numbers = catalogue->numbers();

    // What it runs over, refused before anything is asked when there is nothing.
    QStringList localKeys;
    if (scope == ReportScope::LocalCollection) {
        LMcollection *store = m_local->store();
        if (!store) {
            Messages::showError(QStringLiteral("Brak kolekcji lokalnej"));
            return;
        }
        for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
            localKeys << numbers.numberToKey(n);
    }
    const QString typed = currentRecord();
    // The record of "Idź do" only when it is one of the catalogue's record numbers: its key is
    // the whole list sent, so anything else ("|" above all) would name other records.
    const auto isRecordKey = [&numbers](const QString &key) {
        const qint64 number = numbers.keyToNumber(key);
        return number > 0 && numbers.numberToKey(number) == key;
    };
    const QString markedKey = typed.isEmpty() ? QString() : numbers.indexForm(typed);
    ReportKinds::Request request =
        ReportKinds::request(kindsScope(scope), catalogue->remoteCollectionMode(), localKeys, markedKey, isRecordKey, QString());
    if (!request.ok()) {
        Messages::showError(request.error);
        return;
    }

    const ReportKinds::Kind kind = ReportKinds::kindOf(entry.language);
    if (kind == ReportKinds::Kind::Unknown) {
        Messages::showError(ReportKinds::unknownKindMessage(entry.language));
        return;
    }

    // The parameters, starting from the values remembered for reports.
    std::optional<QString> parameters;
    if (!entry.parametersOrWindow.isEmpty()) {
        const QString values = m_parameters->ask(entry.name, entry.parametersOrWindow, entry.action, entry.name,
                                                 QStringLiteral("Wykonaj"), m_settings.reportValues);
        if (values.isEmpty())
            return;
        m_settings.reportValues = NamedRuns::mergeValues(m_settings.reportValues, values);
        parameters = values;
    }

    produceAndShowReport(entry, kind, [&](TVeskClient &reporter, const QString &path) {
        switch (request.scope) {
        case ReportKinds::Scope::RemoteCollection:
            return reporter.ReportCollection(request.collection, entry.id, path, parameters);
        case ReportKinds::Scope::LocalCollection:
        case ReportKinds::Scope::MarkedRecord:
            return reporter.ReportList(entry.id, request.list, path, parameters);
        case ReportKinds::Scope::Procedure:
            break;
        }
        return reporter.ReportProcedure(entry.id, parameters.value_or(QString()), path);
    });
}

void TForm1::produceAndShowReport(const vesk_report &entry, ReportKinds::Kind kind,
                                  const std::function<bool(TVeskClient &, const QString &)> &produce)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return;
    // "PLIK" reports name their file in the options ("opt"): a pattern whose "*" becomes "raport".
    const ReportKinds::WorkingFile working = ReportKinds::workingFile(m_settings.workingFolder, kind, entry.options);
    if (!working.ok()) {
        Messages::showError(working.error);
        return;
    }
    QFile::remove(working.path);
    // The report server may be another server than the catalogue's: then a connection of its own,
    // closed again when the file has come.
    TVeskClient *reporter = catalogue->reportClient();
    if (!reporter || reporter->IsBroken()) {
        Messages::showError(reporter ? reporter->GetErrorText() : catalogue->errorText());
        catalogue->releaseReportClient(reporter);
        return;
    }
    bool written = false;
    const bool ran = [&] {
        BusyCursor busy;
        return LongOperation::instance().runAndWait(QStringLiteral("Tworzenie zestawienia"), false,
                                                    [&] { written = produce(*reporter, working.path); });
    }();
    catalogue->releaseReportClient(reporter);
    if (!ran || !written)
        return;
    ReportKindWindows::Settings settings;
    settings.reportFont = m_settings.reportFont;
    settings.pageNote = catalogue->footer();
    settings.workingFolder = m_settings.workingFolder;
    settings.labelsFile = m_settings.labelsFile;
    settings.labelsProgram = m_settings.labelsProgram;
    settings.programSettings = &m_settings;
    ReportKindWindows::show({entry.name, entry.language, working.path}, settings, this);
}

void TForm1::runReportNamed(const QString &name, const QString &given)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return;
    const vesk_report *found = NamedRuns::reportNamed(catalogue->description().reports, name);
    if (!found)
        return;
    const vesk_report entry = *found;
    const ReportKinds::Kind kind = ReportKinds::kindOf(entry.language);
    if (kind == ReportKinds::Kind::Unknown) {
        Messages::showError(ReportKinds::unknownKindMessage(entry.language));
        return;
    }
    // The values the entry gives, merged into those remembered for reports, start the window.
    const QString initial = NamedRuns::mergeValues(m_settings.reportValues, given);
    const QString values =
        m_parameters->ask(entry.name, entry.parametersOrWindow, entry.action, entry.name, QStringLiteral("Wykonaj"), initial);
    if (values.isEmpty())
        return;
    m_settings.reportValues = values;
    produceAndShowReport(entry, kind, [&](TVeskClient &reporter, const QString &path) {
        return reporter.ReportProcedure(entry.id, values, path);
    });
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
