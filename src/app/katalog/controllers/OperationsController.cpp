// The main window's operations (programs, global operations, barcode search): see
// OperationsController.h.
#include "app/katalog/controllers/OperationsController.h"

#include "app/katalog/BarcodeWindow.h"
#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/AreaServices.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "app/katalog/rules/BarcodeSearch.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/NamedRuns.h"
#include "app/katalog/rules/ProgramMenu.h"
#include "app/katalog/rules/ProgramRun.h"
#include "act/global/GlobalDeletion.h"
#include "act/globalgui/TOknoGlobalne.h"
#include "browse/IndexActionRouter.h"
#include "browse/IndexSource.h"
#include "browse/collections/LMcollection.h"
#include "browse/gui/LMBrowser.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "records/gui/TOknoEdycji.h"
#include "session/CatalogueSession.h"
#include "session/catalogue/ServerIndexes.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QMenu>

#include <optional>

namespace {

using A = MainWindowAction;

// "Operacja" begins with "Program (administrator)" and "Usuń globalnie"; the catalogue's programs follow.
constexpr int kGlobalOperationItems = 2;

} // namespace

OperationsController::OperationsController(MainWindowContext &context, ParameterForms &parameters, RecordEditing &editing,
                                           RecordPicking &picking, LocalCollection &local)
    : m_context(context), m_parameters(parameters), m_editing(editing), m_picking(picking), m_local(local)
{
    const MainWindowActions &controls = context.windowActions();
    controls.onTriggered(A::BarcodeSearchButton, this, [this] { showBarcodeWindow(); });
    controls.onTriggered(A::ModifyRemoteCollection, this, [this] { modifyGlobally(GlobalScope::RemoteCollection); });
    controls.onTriggered(A::ModifyLocalCollection, this, [this] { modifyGlobally(GlobalScope::LocalCollection); });
    controls.onTriggered(A::ModifyRecord, this, [this] { modifyGlobally(GlobalScope::OneRecord); });
    controls.onTriggered(A::DeleteLocalCollectionGlobally, this, [this] { deleteLocalCollectionGlobally(); });
    // The gear of an entry ("OPERACJA"): a program of the catalogue by name, for the entry's record.
    context.router().plug(IndexAction::Kind::Operation,
                          [this](const IndexAction &action, const EntryRecord &) { runProgramNamed(action.name, action.rest); });
}

void OperationsController::rebuild(bool)
{
    QMenu *operation = m_context.windowActions().menu(A::OperationMenu);
    // Everything after the first kGlobalOperationItems entries is dropped, so the two fixed items
    // stay while the catalogue's programs are added afresh on each rebuild. With no catalogue
    // open, the menu keeps only those two.
    MainWindowActions::dropItems(*operation, operation->actions().mid(kGlobalOperationItems));
    vesk_files *catalogue = m_context.session().catalogue();
    if (!catalogue)
        return;
    const ProgramMenu programs = ProgramMenu::build(catalogue->description().programs);
    for (const ProgramMenu::Entry &entry : programs.entries()) {
        // An entry marked as a submenu gets a submenu of its own under "Operacja"; otherwise its
        // items go straight into the menu.
        QMenu *into = entry.isSubmenu ? operation->addMenu(entry.caption) : operation;
        for (const ProgramMenu::Item &item : entry.items) {
            // The program's index and scope are copied into the lambda, because the entry and item
            // the loop walks over do not outlive this method.
            const int program = entry.program;
            const ProgramScope scope = item.scope;
            into->addAction(item.caption, this, [this, program, scope] { runProgram(program, scope); });
        }
    }
}

void OperationsController::stateInputs(MainWindowInputs &inputs) const
{
    const QList<QAction *> items = m_context.windowActions().menu(A::OperationMenu)->actions();
    // These two inputs let the window's state decide from the menu as it now stands, for example
    // whether any program follows the fixed items.
    inputs.operationItemCount = int(items.size());
    inputs.operationFirstItemVisible = !items.isEmpty() && items.front()->isVisible();
}

void OperationsController::stateDecided(const MainWindowState &state)
{
    // The QPointer is null once the window has been destroyed, so only a window that still exists
    // is closed.
    if (state.closeBarcodeWindow && m_barcodeWindow)
        m_barcodeWindow->close();
}

