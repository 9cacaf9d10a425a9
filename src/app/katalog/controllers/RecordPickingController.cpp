// Record picking in the main window (picker, authority windows, links windows): see
// RecordPickingController.h.
#include "app/katalog/controllers/RecordPickingController.h"

#include "app/katalog/MainWindowActions.h"
#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/rules/ProgramMenu.h"
#include "browse/IndexAction.h"
#include "browse/IndexActionRouter.h"
#include "browse/IndexSource.h"
#include "browse/authority/KHWserwer.h"
#include "browse/authoritygui/AuthorityWindows.h"
#include "browse/collections/LMcollection.h"
#include "browse/linksgui/LinksWindows.h"
#include "browse/picker/PickerRules.h"
#include "browse/query/QueryTexts.h"
#include "app/katalog/controllers/QuerySending.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "reports/gui/CopyLabelPrinter.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/ServerIndexes.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QMenu>

RecordPickingController::RecordPickingController(MainWindowContext &context, RecordEditing &editing, LocalCollection &local,
                                                 ClosedOrders &orders)
    : m_context(context), m_editing(editing), m_local(local), m_orders(orders)
{
    // The button opens the links of the record typed in the main window.
    context.windowActions().onTriggered(MainWindowAction::ModifyLinksButton, this, [this] { modifyLinks(); });
    IndexActionRouter &router = context.router();
    // Links entries act only with an open catalogue, and their record key is turned into index
    // form for showLinks.
    router.plug(IndexAction::Kind::Links, [this](const IndexAction &action, const EntryRecord &) {
        if (vesk_files *catalogue = m_context.session().catalogue())
            showLinks(catalogue->numbers().indexForm(action.recordKey), action.linkKind);
    });
    router.plug(IndexAction::Kind::Relations, [this](const IndexAction &action, const EntryRecord &record) {
        // The entry's record (an entry's own key is a heading, not a record).
        showLinks(record.displayNumber, action.linkKind);
    });
}

// The old number is ignored. An empty new number leaves the links window as it is; otherwise it is
// refreshed on the main window's current record.
void RecordPickingController::recordChanged(const QString &, const QString &newNumber)
{
    // The links window shows the saved record, which the tabs now stand on.
    if (!newNumber.isEmpty())
        refreshLinks(m_context.currentRecord());
}

vesk_files *RecordPickingController::connectedCatalogue()
{
    // Returns the open catalogue only when it also has a client, which every picker below needs.
    vesk_files *open = m_context.session().catalogue();
    return open && open->client() ? open : nullptr;
}

// --- the pickers the form programs reach ------------------------------------------------------------

std::optional<QString> RecordPickingController::pickRecord(const QString &start, bool anyKind, const QString &indexFilter)
{
    // Gives none without a connected catalogue. Otherwise it gives the picker's string, which is
    // empty when nothing was chosen.
    vesk_files *open = connectedCatalogue();
    if (!open)
        return std::nullopt;
    return recordPicker().pickRecord(*open, start, indexFilter, anyKind);
}

std::optional<QString> RecordPickingController::pickReader(const QString &start)
{
    vesk_files *open = connectedCatalogue();
    if (!open)
        return std::nullopt;
    return recordPicker().pickReader(*open, start);
}

std::optional<QString> RecordPickingController::pickInTree(const QString &formatType, const QString &start)
{
    vesk_files *open = connectedCatalogue();
    if (!open)
        return std::nullopt;
    return recordPicker().pickInStructureTree(*open, start, formatType);
}

std::optional<QString> RecordPickingController::pickFromCollection(int collection, const QString &caption, const QString &allowedKinds)
{
    vesk_files *open = connectedCatalogue();
    if (!open)
        return std::nullopt;
    // The collection number is the last argument. The allowed kinds are passed through, and no
    // index filter is set.
    return recordPicker().pickFromCollection(caption, *open, allowedKinds, QString(), collection);
}

std::optional<QString> RecordPickingController::pickInOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                                     const QString &startKey, const QString &)
{
    // The last argument is not used.
    return recordFromOtherCatalogue(address, port, indexName, startKey);
}

std::optional<QString> RecordPickingController::authorityFile(const vesk_KHW &file, HeadingResult mode, const QString &start)
{
    return showAuthorityFile(file, mode, start);
}

