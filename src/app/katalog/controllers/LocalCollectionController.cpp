// The main window's local collection: see LocalCollectionController.h.
#include "app/katalog/controllers/LocalCollectionController.h"

#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "browse/IndexActionRouter.h"
#include "browse/collections/CollectionFiles.h"
#include "browse/collections/LMcollection.h"
#include "browse/collections/coll_serwer.h"
#include "browse/gui/LMBrowser.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/messages/Messages.h"

namespace {

using A = MainWindowAction;

// This message is shown when the store cannot create its file in the working folder.
const QString kNoWorkingFolder = QStringLiteral("Brak dostępu do folderu roboczego");

} // namespace

LocalCollectionController::LocalCollectionController(MainWindowContext &context) : m_context(context)
{
    const MainWindowActions &controls = context.windowActions();
    controls.onTriggered(A::SaveLocalCollection, this, [this] { saveToFile(); });
    controls.onTriggered(A::RestoreLocalCollection, this, [this] { restoreFromFile(); });
    controls.onTriggered(A::ClearLocalCollection, this, [this] { clear(); });
    IndexActionRouter &router = context.router();
    router.plug(IndexAction::Kind::ToggleInCollection, [this](const IndexAction &, const EntryRecord &record) { toggle(record); });
    // The action's record number is looked up in the collection's index. With no source, or no
    // match, the desk shows the collection without a position.
    router.plug(IndexAction::Kind::ShowInLocalCollection, [this](const IndexAction &action, const EntryRecord &) {
        std::optional<QString> at;
        if (m_source)
            at = m_source->searchRecord(action.recordNumber);
        if (CatalogueDesk *desk = m_context.desk())
            desk->showLocalCollection(at);
    });
}

LocalCollectionController::~LocalCollectionController() = default;

void LocalCollectionController::catalogueOpened()
{
    vesk_files *catalogue = m_context.session().catalogue();
    // The source is built on a reference to the store, so it goes before the store is replaced.
    m_source.reset();
    m_store = std::make_unique<LMcollection>();
    // With no catalogue the store is dropped without a message. When its file cannot be created,
    // an error is shown. Either way m_source stays null, which turns off the commands that check
    // it.
    if (!catalogue || !m_store->create(m_context.programSettings().workingFolder)) {
        if (catalogue)
            Messages::showError(kNoWorkingFolder);
        m_store.reset();
        return;
    }
    m_source = std::make_unique<coll_serwer>(*catalogue, *m_store, &m_context.router());
    m_source->onMessage = [](const QString &message) { Messages::showInformation(message); };
    // After a removal the collection's browser moves to the neighbouring key, or to the start when
    // there is none, and the check marks are redrawn.
    m_source->onRemoved = [this](const std::optional<QString> &neighbour) {
        if (LMBrowser *browser = m_context.desk() ? m_context.desk()->localCollectionBrowser() : nullptr) {
            if (neighbour)
                browser->go_to(*neighbour);
            else
                browser->home();
        }
        refreshChecks();
    };
}

void LocalCollectionController::catalogueClosing()
{
    // The order matters: the source refers to the store and must go first.
    m_source.reset();
    m_store.reset(); // its file goes with it
}

void LocalCollectionController::loggedOut()
{
    // The local collection belongs to the login: a new, empty one for whoever comes next.
    if (m_store)
        renew();
}

bool LocalCollectionController::renew()
{
    // The old file is discarded first. When creating the new one fails, the store holds none and
    // the caller stops.
    m_store->discard();
    if (m_store->create(m_context.programSettings().workingFolder))
        return true;
    Messages::showError(kNoWorkingFolder);
    return false;
}

void LocalCollectionController::refreshChecks()
{
    if (CatalogueDesk *desk = m_context.desk())
        desk->refreshChecks();
}