// --- programs ---------------------------------------------------------------------------------------

bool OperationsController::runProgramNamed(const QString &name, const QString &arguments)
{
    // Without an open catalogue and its client the entry's operation does nothing and reports
    // false, with no message.
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return false;
    // The program is looked up by its name among the catalogue's programs; a name the catalogue
    // lacks is the only case that tells the user.
    const vesk_programm *found = NamedRuns::programNamed(catalogue->description().programs, name);
    if (!found) {
        Messages::showError(QStringLiteral("Operacja nie jest dostępna"));
        return false;
    }
    const vesk_programm program = *found;
    QString defaults;
    // Whether the server supplies a program's default values depends on its "wersja" parameter;
    // with older servers the defaults stay empty.
    if (ProgramRun::fetchesDefaults(client->serverParameter(QStringLiteral("wersja")))) {
        defaults = client->DefaultParams(program.id);
        // A defaults text that is really a message is shown as an error, and the program does not
        // run.
        if (ProgramRun::defaultsAreMessage(defaults)) {
            Messages::showError(defaults);
            return false;
        }
    }
    // The entry's own arguments are merged with the server's defaults to form the starting values
    // of the form.
    QString values = NamedRuns::programValues(defaults, arguments);
    // The loop repeats until the program accepts the values, the user cancels the form, or a
    // program without a form fails once.
    for (;;) {
        // A program without a form runs with the values as they are.
        const QString confirmed = program.parameters.isEmpty()
                                      ? values
                                      : m_parameters.ask(program.name, program.parameters, program.action, program.name,
                                                         QStringLiteral("Wykonaj"), values);
        // An empty result means cancel only when there is a form; a program without parameters may
        // legitimately run with empty values.
        if (confirmed.isEmpty() && !program.parameters.isEmpty())
            return false;
        QString answer;
        const bool ran = LongOperation::instance().runAndWait(MainWindowText::operationRunning.toString(), false, [&] {
            answer = client->RunProgram(program.id, confirmed, QString());
        });
        // When the long operation reports it did not run, nothing is refreshed and false is
        // returned.
        if (!ran)
            return false;
        // An empty answer from the server is success; any other text is an error message to show.
        if (answer.isEmpty())
            break;
        Messages::showError(answer);
        if (program.parameters.isEmpty())
            return false; // no window to put it right in
        values = confirmed;
    }
    // After a run that changes the server's settings they are read anew; otherwise only the
    // indexes are refreshed, never both.
    if (ProgramRun::rereadsSettings(program))
        m_context.readSettingsAnew();
    else
        m_context.refreshIndexes();
    return true;
}

void OperationsController::runProgram(int program, ProgramScope programScope)
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // The index was captured when the menu was built, so it is checked again against the current
    // program list before use.
    if (!client || program < 0 || program >= catalogue->description().programs.size())
        return;
    const vesk_programm chosen = catalogue->description().programs[program];
    // The local collection goes as its records' keys, in its order.
    QStringList localKeys;
    // The collection is walked from first() through next() until 0, so the keys keep the
    // collection's order.
    if (programScope == ProgramScope::LocalCollection)
        if (LMcollection *store = m_local.store())
            for (std::uint32_t n = store->first(); n != 0; n = store->next(n))
                localKeys << catalogue->numbers().numberToKey(n);
    // An empty "Idź do" field gives an empty current record rather than an index form of nothing.
    const QString current = m_context.currentRecord();
    const ProgramRun::RecordList list = ProgramRun::recordList(
        programScope, current.isEmpty() ? QString() : catalogue->numbers().indexForm(current), localKeys,
        catalogue->remoteCollectionMode());
    // When the scope cannot produce its record list, for example a record scope with no current
    // record, the error is shown and nothing runs.
    if (!list.ok()) {
        Messages::showError(list.error);
        return;
    }
    // A program with parameters goes through the form loop; one without parameters runs once with
    // no values and only the record list.
    if (!chosen.parameters.isEmpty()) {
        if (!runProgramWithParameters(chosen, list.text))
            return;
    } else {
        QString answer;
        const bool ran = LongOperation::instance().runAndWait(MainWindowText::operationRunning.toString(), false, [&] {
            answer = client->RunProgram(chosen.id, QString(), list.text);
        });
        if (!ran)
            return;
        if (!answer.isEmpty()) {
            Messages::showError(answer);
            return;
        }
    }
    // The early return skips both the index refresh and the coverage message, since reading the
    // settings anew comes in their place.
    if (ProgramRun::rereadsSettings(chosen)) {
        m_context.readSettingsAnew();
        return;
    }
    // The records changed: the active tab reads its entries anew, the others when shown again.
    m_context.refreshIndexes();
    // A run over a collection says how many records it reached.
    if (programScope == ProgramScope::LocalCollection)
        Messages::showInformation(ProgramRun::coverage(chosen.name, localKeys.size()));
    else if (programScope == ProgramScope::RemoteCollection)
        Messages::showInformation(ProgramRun::coverage(chosen.name, catalogue->collectionSize(catalogue->remoteCollectionMode())));
}