std::optional<QString> RecordPickingController::simpleAuthoritySearch(const QString &letter, const QString &start)
{
    return showSimpleSearch(letter, start);
}

std::optional<QString> RecordPickingController::closedOrders(const QString &text)
{
    // Closed orders need a connected catalogue, though the choice itself comes from m_orders.
    if (!connectedCatalogue())
        return std::nullopt;
    return m_orders.chooseClosedOrder(text);
}

void RecordPickingController::printLabel(const QString &identifier, const QString &data)
{
    CopyLabelPrinter::shared().print(identifier, data, m_context.dialogParent());
}

// --- the record picker ------------------------------------------------------------------------------

TSmallBrowser &RecordPickingController::recordPicker()
{
    // Created on first use and parented to the dialog parent. The working folder is copied in on
    // every call, so a changed setting reaches the picker.
    if (!m_picker) {
        m_picker = new TSmallBrowser(m_context.dialogParent());
        setUpPicker(*m_picker);
    }
    m_picker->workingFolder = m_context.programSettings().workingFolder;
    return *m_picker;
}

void RecordPickingController::setUpPicker(TSmallBrowser &picker)
{
    // The picker's authority search and structure windows come back through this controller.
    // setUpPicker gives the nested pickers in showQueryInPicker the same hooks.
    picker.authoritySearch = [this](vesk_files &catalogue, const vesk_order &cursor, const QString &text) {
        return headingForCursor(catalogue, cursor, text);
    };
    picker.openStructure = [this](const TSmallBrowser::StructureRequest &request) { return openStructureForPicker(request); };
    picker.workingFolder = m_context.programSettings().workingFolder;
}

void RecordPickingController::rebuild(bool)
{
    // Popup commands are rebuilt from nothing on each rebuild and added only while logged in; this
    // call may be the one that creates the picker.
    TSmallBrowser &picker = recordPicker();
    picker.clearPopupCommands();
    if (!m_context.session().isLoggedIn())
        return;
    picker.addPopupCommand(QStringLiteral("Otwórz rekord"), [this](const QString &record) {
        // If the record cannot be opened, both windows stay. Once it opens, the picker closes
        // without a choice and a shown authority window is rejected.
        if (record.isEmpty() || !m_editing.editWindow().openRecord(m_editing.kindOfNumber(record), record))
            return;
        // The record is being edited: the windows that were asking for one close without a choice.
        if (m_picker)
            m_picker->closeWithoutChoice();
        if (TOknoKHW *authority = m_authorityWindow)
            authority->reject();
    });
}

void RecordPickingController::openRecordThroughPicker()
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client())
        return;
    const edit_sheet *sheet = m_editing.editWindow().activeSheet();
    // Starts at the active sheet's record. Choosing nothing, or that same record, opens nothing.
    const QString start = sheet ? sheet->identifier() : QString();
    const QString chosen = recordPicker().pickRecord(*catalogue, start, QString(), true);
    if (chosen.isEmpty() || chosen == start)
        return;
    m_editing.editWindow().openRecord(m_editing.kindOfNumber(chosen), chosen);
}

void RecordPickingController::showQueryInPicker(vesk_files &catalogue, const QString &query)
{
    // Sent quietly: only a note from the server is shown, and the count goes into the caption
    // instead.
    const std::optional<QueryTexts::QueryAnswer> answer = QuerySending::send(catalogue, query, true);
    if (!answer)
        return;
    const QString caption = QStringLiteral("Kolekcja ") + QueryTexts::recordCount(answer->count);
    // The picker itself may be asking (an authority window opened from it): a second picker,
    // made for the occasion, shows the records.
    if (m_picker && m_picker->isVisible()) {
        // The nested picker lives on the stack, gets the same hooks, and is destroyed when its
        // pick ends.
        TSmallBrowser nested(m_context.dialogParent());
        setUpPicker(nested);
        nested.pickFromCollection(caption, catalogue, QString(), QString(), answer->collection);
        return;
    }
    // Otherwise the main picker shows the collection.
    recordPicker().pickFromCollection(caption, catalogue, QString(), QString(), answer->collection);
}

