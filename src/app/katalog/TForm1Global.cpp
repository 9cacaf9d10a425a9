// The main window's global operations ("Operacja" → "Program (administrator)" and "Usuń
// globalnie"): a global modification program over the remote collection, the local collection or
// the record of "Idź do", and global deletion of the local collection. Administrators only.
#include "app/katalog/TForm1.h"

#include "act/global/GlobalDeletion.h"
#include "act/global/GlobalRequests.h"
#include "act/globalgui/TOknoGlobalne.h"
#include "app/katalog/controllers/LocalCollectionController.h"
#include "browse/collections/LMcollection.h"
#include "browse/gui/LMBrowser.h"
#include "net/TVeskClient.h"
#include "records/gui/TOknoEdycji.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"


TVeskClient *TForm1::administratorsClient()
{
    // Nothing without the record operations of a login; a user without the right is told so.
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !m_editWindow || !m_editWindow->isInitialized())
        return nullptr;
    if (!client->hasRight(GlobalRequests::administratorRight())) {
        Messages::showError(GlobalRequests::administratorsOnly());
        return nullptr;
    }
    return client;
}

void TForm1::modifyGlobally(int scopeValue)
{
    const auto scope = GlobalScope(scopeValue);
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client() || !m_editWindow || !m_editWindow->isInitialized())
        return;
    const QString typed = currentRecord();
    if (scope == GlobalScope::RemoteCollection && catalogue->remoteCollectionMode() <= 0)
        return;
    if (scope == GlobalScope::OneRecord && typed.isEmpty())
        return;
    TVeskClient *client = administratorsClient();
    if (!client)
        return;

    TOknoGlobalne::Setup setup;
    setup.client = client;
    setup.scope = scope;
    switch (scope) {
    case GlobalScope::RemoteCollection:
        setup.collection = catalogue->remoteCollectionMode();
        break;
    case GlobalScope::LocalCollection:
        if (LMcollection *store = m_local->store())
            setup.records = GlobalRequests::recordList(GlobalRequests::localCollectionKeys(*store, catalogue->numbers()));
        break;
    case GlobalScope::OneRecord: {
        // Only a record key of this catalogue: a "|" typed into "Idź do" must not reach more records.
        const GlobalRequests::CheckedKey key = GlobalRequests::checkRecordKey(typed, catalogue->numbers());
        if (!key.ok()) {
            Messages::showError(key.error);
            return;
        }
        setup.records = GlobalRequests::recordList({key.key});
        break;
    }
    }
    setup.folders = &m_editWindow->folders();
    if (const FileDialogs::Chooser &chooser = m_files->chooser()) {
        setup.chooseFile = [chooser](bool save, const QString &folder) {
            return chooser(save, QStringLiteral("Program globalnej modyfikacji"), folder,
                                 QStringLiteral("Pliki programów (*.apr)"));
        };
    }
    setup.succeeded = [this] {
        // The records changed: the tabs read their entries anew, at the record of "Idź do".
        refreshTabs();
        if (!m_desk)
            return;
        if (LMBrowser *browser = m_desk->localCollectionBrowser())
            browser->redraw();
        m_desk->goToRecord();
        refreshLinks(currentRecord());
    };
    TOknoGlobalne::showFor(std::move(setup), this);
}

void TForm1::deleteLocalCollectionGlobally()
{
    TVeskClient *client = administratorsClient();
    vesk_files *catalogue = m_session.catalogue();
    if (!client || !catalogue)
        return;
    if (LMcollection *store = m_local->store()) {
        const QString asked = GlobalDeletion::question(store->count());
        if (Messages::question(asked, Messages::kNo, Messages::Icon::Question) == Messages::kYes) {
            LMcollection &collection = *store;
            const RecordNumbers numbers = catalogue->numbers();
            LongOperation &operation = LongOperation::instance();
            operation.runWithProgressAndAbort(LongOperation::defaultCaption(), [&](const LongOperation::Report &report) {
                // The main thread hears of progress when there is something to show or ask.
                const GlobalDeletion::Report throttled = GlobalDeletion::throttled(report, [&operation] {
                    return operation.state().abortRequested() || !operation.state().pendingMessage().isEmpty();
                });
                GlobalDeletion::run(*client, collection, numbers, throttled,
                                    [&operation](const QString &text) { operation.reportMessage(text); });
            });
        }
    }
    // Whether or not anything was deleted, the tabs read their entries anew.
    refreshTabs();
    if (!m_desk)
        return;
    if (LMBrowser *browser = m_desk->localCollectionBrowser())
        browser->home();
    m_desk->refreshChecks();
}