bool OperationsController::runProgramWithParameters(const vesk_programm &program, const QString &recordList)
{
    // The client is taken without a check here because runProgram has already found it before
    // calling.
    TVeskClient *client = m_context.session().catalogue()->client();
    QString values;
    // The server's "wersja" parameter is compared as text with a fixed threshold; only servers at
    // or past it supply defaults.
    if (client->serverParameter(QStringLiteral("wersja")) >= QLatin1String("2008.01.23")) {
        values = client->DefaultParams(program.id);
        // A non-empty defaults text with no '|' in it is not a values text but a message, so it is
        // shown and the run is abandoned.
        if (!values.isEmpty() && !values.contains(u'|')) {
            Messages::showError(values);
            return false;
        }
    }
    QString escapedList = recordList;
    // The values text separates its parts with '|', so each '|' in the list becomes the escape
    // character followed by '1' and the list stays a single value.
    escapedList.replace(u'|', QString(QChar(27)) + u'1');
    // The record list is added as one more value after the defaults, marked "#.1", so the form can
    // show it.
    values += QStringLiteral("#.1|") + escapedList + u'|';

    for (;;) {
        // The form opens with the last values, so after an error the user sees what they entered
        // before.
        const QString confirmed =
            m_parameters.ask(program.name, program.parameters, program.action, program.name, QStringLiteral("Wykonaj"), values);
        // An empty result from the window means it was cancelled or its description could not be
        // read.
        if (confirmed.isEmpty())
            return false;
        QString answer;
        const bool ran = LongOperation::instance().runAndWait(MainWindowText::operationRunning.toString(), false, [&] {
            // The program is sent the confirmed values together with the unescaped record list as
            // a separate argument.
            answer = client->RunProgram(program.id, confirmed, recordList);
        });
        // When the long operation did not run, this counts as a failure, the same as a cancel.
        if (!ran)
            return false;
        if (answer.isEmpty())
            return true;
        // The window comes back with the values given, so that they can be put right.
        Messages::showError(answer);
        // The confirmed values are carried back into the next round of the form.
        values = confirmed;
    }
}


// --- barcode search ---------------------------------------------------------------------------------

void OperationsController::showBarcodeWindow()
{
    vesk_files *catalogue = m_context.session().catalogue();
    // Without a catalogue and its client the barcode window is not opened.
    if (!catalogue || !catalogue->client())
        return;
    // One window is created and then reused; the QPointer makes it be created again after it has
    // been destroyed.
    if (!m_barcodeWindow)
        m_barcodeWindow = new BarcodeWindow(m_context.dialogParent());
    const BarcodeSearch::Operations operations = BarcodeSearch::Operations::build(catalogue->description().programs);
    // Each barcode read in the window is handed back through the callback, together with the list
    // entry selected at that moment.
    m_barcodeWindow->open(catalogue->client()->serverParameter(QStringLiteral("CFG_BAR_KC")), operations.captions(),
                          [this](const QString &barcode, int entry) { return barcodeEntered(barcode, entry); });
}