std::optional<QString> RecordPickingController::recordFromOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                        const QString &startText)
{
    // A temporary catalogue connection, opened under the waiting window. Its messages are
    // collected rather than shown at once.
    vesk_files other;
    QString connectionMessage;
    vesk_files::OpenArguments arguments;
    arguments.address = address;
    arguments.port = port;
    // The other catalogue's answers are waited for as long as the current one's.
    arguments.answerWaitSeconds = m_context.session().target().answerWaitSeconds;
    arguments.callbacks.message = [&connectionMessage](const QString &text) { connectionMessage = text; };
    // A failure is told once, by the caller.
    arguments.callbacks.error = [](const QString &) {};
    LongOperation::instance().runAndWait(QStringLiteral("Łączenie..."), false, [&] { other.open(arguments); });
    // A failed connection returns none without a message here.
    if (!other.ready() || !other.client())
        return std::nullopt;
    if (!connectionMessage.isEmpty())
        Messages::showInformation(connectionMessage);
    // Only a nonzero presentation format id is set as the selector.
    if (const qint16 presentation = other.formatIdByType(QStringLiteral("prezentacja")))
        other.setSelector(presentation);
    // The picker opens on the index the caller named, or on the first tab when the name is not
    // found.
    const int startTab = PickerRules::indexByName(other.description().indexes, indexName, other.databaseType()).value_or(0);
    const QString chosen = recordPicker().pickRecord(other, QString(), QString(), true, startText, startTab);
    std::optional<QString> record;
    // An empty choice gives an engaged empty string. Without an export format, or when the entry
    // cannot be read, record stays none.
    if (chosen.isEmpty()) {
        record = QString(); // nothing chosen: an empty reply, not a failure
    } else if (const qint16 exportFormat = other.formatIdByType(QStringLiteral("export"))) {
        const bool firstGeneration = other.databaseType() == DatabaseType::Vesk1;
        const auto entry = other.client()->GetFirstEntry(ServerIndex::recordsIndex(firstGeneration), exportFormat, ServerIndex::kOwnEntry,
                                                          other.numbers().indexForm(chosen));
        if (entry && entry->count > 0 && !other.client()->IsBroken())
            record = entry->line(7);
    }
    // Closed once a pick has been tried, whatever its result.
    other.close();
    return record;
}

void RecordPickingController::readSettings(const TMultiIniFile &configuration)
{
    // Loading settings creates the picker if it does not exist yet.
    recordPicker().loadSettings(configuration);
}

void RecordPickingController::writeSettings(TMultiIniFile &configuration)
{
    // Only a picker that was created writes its settings.
    if (m_picker)
        m_picker->saveSettings(configuration);
}

// --- the authority windows --------------------------------------------------------------------------

std::optional<QString> RecordPickingController::headingForCursor(vesk_files &catalogue, const vesk_order &cursor, const QString &text)
{
    if (cursor.indexCode == 99) // a remote collection has no headings of its own
        return std::nullopt;
    // When the catalogue defines the cursor's authority file, that file opens in the cursor's
    // catalogue and returns keys.
    if (const vesk_KHW *file = AuthorityLookup::fileNamed(catalogue.description(), cursor.authorityFile))
        return showAuthorityFile(*file, HeadingResult::Key, text, &catalogue);
    TVeskClient *client = catalogue.client();
    // Otherwise the letter comes from the cursor and the server parameters CFG_HELP_N and
    // CFG_HELP_W. Each candidate letter is checked for a heading list on the server.
    const QString letter = AuthorityLookup::letterOf(
        cursor, client->serverParameter(QStringLiteral("CFG_HELP_N")), client->serverParameter(QStringLiteral("CFG_HELP_W")),
        [client](const QString &candidate) { return AuthorityLookup::hasHeadingList(*client, candidate); });
    // No letter means there is no authority file to search: an error is shown and none is
    // returned.
    if (letter.isEmpty()) {
        Messages::showError(QStringLiteral("Brak kartoteki wzorcowej"));
        return std::nullopt;
    }
    return showSimpleSearch(letter, text, &catalogue);
}

