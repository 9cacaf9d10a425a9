// The main window's links windows: the structure of a record from an entry's "STRUKTURA" or
// "powiazania" action and from "Modyfikuj powiązania", refreshed after a record was saved, and the
// structure pick window the record picker opens beside itself.
#include "app/katalog/TForm1.h"

#include "app/katalog/controllers/LocalCollectionController.h"

#include "browse/IndexAction.h"
#include "browse/collections/LMcollection.h"
#include "browse/linksgui/LinksWindows.h"
#include "browse/pickergui/TSmallBrowser.h"
#include "records/editing/TEdycja.h"
#include "records/gui/TOknoEdycji.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QComboBox>

LinksServices TForm1::linksServices()
{
    // The links windows speak of records in display form; the edit window's record services
    // take their keys.
    const auto key = [this](const QString &number) {
        vesk_files *catalogue = m_session.catalogue();
        return catalogue ? catalogue->numbers().indexForm(number) : number;
    };
    const auto shown = [this](const QString &number) {
        vesk_files *catalogue = m_session.catalogue();
        return catalogue ? catalogue->numbers().displayForm(number) : number;
    };
    LinksServices services;
    services.kindAvailable = [this](const QString &kind) { return m_editWindow->kindAvailable(kind); };
    services.kindOfNumber = [this](const QString &number) { return kindOfNumber(number); };
    services.openRecord = [this](const QString &kind, const QString &number) {
        return m_editWindow->openRecord(kind, number);
    };
    services.showOpenRecords = [this] {
        if (m_editWindow->tabCount() == 0)
            return false;
        m_editWindow->showWindow();
        return true;
    };
    services.createLinkedRecord = [this, key, shown](const QString &document) {
        const QString made = m_editWindow->createLinkedRecord(key(document));
        return made.isEmpty() ? made : shown(made);
    };
    services.deleteRecord = [this](const QString &number) { return m_editWindow->deleteRecordByNumber(number); };
    services.changeRecordLink = [this, key](const QString &record, const QString &linked) {
        // On first-generation catalogues "no parent" is a number of its own ("         0").
        return m_editWindow->changeRecordLink(key(record), linked.trimmed().isEmpty() ? linked : key(linked));
    };
    services.sortComponents = [this, key](const QString &record, const QString &order) -> QString {
        TEdycja *records = m_editWindow->records();
        if (!records)
            return QStringLiteral("Operacja niedostępna bez zalogowania");
        return records->sortComponents(key(record), order);
    };
    services.goTo = [this](const QString &number) {
        // Into the history in any case: the current tab may not be able to show it.
        EntryRecord record;
        record.displayNumber = number;
        recordSelected(record);
        if (m_desk)
            m_desk->goToRecord();
    };
    services.currentRecordChanged = [this](const QString &number) {
        if (m_desk)
            m_desk->setCurrentRecord(number);
    };
    services.inLocalCollection = [this](qint64 number) {
        LMcollection *store = m_local->store();
        return store && number > 0 && number <= qint64(UINT32_MAX) && store->contains(std::uint32_t(number));
    };
    services.toggleInLocalCollection = [this](qint64 number) {
        EntryRecord record;
        record.number = number;
        m_local->toggle(record);
    };
    services.localCollectionNumbers = [this] {
        QList<qint64> numbers;
        LMcollection *store = m_local->store();
        if (!store)
            return numbers;
        for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
            numbers << qint64(n);
        return numbers;
    };
    services.panelAction = [this](const QString &action, const QString &number) {
        vesk_files *catalogue = m_session.catalogue();
        if (!catalogue)
            return;
        EntryRecord record;
        record.displayNumber = number;
        record.key = catalogue->numbers().indexForm(number);
        record.number = catalogue->numbers().keyToNumber(record.key);
        m_router.perform(IndexAction::parse(action), record);
    };
    return services;
}

void TForm1::showLinks(const QString &record, const QString &linkKind)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client() || record.trimmed().isEmpty())
        return;
    if (!m_linksWindow)
        m_linksWindow = new TSchematPowiazan(linksServices(), this);
    m_linksWindow->showLinks(*catalogue, record, linkKind.isEmpty() ? QStringLiteral("struktura") : linkKind);
}

void TForm1::plugLinksActions()
{
    m_router.plug(IndexAction::Kind::Links, [this](const IndexAction &action, const EntryRecord &) {
        vesk_files *catalogue = m_session.catalogue();
        if (catalogue)
            showLinks(catalogue->numbers().indexForm(action.recordKey), action.linkKind);
    });
    m_router.plug(IndexAction::Kind::Relations, [this](const IndexAction &action, const EntryRecord &record) {
        // The entry's record (an entry's own key is a heading, not a record).
        showLinks(record.displayNumber, action.linkKind);
    });
}

void TForm1::modifyLinks()
{
    const QString typed = currentRecord();
    if (typed.isEmpty()) {
        Messages::showError(QStringLiteral("Brak wyróżnionego rekordu"));
        return;
    }
    showLinks(typed, QStringLiteral("struktura"));
}

void TForm1::refreshLinks(const QString &record)
{
    if (m_linksWindow && !record.isEmpty())
        m_linksWindow->refreshLinks(record);
}

QWidget *TForm1::openStructureForPicker(const TSmallBrowser::StructureRequest &request)
{
    if (!request.catalogue)
        return nullptr;
    // The services (the local collection, the record services, the panel's links) are this
    // catalogue's; for another catalogue the window only shows and points. The pick window draws
    // the structure with the catalogue's "drzewo" format whatever link kind the entry named.
    const bool ours = request.catalogue == m_session.catalogue();
    auto *window = new TPowiazaniaVesk(ours ? linksServices() : LinksServices(), m_picker ? static_cast<QWidget *>(m_picker) : this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    StructurePickHooks hooks;
    hooks.goTo = request.goTo;
    hooks.choose = request.choose;
    hooks.treeFormat = request.treeFormat;
    window->openForPicker(*request.catalogue, request.record, std::move(hooks));
    return window;
}

void TForm1::closeLinksWindow()
{
    // It reads the catalogue that is closing.
    if (!m_linksWindow)
        return;
    m_linksWindow->close();
    m_linksWindow->deleteLater();
    m_linksWindow = nullptr;
}
