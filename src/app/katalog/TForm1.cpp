// The main window as a shell: its controls and areas made, catalogues opened and closed, logins,
// the state rules applied and the window closed. Start-up and the configuration: TForm1StartUp.cpp.
#include "app/katalog/TForm1.h"

#include "app/katalog/ListFontStyle.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/CirculationController.h"
#include "app/katalog/controllers/EditingController.h"
#include "app/katalog/controllers/ExportController.h"
#include "app/katalog/controllers/ImportController.h"
#include "app/katalog/controllers/KeyboardController.h"
#include "app/katalog/controllers/LocalCollectionController.h"
#include "app/katalog/controllers/OperationsController.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "app/katalog/controllers/QueriesController.h"
#include "app/katalog/controllers/RecordPickingController.h"
#include "app/katalog/controllers/ReportsController.h"
#include "app/katalog/rules/BrowserPopup.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "browse/IndexSource.h"
#include "browse/gui/EntryActions.h"
#include "browse/gui/PictureCache.h"
#include "net/TVeskClient.h"
#include "records/gui/TOknoEdycji.h"
#include "session/LoginCaption.h"
#include "session/LoginFlow.h"
#include "session/PasswordChange.h"
#include "session/ProgramPaths.h"
#include "session/gui/LoginWindow.h"
#include "session/gui/PasswordWindow.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