std::optional<QString> RecordPickingController::lookUpHeading(const QString &authorityFile, const QString &text, HeadingResult mode)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client())
        return std::nullopt;
    // A name the catalogue defines as a file opens that file in the given mode on the session
    // catalogue.
    if (const vesk_KHW *file = AuthorityLookup::fileNamed(catalogue->description(), authorityFile))
        return showAuthorityFile(*file, mode, text);
    // A name the catalogue does not define as a file is an authority letter.
    return showSimpleSearch(authorityFile, text);
}

std::optional<QString> RecordPickingController::showSimpleSearch(const QString &letter, const QString &text, vesk_files *in)
{
    // Works on the given catalogue or, without one, the session's; either way a catalogue must be
    // present.
    vesk_files *catalogue = in ? in : m_context.session().catalogue();
    TOknoSzukaj window(KHWserwer::simpleSearchCursor(catalogue->client(), catalogue->databaseType(), letter,
                                                     KHWserwer::headingFormat(*catalogue)),
                       text, m_context.dialogParent());
    // The window is modal, and its result is read only after it closes.
    window.exec();
    return window.result();
}

std::optional<QString> RecordPickingController::showAuthorityFile(const vesk_KHW &file, HeadingResult mode, const QString &text,
                                                 vesk_files *in)
{
    vesk_files *catalogue = in ? in : m_context.session().catalogue();
    AuthorityServices services;
    // The record services work on the catalogue the edit window is logged in to: an authority
    // file of another catalogue (the record picker's, for "CV") only offers its headings.
    const bool ours = catalogue == m_context.session().catalogue();
    // Record services are offered only for the session's own catalogue.
    if (ours) {
        services.kindAvailable = [this](const QString &kind) { return m_editing.editWindow().kindAvailable(kind); };
        services.openRecord = [this](const QString &kind, const QString &record) {
            const QString ofNumber = m_editing.kindOfNumber(record);
            // A kind derived from the number wins; the window's kind is used only when the number
            // gives none.
            return m_editing.editWindow().openRecord(ofNumber.isEmpty() ? kind : ofNumber, record);
        };
        services.deleteRecord = [this](const QString &record) { return m_editing.editWindow().deleteRecordByNumber(record); };
        services.showOpenRecords = [this] {
            if (m_editing.editWindow().tabCount() == 0)
                return false;
            m_editing.editWindow().showWindow();
            return true;
        };
        // Success is judged by the tab count growing.
        services.addRecord = [this](const QString &kind) {
            const int before = m_editing.editWindow().tabCount();
            m_editing.editWindow().newRecord(kind);
            return m_editing.editWindow().tabCount() > before;
        };
    }
    // A heading's "RAPORT" runs the named report as an index entry's does.
    services.runReport = [this](const QString &action, const QString &) {
        // Only report actions run, and they run with an empty entry record; other kinds are
        // ignored.
        const IndexAction parsed = IndexAction::parse(action);
        if (parsed.kind == IndexAction::Kind::Report)
            m_context.router().perform(parsed, EntryRecord());
    };
    // The records a heading's query finds are offered in the record picker.
    services.runQuery = [this, catalogue](const QString &query) { showQueryInPicker(*catalogue, query.trimmed()); };
    TOknoKHW window(catalogue->client(), KHWserwer::headingFormat(*catalogue), file, mode, text, std::move(services), m_context.dialogParent());
    // Lets the picker's "Otwórz rekord" command reject this window while it is running.
    m_authorityWindow = &window;
    window.exec();
    return window.result();
}

// --- the links windows ------------------------------------------------------------------------------