bool OperationsController::barcodeEntered(const QString &barcode, int entry)
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return false;
    QString copyId;
    // The server turns the barcode into a copy id in copyId, or returns error text, which stops
    // the search here.
    const QString error = client->DeletingBarcode(barcode, copyId);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return false;
    }
    // The copy's record: the first entry of the copy index at the id as the catalogue writes it.
    const QString id = BarcodeSearch::copyIdToLookUp(copyId, client->serverParameter(QStringLiteral("CFG_EGZ_ID")),
                                                     catalogue->databaseType());
    const std::unique_ptr<TVeskRecord> found =
        client->GetFirstEntry(ServerIndex::kCopies, catalogue->selector(), ServerIndex::kCopyById, id);
    // A missing entry and an entry without a key field are treated alike: both end in the "not
    // found" message.
    const QString key = found ? catalogue->keyFieldOfEntry(*found) : QString();
    if (key.isEmpty()) {
        Messages::showError(QStringLiteral("Nie znaleziono rekordu egzemplarza ") + copyId);
        return false;
    }
    // The record is visited on the desk even when a program follows, so the copy's record is
    // current before the program runs.
    EntryRecord record;
    record.key = key;
    record.displayNumber = catalogue->numbers().displayForm(key);
    if (CatalogueDesk *desk = m_context.desk())
        desk->visit(record);

    const BarcodeSearch::Operations operations = BarcodeSearch::Operations::build(catalogue->description().programs);
    // An entry of the list that has no program (a negative result) only moves to the record and
    // counts as success.
    const int program = operations.programOf(entry);
    if (program < 0) {
        if (CatalogueDesk *desk = m_context.desk())
            desk->goToRecord();
        return true;
    }
    const vesk_programm chosen = catalogue->description().programs[program];
    // The program's call is built from the record's display number and the barcode itself.
    const QString call = BarcodeSearch::Operations::callText(chosen, record.displayNumber, barcode);
    QString answer;
    const bool ran = LongOperation::instance().runAndWait(MainWindowText::operationRunning.toString(), false, [&] {
        answer = client->RunProgram(chosen.id, call, QString());
    });
    if (!ran)
        return false;
    if (!answer.isEmpty()) {
        Messages::showError(answer);
        return false;
    }
    // A program whose "after" is "U" makes the settings be read anew; no other program refreshes
    // anything here.
    if (chosen.after == QStringLiteral("U"))
        m_context.readSettingsAnew();
    return true;
}


// --- global operations ------------------------------------------------------------------------------

TVeskClient *OperationsController::administratorsClient()
{
    // Nothing without the record operations of a login; a user without the right is told so.
    vesk_files *catalogue = m_context.session().catalogue();
    // Global operations need both a client and an initialised edit window; when either is missing,
    // nothing is said.
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !m_editing.editWindow().isInitialized())
        return nullptr;
    // Only a missing right produces a message; the other failures return null without one.
    if (!client->hasRight(GlobalRequests::administratorRight())) {
        Messages::showError(GlobalRequests::administratorsOnly());
        return nullptr;
    }
    return client;
}


void OperationsController::modifyGlobally(GlobalScope scope)
{
    vesk_files *catalogue = m_context.session().catalogue();
    // The same preconditions as administratorsClient are checked first, so a scope that cannot
    // apply never triggers the message about rights.
    if (!catalogue || !catalogue->client() || !m_editing.editWindow().isInitialized())
        return;
    const QString typed = m_context.currentRecord();
    // With a remote collection mode of zero or less the remote scope has nothing to offer, and the
    // call returns without a message.
    if (scope == GlobalScope::RemoteCollection && catalogue->remoteCollectionMode() <= 0)
        return;
    // The single-record scope needs a record typed into "Idź do".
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
        // For the remote collection only its mode is passed, not a list of records.
        setup.collection = catalogue->remoteCollectionMode();
        break;
    case GlobalScope::LocalCollection:
        // Without a local collection store, setup.records stays as it was.
        if (LMcollection *store = m_local.store())
            setup.records = GlobalRequests::recordList(GlobalRequests::localCollectionKeys(*store, catalogue->numbers()));
        break;
    case GlobalScope::OneRecord: {
        // Only a record key of this catalogue: a "|" typed into "Idź do" must not reach more records.
        const GlobalRequests::CheckedKey key = GlobalRequests::checkRecordKey(typed, catalogue->numbers());
        // A typed value that is not one of this catalogue's record keys is refused with the
        // checker's error.
        if (!key.ok()) {
            Messages::showError(key.error);
            return;
        }
        setup.records = GlobalRequests::recordList({key.key});
        break;
    }
    }
    // The folders are taken from the edit window, which must outlive the program window that is
    // given this pointer.
    setup.folders = &m_editing.editWindow().folders();
    // A file chooser is offered only when the context has one; otherwise chooseFile keeps its
    // default.
    if (const FileDialogs::Chooser &chooser = m_context.files().chooser()) {
        setup.chooseFile = [chooser](bool save, const QString &folder) {
            return chooser(save, QStringLiteral("Program globalnej modyfikacji"), folder,
                                 QStringLiteral("Pliki programów (*.apr)"));
        };
    }
    // Only a successful run refreshes anything, and it does so in this order: indexes, the local
    // collection's browser, the record, then the record's links.
    setup.succeeded = [this] {
        // The records changed: the tabs read their entries anew, at the record of "Idź do".
        m_context.refreshIndexes();
        CatalogueDesk *desk = m_context.desk();
        if (!desk)
            return;
        if (LMBrowser *browser = desk->localCollectionBrowser())
            browser->redraw();
        desk->goToRecord();
        m_picking.refreshLinks(m_context.currentRecord());
    };
    // The setup is moved into the window, which uses its callbacks once it is shown.
    TOknoGlobalne::showFor(std::move(setup), m_context.dialogParent());
}