void LocalCollectionController::toggle(const EntryRecord &record)
{
    // Only numbers from 1 to UINT32_MAX can be held, as the store keeps them as 32-bit values.
    if (!m_store || record.number <= 0 || record.number > UINT32_MAX)
        return;
    const auto number = std::uint32_t(record.number);
    // A held record is removed; otherwise it is added. A failed add shows the store's error, but
    // the check marks and the browser are still refreshed.
    const bool added = !m_store->contains(number);
    if (!added)
        m_store->remove(number);
    else if (!m_store->add(number))
        Messages::showError(m_store->errorString());
    refreshChecks();
    // The collection's browser follows: to the record added, or to the first entry.
    LMBrowser *browser = m_context.desk() ? m_context.desk()->localCollectionBrowser() : nullptr;
    if (!browser)
        return;
    // Only an added record is looked up, through its display number. A removal, or a record not
    // found, sends the browser to the start.
    const std::optional<QString> key = added && m_source ? m_source->searchRecord(m_source->displayNumber(number)) : std::nullopt;
    if (key) {
        browser->go_to(*key);
        browser->select_key(key);
    } else {
        browser->home();
    }
    browser->redraw();
}

void LocalCollectionController::addOrRemoveCurrentRecord(bool add)
{
    // The record of "Idź do": into the local collection when it is not there, or out of it.
    if (!m_store || !m_source)
        return;
    // A zero number means "Idź do" names no record the source knows, so nothing changes.
    const std::uint32_t number = m_source->numberOf(m_context.currentRecord());
    if (!number)
        return;
    LMBrowser *browser = m_context.desk() ? m_context.desk()->localCollectionBrowser() : nullptr;
    const bool held = m_store->contains(number);
    // Adding a record already held, or removing one not held, changes nothing but the check marks.
    // A failed add returns before them.
    if (add && !held) {
        if (!m_store->add(number)) {
            Messages::showError(m_store->errorString());
            return;
        }
        if (browser) {
            // Here the browser is positioned by the plain decimal number, while toggle searches
            // for the key through the source.
            browser->go_to(QString::number(number));
            browser->select_key(QString::number(number));
        }
    } else if (!add && held) {
        m_store->remove(number);
        if (browser)
            browser->redraw();
    }
    refreshChecks();
}

void LocalCollectionController::addAll(const std::vector<std::uint32_t> &numbers)
{
    // Adding stops at the first failure. The numbers added before it stay in the store.
    for (const std::uint32_t n : numbers)
        if (!m_store->add(n)) {
            // The working folder refused the file: say so once, keep what went in.
            Messages::showError(QStringLiteral("Błąd zapisu do pliku ") + m_store->fileName() + QStringLiteral(": ")
                                + m_store->errorString());
            return;
        }
}

void LocalCollectionController::saveToFile()
{
    // An empty collection, or one with no source, offers nothing to save.
    if (!m_store || !m_source || m_store->isEmpty())
        return;
    const QString file = m_context.files().askFileToSave(QStringLiteral("Zachowaj kolekcję"), QStringLiteral("Pliki kolekcji (*.num)"),
                                                         QStringLiteral("num"));
    if (file.isEmpty())
        return;
    // Each stored number is written in its display form, as given by the source.
    if (!CollectionFiles::writeCollection(file, *m_store, [this](std::uint32_t n) { return m_source->displayNumber(n); }))
        Messages::showError(QStringLiteral("Błąd zapisu do pliku ") + file);
}

void LocalCollectionController::restoreFromFile()
{
    if (!m_source)
        return;
    const std::optional<QStringList> lines = m_context.files().askCollectionFile();
    if (!lines)
        return;
    const std::vector<std::uint32_t> numbers =
        CollectionFiles::numbersOf(*lines, [this](const QString &line) { return m_source->numberOf(line); });
    // The restored collection replaces the one held, in a file of its own.
    if (!m_store->isEmpty() && !renew())
        return;
    addAll(numbers);
    // After a restore the desk shows the collection from its start.
    if (CatalogueDesk *desk = m_context.desk())
        desk->showLocalCollection(std::nullopt);
}

void LocalCollectionController::clear()
{
    if (!m_store)
        return;
    // The browser goes back to the start, since the entry it showed is gone.
    m_store->clear();
    if (LMBrowser *browser = m_context.desk() ? m_context.desk()->localCollectionBrowser() : nullptr)
        browser->home();
    refreshChecks();
}