// The session is made with "version=K" followed by the application's version; the program folder
// is derived from the path passed in.
TForm1::TForm1(QString programPath, QWidget *parent)
    : QMainWindow(parent), m_programPath(std::move(programPath)), m_programFolder(ProgramPaths::programFolder(m_programPath)),
      m_session(QStringLiteral("version=K") + QCoreApplication::applicationVersion())
{
    setWindowTitle(MainWindowText::windowCaption.toString());
    // The caption without the login is kept apart, so updateCaption can add the login to it and go
    // back to it.
    m_baseCaption = windowTitle();
    setWindowIcon(QIcon(QStringLiteral(":/katalog/katalog.svg")));

    m_toolBar = addToolBar(QStringLiteral("Rekordy"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    // The controls must exist before connectControls and before the areas, which connect to them
    // by id.
    m_actions = std::make_unique<MainWindowActions>(*menuBar(), *m_toolBar, *this);
    connectControls();

    auto *centre = new QWidget(this);
    m_centre = new QHBoxLayout(centre);
    m_centre->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(centre);

    // The entries' actions of the desk itself; the areas plug theirs.
    m_router.plug(IndexAction::Kind::Select, [this](const IndexAction &, const EntryRecord &record) {
        // The handlers outlive every desk, so each one checks that a catalogue's desk is there.
        if (m_desk)
            m_desk->visit(record);
    });
    // Both kinds show the action's record in the index it names.
    for (const IndexAction::Kind kind : {IndexAction::Kind::RecordInIndex, IndexAction::Kind::IndexAndRecord})
        m_router.plug(kind, [this](const IndexAction &action, const EntryRecord &) {
            if (m_desk)
                m_desk->showRecordInIndex(action.indexName, action.recordNumber);
        });
    makeAreas();
    // Runs after makeAreas, so every area adds its inputs to the first decision.
    applyState();
}

TForm1::~TForm1()
{
    // Closing the desk first means no browser is left over a catalogue that is already gone.
    closeDesk(); // the browsers go before the catalogue they show
}

void TForm1::makeAreas()
{
    // Made in the order they need one another; each gets the interfaces of the others it uses.
    auto editing = std::make_unique<EditingController>(context());
    // The file dialogs use the folders the edit window remembers, so editing is made before them.
    m_files = std::make_unique<FileDialogs>(this, editing->editWindow().folders());
    auto local = std::make_unique<LocalCollectionController>(context());
    m_parameters = std::make_unique<ParameterForms>(context(), *editing);
    auto circulation = std::make_unique<CirculationController>(context(), *m_parameters);
    auto picking = std::make_unique<RecordPickingController>(context(), *editing, *local, *circulation);
    // Picking needs editing, and editing gets picking only once both exist.
    editing->usePicking(*picking, *picking);
    auto queries = std::make_unique<QueriesController>(context(), *m_parameters, *editing, *picking, *local);
    auto reports = std::make_unique<ReportsController>(context(), *m_parameters, *local);
    auto operations = std::make_unique<OperationsController>(context(), *m_parameters, *editing, *picking, *local);
    auto import = std::make_unique<ImportController>(context(), *editing);
    // The reports panel is put in the centre first; openDesk adds the desk after it with a stretch
    // of 1.
    m_centre->addWidget(reports->panel());
    // Plain pointers to areas used directly; m_areas owns those areas, so the pointers hold while
    // m_areas does.
    m_editing = editing.get();
    m_local = local.get();
    m_headings = picking.get();
    // A running import is the first to say whether the window may close, the open records next.
    const auto adopt = [this](auto &&...areas) { (m_areas.push_back(std::move(areas)), ...); };
    adopt(std::move(import), std::move(editing), std::move(queries), std::move(picking), std::move(local), std::move(reports),
          std::move(operations), std::move(circulation), std::make_unique<ExportController>(context(), *m_local),
          std::make_unique<KeyboardController>(context()));
}

void TForm1::connectControls()
{
    using A = MainWindowAction;
    const MainWindowActions &controls = *m_actions;
    for (const A id : {A::LoginButton, A::LogIn})
        controls.onTriggered(id, this, [this] { showLogin(); });
    for (const A id : {A::LogoutButton, A::LogOut})
        controls.onTriggered(id, this, [this] { logout(); });
    controls.onTriggered(A::ChangePassword, this, [this] {
        // Changing the password needs an open catalogue with a client; otherwise the command does
        // nothing.
        vesk_files *catalogue = m_session.catalogue();
        if (!catalogue || !catalogue->client())
            return;
        PasswordWindow window(this);
        PasswordChange(*catalogue->client(), window).fromMenu();
    });
    controls.onTriggered(A::ScreenFont, this, [this] {
        bool chosen = false;
        // The dialog starts from the current list font; cancelling leaves the font and the
        // settings as they were.
        const QFont font = QFontDialog::getFont(&chosen, m_listFont, this);
        if (chosen)
            setListFont(font);
    });
    // The checkable items write straight into the settings; nothing else is redone.
    connect(controls.action(A::AskForLastCatalogue), &QAction::toggled, this, [this](bool on) { m_settings.askForLastCatalogue = on; });
    connect(controls.action(A::FitPicturesToScreen), &QAction::toggled, this, [this](bool on) { m_settings.fitPicturesToScreen = on; });
    controls.onTriggered(A::HelpBasics, this, [this] {
        // The error is shown both when the file is missing and when the system cannot open it.
        if (!QFileInfo::exists(m_settings.helpFile) || !QDesktopServices::openUrl(QUrl::fromLocalFile(m_settings.helpFile)))
            Messages::showError(QStringLiteral("Brak pliku ") + m_settings.helpFile);
    });
    controls.onTriggered(A::About, this, [] {
        Messages::showInformation(QStringLiteral("katalog ") + QCoreApplication::applicationVersion() +
                                  QStringLiteral("\r\nKatalogowanie i wyszukiwanie"));
    });
}

QMenu *TForm1::menu(MainWindowAction id) const
{
    return m_actions->menu(id);
}

// --- catalogue ------------------------------------------------------------------------------------

void TForm1::openCatalogueItem(const KatalogItem &item)
{
    // Another catalogue ends the login to this one: the user says so first.
    if (m_session.isLoggedIn()
        && Messages::question(MainWindowText::switchLogsOut.toString().arg(m_session.user())) != Messages::kYes)
        return;
    // Either refusal leaves the current catalogue open; the last catalogue is remembered only once
    // both have given way.
    if (!m_editing->closeOpenRecords() || !m_session.releaseLogin())
        return;
    m_settings.lastCatalogue = item.sectionName;
    closeCatalogue();
    openCatalogue(CatalogueSession::targetOf(item));
}

bool TForm1::openCatalogue(const CatalogueSession::Target &target)
{
    // What showed another catalogue goes before that catalogue does.
    if (m_session.catalogue() || m_desk)
        closeCatalogue();
    // The caption is taken before opening, so a failed open still shows the target's caption after
    // rebuild.
    m_baseCaption = target.caption.isEmpty() ? MainWindowText::windowCaption.toString() : target.caption;
    const bool opened = m_session.open(target);
    if (opened) {
        vesk_files *catalogue = m_session.catalogue();
        // Picture fetching is bound to this catalogue's client; closeCatalogue unplugs it and
        // clears the fetcher.
        PictureCache::instance().setFetcher(EntryActions::serverPictures(*catalogue->client()));
        EntryActions::plugPictures(m_router, *catalogue->client(), m_settings.workingFolder,
                                   [this] { return m_settings.fitPicturesToScreen; }, this);
        m_settings.raiseListRowHeight();
        // The areas hear of the catalogue before openDesk makes its tabs.
        tellAreas(&AreaController::catalogueOpened);
        openDesk(*catalogue);
    }
    // Runs whether or not the catalogue opened, so the controls and the caption follow the result.
    rebuild(false);
    return opened;
}

void TForm1::closeCatalogue()
{
    // Closing a catalogue is destroying its desk; the areas let go of what they hold of it.
    closeDesk();
    // The desk goes first, then the areas are told while the session is still open, then the
    // pictures are unplugged and the session closed.
    tellAreas(&AreaController::catalogueClosing);
    m_router.plug(IndexAction::Kind::Picture, {});
    PictureCache::instance().setFetcher({});
    m_session.close();
    rebuild(false);
}

void TForm1::openDesk(vesk_files &catalogue)
{
    const CatalogueDesk::Setup setup{catalogue,
                                     m_router,
                                     *m_headings,
                                     m_local->source(),
                                     *menu(MainWindowAction::IndexMenu),
                                     *menu(MainWindowAction::ViewMenu),
                                     m_settings.listRowHeight,
                                     m_listFont,
                                     m_settings.viewFormat};
    m_desk = std::make_unique<CatalogueDesk>(setup, centralWidget());
    m_centre->addWidget(m_desk.get(), 1);
    // The search bar stands above the tool bar, on a line of its own.
    insertToolBar(m_toolBar, m_desk->searchBar());
    insertToolBarBreak(m_toolBar);
    // A changed cell height is kept in the settings.
    connect(m_desk.get(), &CatalogueDesk::cellHeightChanged, this, [this](int height) { m_settings.listRowHeight = height; });
}

void TForm1::closeDesk()
{
    if (!m_desk)
        return;
    // The break is taken out so that, with no desk, the tool bar does not start a line of its own.
    removeToolBarBreak(m_toolBar);
    m_desk.reset();
}

void TForm1::rebuild(bool afterLoginChange)
{
    // The display format first: it is every index cursor's selector when the tabs are made.
    if (m_desk)
        m_desk->rebuildViewMenu(afterLoginChange);
    // The areas rebuild after the view menu and before the tabs; the browser's popup is rebuilt
    // before the tabs as well.
    tellAreas(&AreaController::rebuild, afterLoginChange);
    rebuildBrowserPopup();
    if (m_desk)
        m_desk->rebuildTabs(afterLoginChange);
    applyState();
    updateCaption();
}

void TForm1::rebuildBrowserPopup()
{
    if (!m_desk)
        return;
    QMenu *popup = m_desk->browserPopup();
    // Cleared each time, since which commands it offers depends on the login.
    popup->clear();
    for (const BrowserCommand command : BrowserPopupCommands(m_session.isLoggedIn())) {
        if (command == BrowserCommand::OpenRecord)
            popup->addAction(BrowserCommandCaption(command), this, [this] { m_editing->openRecordOfGoTo(); });
        else if (command == BrowserCommand::DeleteRecord)
            popup->addAction(BrowserCommandCaption(command), this, [this] { m_editing->deleteRecordOfGoTo(); });
        else
            popup->addAction(BrowserCommandCaption(command), this,
                             [this, command] { m_local->addOrRemoveCurrentRecord(command == BrowserCommand::AddToLocalCollection); });
    }
}

void TForm1::readSettingsAnew()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return;
    TVeskClient *client = catalogue->client();
    // The handshake and the description's reload run while the user waits; the rebuild then goes
    // as after a login change.
    LongOperation::instance().runAndWait(MainWindowText::settingsChanged.toString(), false, [client, catalogue] {
        client->Handshake(true, true);
        catalogue->loadDescription();
    });
    rebuild(true);
}

void TForm1::recordChanged(const QString &oldName, const QString &newNumber)
{
    // The tabs read their entries anew; a saved record is shown where the active tab has it.
    refreshIndexes();
    if (!newNumber.isEmpty()) {
        vesk_files *catalogue = m_session.catalogue();
        // The number is shown in its display form; when that is blank, the raw number trimmed is
        // used instead.
        const QString shown = catalogue ? catalogue->numbers().displayForm(newNumber) : newNumber;
        showRecord(shown.trimmed().isEmpty() ? newNumber.trimmed() : shown.trimmed());
    }
    // The areas hear of it after the tabs have refreshed and shown the record.
    tellAreas(&AreaController::recordChanged, oldName, newNumber);
}

// --- login ------------------------------------------------------------------------------------------

bool TForm1::showLogin()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return false;
    // Another login replaces the kinds and their forms, and perhaps the user: the open records
    // are closed first (asking about the changed ones).
    if (!m_editing->closeOpenRecords())
        return false;
    PasswordWindow passwords(this);
    LoginFlow flow(passwords);
    flow.setCatalogue(catalogue);
    flow.setProfile(m_session.profile());
    // The pending credentials are taken out of the member, so they serve one login attempt only.
    const std::optional<LoginCredentials> pending = std::exchange(m_pendingLogin, std::nullopt);
    flow.setPendingCredentials(pending);
    LoginWindow window(flow, this);
    if (window.showLogin(m_session.target().offeredUser, this)) {
        // An empty user field with pending credentials falls back to the pending user.
        const QString user = window.userField()->text().isEmpty() && pending ? pending->user : window.userField()->text();
        m_session.loggedIn(user);
        tellAreas(&AreaController::loggedIn);
        rebuild(true);
        return true;
    }
    // A failed login leaves the catalogue as an anonymous user sees it.
    catalogue->loadDescription();
    m_session.loggedOut();
    rebuild(true);
    return false;
}