LinksServices RecordPickingController::linksServices()
{
    // The links windows speak of records in display form; the edit window's record services
    // take their keys.
    const auto key = [this](const QString &number) {
        // Both conversions read the session catalogue at call time; without one, a number passes
        // unchanged.
        vesk_files *catalogue = m_context.session().catalogue();
        return catalogue ? catalogue->numbers().indexForm(number) : number;
    };
    const auto shown = [this](const QString &number) {
        vesk_files *catalogue = m_context.session().catalogue();
        return catalogue ? catalogue->numbers().displayForm(number) : number;
    };
    LinksServices services;
    services.kindAvailable = [this](const QString &kind) { return m_editing.editWindow().kindAvailable(kind); };
    services.kindOfNumber = [this](const QString &number) { return m_editing.kindOfNumber(number); };
    services.openRecord = [this](const QString &kind, const QString &number) {
        return m_editing.editWindow().openRecord(kind, number);
    };
    services.showOpenRecords = [this] {
        if (m_editing.editWindow().tabCount() == 0)
            return false;
        m_editing.editWindow().showWindow();
        return true;
    };
    services.createLinkedRecord = [this, key, shown](const QString &document) {
        // The new record's number is returned in display form, or empty when nothing was made.
        const QString made = m_editing.editWindow().createLinkedRecord(key(document));
        return made.isEmpty() ? made : shown(made);
    };
    services.deleteRecord = [this](const QString &number) { return m_editing.editWindow().deleteRecordByNumber(number); };
    services.changeRecordLink = [this, key](const QString &record, const QString &linked) {
        // On first-generation catalogues "no parent" is a number of its own ("         0").
        return m_editing.editWindow().changeRecordLink(key(record), linked.trimmed().isEmpty() ? linked : key(linked));
    };
    services.sortComponents = [this, key](const QString &record, const QString &order) -> QString {
        TEdycja *records = m_editing.editWindow().records();
        // Without records, meaning not logged in, the message itself is returned as the result
        // text.
        if (!records)
            return QStringLiteral("Operacja niedostępna bez zalogowania");
        return records->sortComponents(key(record), order);
    };
    services.goTo = [this](const QString &number) {
        // Into the history in any case: the current tab may not be able to show it.
        EntryRecord record;
        // The record carries only its display number.
        record.displayNumber = number;
        if (CatalogueDesk *desk = m_context.desk()) {
            desk->visit(record);
            desk->goToRecord();
        }
    };
    services.currentRecordChanged = [this](const QString &number) {
        if (CatalogueDesk *desk = m_context.desk())
            desk->setCurrentRecord(number);
    };
    services.inLocalCollection = [this](qint64 number) {
        LMcollection *store = m_local.store();
        // The store holds 32-bit numbers, so anything outside 1 to UINT32_MAX is reported as
        // absent rather than truncated.
        return store && number > 0 && number <= qint64(UINT32_MAX) && store->contains(std::uint32_t(number));
    };
    services.toggleInLocalCollection = [this](qint64 number) {
        EntryRecord record;
        // Only the number is set before toggling.
        record.number = number;
        m_local.toggle(record);
    };
    services.localCollectionNumbers = [this] {
        QList<qint64> numbers;
        LMcollection *store = m_local.store();
        if (!store)
            return numbers;
        // Walks first and next until 0, the same walk as copyLocalToRemote.
        for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
            numbers << qint64(n);
        return numbers;
    };
    services.panelAction = [this](const QString &action, const QString &number) {
        vesk_files *catalogue = m_context.session().catalogue();
        if (!catalogue)
            return;
        EntryRecord record;
        record.displayNumber = number;
        // The record gets the display number as given, its key in index form, and the number
        // derived from that key.
        record.key = catalogue->numbers().indexForm(number);
        record.number = catalogue->numbers().keyToNumber(record.key);
        IndexAction parsed = IndexAction::parse(action);
        // The panel's check mark names the record by its number as counted; the local collection
        // finds records by their number as users write it.
        if (parsed.kind == IndexAction::Kind::ShowInLocalCollection) {
            bool plain = false;
            const qint64 counted = parsed.recordNumber.trimmed().toLongLong(&plain);
            // For example, a counted "42" becomes the display form of numberToKey(42). Non-numeric
            // or non-positive text is passed on unchanged.
            if (plain && counted > 0)
                parsed.recordNumber = catalogue->numbers().displayForm(catalogue->numbers().numberToKey(counted));
        }
        m_context.router().perform(parsed, record);
    };
    services.recordPrograms = [this] {
        QStringList names;
        if (vesk_files *catalogue = m_context.session().catalogue()) {
            const QList<vesk_programm> &programs = catalogue->description().programs;
            // Names follow linksWindowPrograms' order, which is also the order runRecordProgram
            // indexes.
            for (const int program : ProgramMenu::build(programs).linksWindowPrograms())
                names << programs[program].name;
        }
        return names;
    };
    services.runRecordProgram = [this](int which, const QString &number) { runProgramOverRecord(which, number); };
    return services;
}

