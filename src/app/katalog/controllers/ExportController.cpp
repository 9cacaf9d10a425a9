// The main window's export ("Rekord" → "Eksportuj"): see ExportController.h.
#include "app/katalog/controllers/ExportController.h"

#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/AreaServices.h"
#include "browse/collections/LMcollection.h"
#include "import/exportgui/ExportWindow.h"
#include "session/CatalogueSession.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

// Registers exportRecords for the "Rekord" → "Eksportuj" action; the connection lasts as long as
// this object.
ExportController::ExportController(MainWindowContext &context, LocalCollection &local) : m_context(context), m_local(local)
{
    context.windowActions().onTriggered(MainWindowAction::RecordExport, this, [this] { exportRecords(); });
}

void ExportController::exportRecords()
{
    vesk_files *catalogue = m_context.session().catalogue();
    // Without an open catalogue or its client there is nothing to export from, so the command
    // returns without showing the window.
    if (!catalogue || !catalogue->client())
        return;
    QList<qint64> local;
    // The local collection is read by walking the store from first() until next() returns 0. With
    // no store the list stays empty and the window is told the count 0.
    if (LMcollection *store = m_local.store())
        for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
            local << n;
    // The window offers the remote collection only when this mode is positive. The same value is
    // later passed to exporter.remoteCollection() to fetch that collection.
    const qint32 remoteCollection = catalogue->remoteCollectionMode();

    ExportWindow window(m_last, int(local.size()), remoteCollection > 0, [this](MarcFileWriter::Layout layout) {
        return m_context.files().askFileToSave(QStringLiteral("Eksport rekordów"), ExportChoices::fileFilter(layout),
                                               ExportChoices::extension(layout));
    }, m_context.dialogParent());
    if (window.exec() != QDialog::Accepted)
        return;
    // The choices are kept before the run, so the next export starts from them even when this one
    // fails. A copy is taken for the job to capture.
    m_last = window.choices();
    const ExportChoices choices = m_last;
    const CatalogueExport::Target target = choices.target();

    CatalogueExport exporter(*catalogue->client(), catalogue->numbers());
    CatalogueExport::Outcome outcome;
    QString walkError;
    const bool ran = LongOperation::instance().runWithProgressAndAbort(
        QStringLiteral("Eksport rekordów"), [&](const LongOperation::Report &report) {
            // The local numbers are used by default. For the remote source a failed walk fills
            // walkError and returns before run(), so outcome keeps its default value.
            QList<qint64> records = local;
            if (choices.source == ExportChoices::Source::RemoteCollection) {
                const std::optional<QList<qint64>> remote = exporter.remoteCollection(remoteCollection, &walkError);
                if (!remote)
                    return;
                records = *remote;
            }
            // The exporter's progress callback passes on whatever the job's report returns.
            outcome = exporter.run(records, target, [&report](int done, int total) { return report(done, total); });
        });
    if (!ran)
        return; // the job's own error was shown
    // The walk error is checked before the summary, because in that case the outcome holds no run.
    if (!walkError.isEmpty()) {
        Messages::showError(walkError);
        return;
    }
    const QString summary = exportSummary(outcome, target.path);
    if (outcome.ok())
        Messages::showInformation(summary);
    else
        Messages::showError(summary);
}