void TForm1::logout()
{
    if (!m_editing->closeOpenRecords())
        return;
    tellAreas(&AreaController::loggingOut);
    // loggedOut is told only once the login was released.
    if (!m_session.releaseLogin())
        return;
    tellAreas(&AreaController::loggedOut);
    if (vesk_files *catalogue = m_session.catalogue())
        catalogue->loadDescription();
    rebuild(true);
}

// --- state ------------------------------------------------------------------------------------------

InterfaceMode TForm1::mode() const
{
    // Only read through the const_cast; with no catalogue open the mode is worked out for Vesk3.
    const vesk_files *catalogue = const_cast<CatalogueSession &>(m_session).catalogue();
    return InterfaceModeFor(m_session.editingEnabled(), m_session.isLoggedIn(),
                            catalogue ? catalogue->databaseType() : DatabaseType::Vesk3);
}

void TForm1::applyState()
{
    MainWindowInputs inputs;
    inputs.mode = mode();
    inputs.catalogueOpen = m_session.isOpen();
    vesk_files *catalogue = m_session.catalogue();
    if (catalogue && catalogue->client())
        inputs.takeServer(*catalogue->client());
    inputs.accountAllowed = m_session.target().accountAllowed;
    inputs.hasFilters = catalogue && !catalogue->description().filters.isEmpty();
    inputs.tabCount = m_desk ? m_desk->tabCount() : 0;
    inputs.reservationSlipConfigured = m_settings.reservationSlipMenuVisible();
    inputs.configurationSavingOff = m_settings.savingSwitchedOff;
    inputs.printingSlips = m_settings.printReservationSlips;
    // Each area adds its inputs before the decision, and hears the decision before the controls
    // show it.
    tellAreas(&AreaController::stateInputs, inputs);
    m_state = MainWindowState::decide(inputs);
    tellAreas(&AreaController::stateDecided, m_state);
    // The tool bar's visibility is decided apart from the state of each control.
    m_toolBar->setVisible(m_state.toolBarVisible);
    m_actions->apply(m_state);
}