void RecordPickingController::runProgramOverRecord(int which, const QString &number)
{
    vesk_files *catalogue = m_context.session().catalogue();
    CatalogueDesk *desk = m_context.desk();
    if (!catalogue || !desk)
        return;
    const ProgramMenu programs = ProgramMenu::build(catalogue->description().programs);
    const QList<int> offered = programs.linksWindowPrograms();
    // which indexes the same offered list recordPrograms named; out of range does nothing.
    if (which < 0 || which >= offered.size())
        return;
    // The program runs exactly as "Operacja" → "bieżący rekord" runs it (its parameters, the
    // waiting window, the tabs refreshed after it), over the record the links window shows: that
    // record is the window's current record already, and is made so again in case the user typed
    // over "Idź do" since.
    desk->setCurrentRecord(number);
    const QList<QAction *> items = m_context.windowActions().menu(MainWindowAction::OperationMenu)->actions();
    // The programs' entries are the menu's last items, one a program in the description's order.
    const qsizetype first = items.size() - programs.entries().size();
    const qsizetype at = first + offered[which];
    // Nothing runs when the menu is shorter than the program list or the item has no submenu.
    if (first < 0 || at >= items.size() || !items[at]->menu())
        return;
    const ProgramMenu::Entry &entry = programs.entries()[offered[which]];
    const QList<QAction *> scopes = items[at]->menu()->actions();
    // Submenu actions line up with the entry's items. The first with the current-record scope is
    // triggered; if there is none, nothing runs.
    for (qsizetype i = 0; i < entry.items.size() && i < scopes.size(); ++i)
        if (entry.items[i].scope == ProgramScope::CurrentRecord) {
            scopes[i]->trigger();
            return;
        }
}

void RecordPickingController::showLinks(const QString &record, const QString &linkKind)
{
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue || !catalogue->client() || record.trimmed().isEmpty())
        return;
    // Created once. Its services are built at that point but look up the session catalogue at each
    // call.
    if (!m_linksWindow)
        m_linksWindow = new TSchematPowiazan(linksServices(), m_context.dialogParent());
    // An empty link kind falls back to "struktura".
    m_linksWindow->showLinks(*catalogue, record, linkKind.isEmpty() ? QStringLiteral("struktura") : linkKind);
}

void RecordPickingController::modifyLinks()
{
    // The record typed in the main window; an empty one is an error.
    const QString typed = m_context.currentRecord();
    if (typed.isEmpty()) {
        Messages::showError(QStringLiteral("Brak wyróżnionego rekordu"));
        return;
    }
    showLinks(typed, QStringLiteral("struktura"));
}

void RecordPickingController::refreshLinks(const QString &record)
{
    // Refreshes only an existing window, and only for a non-empty record.
    if (m_linksWindow && !record.isEmpty())
        m_linksWindow->refreshLinks(record);
}

QWidget *RecordPickingController::openStructureForPicker(const TSmallBrowser::StructureRequest &request)
{
    if (!request.catalogue)
        return nullptr;
    // The services (the local collection, the record services, the panel's links) are this
    // catalogue's; for another catalogue the window only shows and points. The pick window draws
    // the structure with the catalogue's "drzewo" format whatever link kind the entry named.
    const bool ours = request.catalogue == m_context.session().catalogue();
    // Parented to the picker when one exists, otherwise to the dialog parent. It deletes itself on
    // close, so the returned pointer is valid only while it is open.
    auto *window = new TPowiazaniaVesk(ours ? linksServices() : LinksServices(), m_picker ? static_cast<QWidget *>(m_picker) : m_context.dialogParent());
    window->setAttribute(Qt::WA_DeleteOnClose);
    StructurePickHooks hooks;
    hooks.goTo = request.goTo;
    // Hooks are taken from the request, so the picker's goTo and choose act on the picker that
    // asked.
    hooks.choose = request.choose;
    hooks.treeFormat = request.treeFormat;
    window->openForPicker(*request.catalogue, request.record, std::move(hooks));
    return window;
}

void RecordPickingController::closeLinksWindow()
{
    // It reads the catalogue that is closing.
    if (!m_linksWindow)
        return;
    // Closed and deleted later, and the pointer is cleared so the next showLinks builds a new
    // window.
    m_linksWindow->close();
    m_linksWindow->deleteLater();
    m_linksWindow = nullptr;
}