void OperationsController::deleteLocalCollectionGlobally()
{
    // Rights are checked first, so a user without them is told so before anything else is asked.
    TVeskClient *client = administratorsClient();
    vesk_files *catalogue = m_context.session().catalogue();
    if (!client || !catalogue)
        return;
    std::optional<GlobalDeletion::Outcome> outcome;
    QStringList deleted;
    // Without a store nothing is asked and outcome stays empty; the refresh below still runs, but
    // no summary is shown.
    if (LMcollection *store = m_local.store()) {
        const QString asked = GlobalDeletion::question(store->count());
        // The question defaults to "No"; only an explicit "Yes" starts the deletion.
        if (Messages::question(asked, Messages::kNo, Messages::Icon::Question) == Messages::kYes) {
            LMcollection &collection = *store;
            const RecordNumbers numbers = catalogue->numbers();
            // The records as they were, to tell afterwards which of them went.
            QStringList before;
            for (std::uint32_t n = collection.first(); n != 0; n = collection.next(n))
                before << numbers.displayForm(numbers.numberToKey(n));
            LongOperation &operation = LongOperation::instance();
            // The outcome is emplaced before the run, so it exists once the user has agreed, even
            // if the run is aborted.
            outcome.emplace();
            // The deletion runs with progress and an abort button; the collection, the numbers and
            // the outcome are captured by reference and outlive the call.
            operation.runWithProgressAndAbort(LongOperation::defaultCaption(), [&](const LongOperation::Report &report) {
                // The main thread hears of progress when there is something to show or ask.
                const GlobalDeletion::Report throttled = GlobalDeletion::throttled(report, [&operation] {
                    // Progress reaches the main thread only when an abort has been requested or a
                    // message is waiting to be shown.
                    return operation.state().abortRequested() || !operation.state().pendingMessage().isEmpty();
                });
                *outcome = GlobalDeletion::run(*client, collection, numbers, throttled,
                                               [&operation](const QString &text) { operation.reportMessage(text); });
            });
            // What the collection no longer holds was deleted: "Idź do" stops offering it.
            for (std::uint32_t n = collection.first(); n != 0; n = collection.next(n))
                before.removeAll(numbers.displayForm(numbers.numberToKey(n)));
            // What stays in the collection is taken as not deleted. For example, if [A, B, C]
            // leaves only B in the collection, then deleted is [A, C].
            deleted = before;
        }
    }
    // Whether or not anything was deleted, the tabs read their entries anew.
    m_context.refreshIndexes();
    CatalogueDesk *desk = m_context.desk();
    if (desk) {
        if (LMBrowser *browser = desk->localCollectionBrowser())
            browser->home();
        // The index stays on an entry that still exists, not on the deleted records' places.
        if (outcome && outcome->deleted > 0) {
            desk->forgetRecords(deleted);
            desk->settleAfterDeletion();
        }
        // The check marks are refreshed whenever a desk exists, since the collection may have
        // changed.
        desk->refreshChecks();
    }
    // A summary is shown only when the user agreed to the deletion.
    if (outcome)
        Messages::showInformation(GlobalDeletion::summary(*outcome));
}