void TForm1::openRecordsChanged()
{
    applyState();
    tellAreas(&AreaController::openRecordsChanged);
}

void TForm1::setControlsEnabled(bool enabled)
{
    // A disabled menu bar also stops the menu keys, as openFromMenuBar checks it.
    menuBar()->setEnabled(enabled);
    // Only the main window's own: the edit window (a child too) stays usable for "Pokaż".
    for (QToolBar *bar : findChildren<QToolBar *>())
        if (bar->window() == this)
            bar->setEnabled(enabled);
}

void TForm1::updateCaption()
{
    QString caption = m_baseCaption;
    // The login is added to the caption only while someone is logged in.
    if (m_session.isLoggedIn())
        caption = LoginCaption::withLogin(caption, m_session.user(), m_session.profile());
    setWindowTitle(caption);
}

void TForm1::setListFont(const QFont &font)
{
    m_listFont = font;
    m_settings.listFontName = font.family();
    m_settings.listFontSize = font.pointSize();
    // The settings keep the family, the size and the style as letters, so a bold italic font is
    // kept as "BI".
    m_settings.listFontStyle = listFontStyleLetters(font);
    if (m_desk)
        m_desk->setListFont(font);
}

// --- exit -------------------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *event)
{
    // When m_endNow is set, the window closes without asking the areas and without saving.
    if (m_endNow) {
        event->accept();
        return;
    }
    // all_of stops at the first area that says no, so the areas after it are not asked.
    const bool mayClose = std::all_of(m_areas.begin(), m_areas.end(), [](const std::unique_ptr<AreaController> &area) {
        return area->mayClose();
    });
    // The login is released only once every area has agreed.
    if (!mayClose || !m_session.releaseLogin()) {
        event->ignore();
        return;
    }
    // The configuration is saved while the catalogue is still open.
    saveConfiguration();
    closeCatalogue();
    event->accept();
}
