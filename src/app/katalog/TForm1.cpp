#include "app/katalog/TForm1.h"

#include "app/katalog/BarcodeWindow.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/CirculationController.h"
#include "app/katalog/controllers/EditingController.h"
#include "records/services/FormServiceHosts.h"
#include "app/katalog/controllers/ImportController.h"
#include "app/katalog/controllers/LocalCollectionController.h"
#include "app/katalog/controllers/ParameterForms.h"
#include "app/katalog/controllers/OperationsController.h"
#include "app/katalog/controllers/QueriesController.h"
#include "app/katalog/controllers/ReportsController.h"
#include "app/katalog/SheetPage.h"
#include "browse/linksgui/LinksWindows.h"
#include "browse/collections/LMcollection.h"
#include "browse/collections/coll_serwer.h"

#include "browse/IndexSource.h"
#include "session/catalogue/DescriptionLoader.h"
#include "import/palette/TOknoDiakrytyczne.h"
#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "browse/gui/PictureCache.h"
#include "act/client/ClientActCatalogue.h"
#include "import/gui/TOknoImportu.h"
#include "import/z3950gui/TOknoZ3950.h"
#include "net/ConnectionGate.h"
#include "records/gui/TOknoEdycji.h"
#include "session/LoginCaption.h"
#include "session/LoginFlow.h"
#include "session/PasswordChange.h"
#include "session/ProgramPaths.h"
#include "session/SessionLogin.h"
#include "session/StartupChoice.h"
#include "session/TMultiIniFile.h"
#include "session/UpdateCheck.h"
#include "session/HttpVersionFetcher.h"
#include "session/UserSettings.h"
#include "session/jobs/JobError.h"
#include "session/jobs/LongOperation.h"
#include "app/katalog/rules/BarcodeSearch.h"
#include "app/katalog/rules/BrowserPopup.h"
#include "app/katalog/rules/FilesPopup.h"
#include "app/katalog/rules/CriteriaMenu.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/ProgramMenu.h"
#include "app/katalog/rules/ProgramRun.h"
#include "app/katalog/rules/RecordKinds.h"
#include "app/katalog/rules/ReportMenu.h"
#include "session/gui/LoginWindow.h"
#include "session/gui/PasswordWindow.h"
#include "session/messages/Messages.h"

#include "net/ConnectionLog.h"
#include "net/LMSocket.h"
#include "net/TVeskClient.h"
#include "session/catalogue/ServerIndexes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString text(QStringView view)
{
    return view.toString();
}

const QString kLocalCollectionCaption = QStringLiteral("Kolekcja lokalna");

} // namespace

TForm1::TForm1(QString programPath, QWidget *parent)
    : QMainWindow(parent), m_programPath(std::move(programPath)),
      m_programFolder(ProgramPaths::programFolder(m_programPath)),
      m_session(QStringLiteral("version=K") + QCoreApplication::applicationVersion())
{
    setWindowTitle(text(MainWindowText::windowCaption));
    m_baseCaption = windowTitle();
    setWindowIcon(QIcon(QStringLiteral(":/katalog/katalog.svg")));

    m_toolBar = addToolBar(QStringLiteral("Rekordy"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_actions = std::make_unique<MainWindowActions>(*menuBar(), *m_toolBar, *this);
    connectControls();

    auto *centre = new QWidget(this);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    m_centre = row; // the reports panel, then the desk of the open catalogue
    setCentralWidget(centre);

    // The entry actions this program carries out so far; the rest tell the user plainly.
    m_router.plug(IndexAction::Kind::Select, [this](const IndexAction &, const EntryRecord &record) {
        if (m_desk)
            m_desk->visit(record);
    });
    for (const IndexAction::Kind kind : {IndexAction::Kind::RecordInIndex, IndexAction::Kind::IndexAndRecord})
        m_router.plug(kind, [this](const IndexAction &action, const EntryRecord &) {
            if (m_desk)
                m_desk->showRecordInIndex(action.indexName, action.recordNumber);
        });
    plugLinksActions();

    // The areas, each with what it needs of the others.
    m_editing = addArea(std::make_unique<EditingController>(context()));
    m_editWindow = &m_editing->editWindow();
    m_files = std::make_unique<FileDialogs>(this, m_editWindow->folders());
    m_local = addArea(std::make_unique<LocalCollectionController>(context()));
    m_parameters = std::make_unique<ParameterForms>(context(), *m_editing);
    installPickers(*addArea(std::make_unique<CirculationController>(context(), *m_parameters)));
    m_editing->usePicking(*this, *m_pickers);
    RecordPicking &picking = *this;
    addArea(std::make_unique<QueriesController>(context(), *m_parameters, *m_editing, picking, *m_local));
    // A running import is the first to say whether the window may close.
    auto import = std::make_unique<ImportController>(context(), *m_editing);
    m_import = import.get();
    m_areas.insert(m_areas.begin(), std::move(import));
    m_centre->addWidget(addArea(std::make_unique<ReportsController>(context(), *m_parameters, *m_local))->panel());
    addArea(std::make_unique<OperationsController>(context(), *m_parameters, *m_editing, picking, *m_local));

    applyState();
}

TForm1::~TForm1()
{
    closeDesk(); // the browsers go before the catalogue they show
}

// --- building -------------------------------------------------------------------------------------

void TForm1::connectControls()
{
    using A = MainWindowAction;
    const MainWindowActions &controls = *m_actions;
    controls.onTriggered(A::LoginButton, this, [this] { showLogin(); });
    controls.onTriggered(A::LogoutButton, this, [this] { logout(); });
    controls.onTriggered(A::ModifyLinksButton, this, [this] { modifyLinks(); });



    controls.onTriggered(A::LogIn, this, [this] { showLogin(); });
    controls.onTriggered(A::LogOut, this, [this] { logout(); });
    controls.onTriggered(A::ChangePassword, this, [this] {
        vesk_files *catalogue = m_session.catalogue();
        if (!catalogue || !catalogue->client())
            return;
        PasswordWindow window(this);
        PasswordChange(*catalogue->client(), window).fromMenu();
    });


    controls.onTriggered(A::ScreenFont, this, [this] { chooseListFont(); });
    connect(controls.action(A::AskForLastCatalogue), &QAction::toggled, this, [this](bool on) { m_settings.askForLastCatalogue = on; });
    connect(controls.action(A::FitPicturesToScreen), &QAction::toggled, this, [this](bool on) { m_settings.fitPicturesToScreen = on; });

    controls.onTriggered(A::HelpBasics, this, [this] {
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

void TForm1::buildCatalogueMenu()
{
    QMenu *top = menu(MainWindowAction::CatalogueMenu);
    top->clear();
    std::function<void(QMenu *, const std::vector<int> &)> fill = [&](QMenu *into, const std::vector<int> &entries) {
        for (const int index : entries) {
            const CatalogueMenu::Entry &entry = m_catalogueMenu.entry(index);
            if (entry.kind == CatalogueMenu::Entry::Kind::Group) {
                fill(into->addMenu(entry.caption), entry.children);
                continue;
            }
            const KatalogItem item = m_catalogueMenu.items()[std::size_t(entry.item)];
            into->addAction(entry.caption, this, [this, item] { openCatalogueItem(item); });
        }
    };
    fill(top, m_catalogueMenu.topLevel());
}

// --- start-up -------------------------------------------------------------------------------------

void TForm1::startUp(const QStringList &arguments)
{
    m_commandLine = CommandLine::parse(arguments);
    m_configurationFile = ProgramPaths::configurationFileName(m_programPath, m_commandLine.configurationFile);
    {
        const TMultiIniFile configuration(m_configurationFile);
        for (const QString &problem : configuration.problems())
            Messages::showError(problem);
        m_settings = ProgramSettings::read(configuration, m_programFolder);
        m_catalogueMenu = CatalogueMenu::build(configuration);
        readPickerSettings(configuration);
        for (const std::unique_ptr<AreaController> &area : m_areas)
            area->readSettings(configuration);
    }
    m_askForLastCatalogue = m_settings.askForLastCatalogue;

    // The window's place: a remembered one that lies off the desktop is replaced by the centre.
    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(m_settings.window.width, m_settings.window.height);
    const WindowGeometry::Position at = m_settings.window.placeOn(desktop.width(), desktop.height());
    move(at.left, at.top);
    if (m_settings.window.maximised || m_commandLine.fullscreen)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (m_commandLine.fullscreen)
        setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint);

    m_actions->action(MainWindowAction::AskForLastCatalogue)->setChecked(m_settings.askForLastCatalogue);
    m_actions->action(MainWindowAction::FitPicturesToScreen)->setChecked(m_settings.fitPicturesToScreen);

    if (!ProgramPaths::createFolder(m_settings.workingFolder))
        Messages::showError(kWorkingFolderError);
    LMSocket::setKeepAliveInterval(m_settings.keepAliveIntervalMs);
    ConnectionLog::setDirectory(m_settings.workingFolder);
    ConnectionLog::setEnabled(m_settings.logConnection);
    PictureCache::instance().setFolder(m_settings.buttonPicturesFolder);
    if (!m_settings.listFontName.isEmpty())
        m_listFont.setFamily(m_settings.listFontName);
    if (m_settings.listFontSize > 0)
        m_listFont.setPointSize(m_settings.listFontSize);
    buildCatalogueMenu();

    // Once a day, when an update service is configured: a newer version may be installed now.
    if (m_settings.checkForUpdate && !m_settings.updateServiceAddress.isEmpty()) {
        UserSettings user;
        HttpVersionFetcher fetcher;
        QProcessStarter starter;
        UpdateCheck check(user, fetcher, starter, [](const QString &question, const QString &) {
            return Messages::question(question) == Messages::kYes;
        });
        if (check.CheckForUpdate(m_programPath, {m_settings.updateServiceAddress, m_settings.updateAuthorisationKey})
            == UpdateCheck::Outcome::UpdaterStarted) {
            m_endNow = true; // the updater takes the program's place: nothing is opened or saved
            return;
        }
    }

    EntryActions::plugOutsidePrograms(m_router, m_settings.workingFolder);
    m_pendingLogin = m_commandLine.login;

    // A catalogue named on the command line is opened at once; when it can be edited, start-up
    // ends with its login.
    if (m_commandLine.namesCatalogueServer()) {
        CatalogueSession::Target target;
        target.address = *m_commandLine.address;
        target.port = m_commandLine.port;
        target.caption = m_commandLine.caption.isEmpty() ? m_baseCaption : m_commandLine.caption;
        openCatalogue(target);
        if (m_session.editingEnabled()) {
            if (m_pendingLogin)
                showLogin();
            return;
        }
    }

    // A single-sign-on program may have handed over a catalogue and its credentials.
    bool handedOver = false;
    if (const std::optional<SingleSignOnHandOver> handOver = UserSettings().takeHandOver()) {
        if (const KatalogItem *item = StartupChoice::forHandOver(m_catalogueMenu, handOver->address, handOver->port)) {
            handedOver = true;
            m_settings.lastCatalogue = item->sectionName;
            openCatalogue(CatalogueSession::targetOf(*item));
            if (m_session.catalogue() && handOver->password
                && LoginSilently(*m_session.catalogue(), handOver->user, *handOver->password,
                                 [](const QString &error) { Messages::showError(error); })) {
                m_session.loggedIn(handOver->user);
                rebuild(true);
            }
        }
    }

    if (!handedOver) {
        const KatalogItem *last = StartupChoice::forLastCatalogue(
            m_catalogueMenu, m_settings.lastCatalogue, m_settings.askForLastCatalogue,
            [](const QString &question) { return Messages::question(question) == Messages::kYes; });
        if (last) {
            m_settings.lastCatalogue = last->sectionName;
            openCatalogue(CatalogueSession::targetOf(*last));
        }
    }
    if (m_pendingLogin)
        showLogin();
}

// --- catalogue ------------------------------------------------------------------------------------

void TForm1::openCatalogueItem(const KatalogItem &item)
{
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
    m_baseCaption = target.caption.isEmpty() ? text(MainWindowText::windowCaption) : target.caption;
    const bool opened = m_session.open(target);
    if (opened) {
        vesk_files *catalogue = m_session.catalogue();
        PictureCache::instance().setFetcher(EntryActions::serverPictures(*catalogue->client()));
        EntryActions::plugPictures(m_router, *catalogue->client(), m_settings.workingFolder,
                                   [this] { return m_settings.fitPicturesToScreen; }, this);
        m_settings.raiseListRowHeight();
        for (const std::unique_ptr<AreaController> &area : m_areas)
            area->catalogueOpened();
        openDesk(*catalogue);
    }
    rebuild(false);
    return opened;
}

void TForm1::closeCatalogue()
{
    closeLinksWindow();
    m_router.plug(IndexAction::Kind::Picture, {});
    PictureCache::instance().setFetcher({});
    closeDesk();
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->catalogueClosing();
    m_session.close();
    rebuild(false);
}

void TForm1::rebuild(bool afterLoginChange)
{
    if (m_desk)
        m_desk->rebuildViewMenu(afterLoginChange);
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->rebuild(afterLoginChange);
    rebuildBrowserPopup();
    rebuildPickerPopup();
    if (m_desk)
        m_desk->rebuildTabs(afterLoginChange);
    applyState();
    updateCaption();
}

void TForm1::openDesk(vesk_files &catalogue)
{
    m_desk = std::make_unique<CatalogueDesk>(CatalogueDesk::Setup{catalogue, m_router, *this, m_local->source(),
                                                                  *menu(MainWindowAction::IndexMenu), *menu(MainWindowAction::ViewMenu),
                                                                  m_settings.listRowHeight, m_listFont},
                                             centralWidget());
    m_centre->addWidget(m_desk.get(), 1);
    // The search bar stands above the tool bar, on a line of its own.
    insertToolBar(m_toolBar, m_desk->searchBar());
    insertToolBarBreak(m_toolBar);
    connect(m_desk.get(), &CatalogueDesk::cellHeightChanged, this, [this](int height) { m_settings.listRowHeight = height; });
}

void TForm1::closeDesk()
{
    if (!m_desk)
        return;
    removeToolBarBreak(m_toolBar);
    m_desk.reset();
}

void TForm1::rebuildBrowserPopup()
{
    if (!m_desk)
        return;
    QMenu *popup = m_desk->browserPopup();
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
    const std::optional<LoginCredentials> pending = std::exchange(m_pendingLogin, std::nullopt);
    flow.setPendingCredentials(pending);
    LoginWindow window(flow, this);
    if (window.showLogin(m_session.target().offeredUser, this)) {
        const QString user = window.userField()->text().isEmpty() && pending ? pending->user : window.userField()->text();
        m_session.loggedIn(user);
        afterLogin();
        return true;
    }
    afterFailedLogin();
    return false;
}

void TForm1::afterLogin()
{
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->loggedIn();
    rebuild(true);
}

void TForm1::afterFailedLogin()
{
    if (vesk_files *catalogue = m_session.catalogue())
        catalogue->loadDescription();
    m_session.loggedOut();
    rebuild(true);
}

void TForm1::logout()
{
    if (!m_editing->closeOpenRecords())
        return;
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->loggingOut();
    if (!m_session.releaseLogin())
        return;
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->loggedOut();
    if (vesk_files *catalogue = m_session.catalogue())
        catalogue->loadDescription();
    rebuild(true);
}

void TForm1::refreshTabs()
{
    // The active tab reads its entries anew; the others make their browsers again when shown.
    if (m_desk)
        m_desk->refresh();
}
void TForm1::readSettingsAnew()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return;
    TVeskClient *client = catalogue->client();
    LongOperation::instance().runAndWait(QStringLiteral("Zmiana ustawień"), false, [client, catalogue] {
        client->Handshake(true, true);
        catalogue->loadDescription();
    });
    rebuild(true);
}

// --- barcode search ---------------------------------------------------------------------------------

// --- state ------------------------------------------------------------------------------------------

InterfaceMode TForm1::mode() const
{
    const vesk_files *catalogue = const_cast<CatalogueSession &>(m_session).catalogue();
    return InterfaceModeFor(m_session.editingEnabled(), m_session.isLoggedIn(),
                            catalogue ? catalogue->databaseType() : DatabaseType::Vesk3);
}

void TForm1::applyState()
{
    MainWindowInputs inputs;
    inputs.mode = mode();
    inputs.catalogueOpen = m_session.isOpen();
    if (vesk_files *catalogue = m_session.catalogue(); catalogue && catalogue->client())
        inputs.takeServer(*catalogue->client());
    inputs.accountAllowed = m_session.target().accountAllowed;
    inputs.hasFilters = m_session.catalogue() && !m_session.catalogue()->description().filters.isEmpty();
    inputs.tabCount = m_desk ? m_desk->tabCount() : 0;
    inputs.reservationSlipConfigured = m_settings.reservationSlipMenuVisible();
    inputs.configurationSavingOff = m_settings.savingSwitchedOff;
    inputs.printingSlips = m_settings.printReservationSlips;
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->stateInputs(inputs);
    m_state = MainWindowState::decide(inputs);
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->stateDecided(m_state);

    m_toolBar->setVisible(m_state.toolBarVisible);
    m_actions->apply(m_state);
}

void TForm1::openRecordsChanged()
{
    applyState();
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->openRecordsChanged();
}

void TForm1::setControlsEnabled(bool enabled)
{
    menuBar()->setEnabled(enabled);
    for (QToolBar *bar : findChildren<QToolBar *>())
        bar->setEnabled(enabled);
}

void TForm1::updateCaption()
{
    QString caption = m_baseCaption;
    if (m_session.isLoggedIn())
        caption = LoginCaption::withLogin(caption, m_session.user(), m_session.profile());
    setWindowTitle(caption);
}

// --- tabs and browsing ------------------------------------------------------------------------------

QString TForm1::currentRecord() const
{
    return m_desk ? m_desk->currentRecord() : QString();
}

void TForm1::showRecord(const QString &record)
{
    if (!m_desk)
        return;
    m_desk->setCurrentRecord(record);
    m_desk->goToRecord();
}
void TForm1::recordSelected(const EntryRecord &record)
{
    if (m_desk)
        m_desk->visit(record);
}
void TForm1::chooseListFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_listFont, this);
    if (chosen)
        setListFont(font);
}

void TForm1::setListFont(const QFont &font)
{
    m_listFont = font;
    m_settings.listFontName = font.family();
    m_settings.listFontSize = font.pointSize();
    if (m_desk)
        m_desk->setListFont(font);
}
// --- exit -------------------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_endNow) {
        event->accept();
        return;
    }
    for (const std::unique_ptr<AreaController> &area : m_areas)
        if (!area->mayClose()) {
            event->ignore();
            return;
        }
    if (!m_session.releaseLogin()) {
        event->ignore();
        return;
    }
    saveConfiguration();
    closeLinksWindow();
    closeCatalogue();
    event->accept();
}

void TForm1::saveConfiguration()
{
    if (m_configurationFile.isEmpty())
        return;
    // The normal place, as move() takes it: the frame's corner, and the size inside the frame.
    const QRect normal = normalGeometry();
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    m_settings.window.width = normal.width();
    m_settings.window.height = normal.height();
    m_settings.window.left = normal.left() - frameOffset.x();
    m_settings.window.top = normal.top() - frameOffset.y();
    m_settings.window.maximised = isMaximized();
    m_settings.editScale = m_editWindow->scale();
    if (SaveConfiguration(m_configurationFile, m_settings,
                          [this](TMultiIniFile &configuration) {
                              writePickerSettings(configuration);
                              for (const std::unique_ptr<AreaController> &area : m_areas)
                                  area->writeSettings(configuration);
                          })
        == SaveOutcome::Failed)
        Messages::showError(kConfigurationSaveError);
}

// --- the edit window ------------------------------------------------------------------------------

QString TForm1::kindOfNumber(const QString &number) const
{
    return m_editing->kindOfNumber(number);
}
void TForm1::recordChanged(const QString &oldName, const QString &newNumber)
{
    // The tabs read their entries anew; a saved record is shown where the active tab has it.
    refreshTabs();
    if (!newNumber.isEmpty()) {
        vesk_files *catalogue = m_session.catalogue();
        const QString shown = catalogue ? catalogue->numbers().displayForm(newNumber) : newNumber;
        showRecord(shown.trimmed().isEmpty() ? newNumber.trimmed() : shown.trimmed());
        refreshLinks(currentRecord());
    }
    for (const std::unique_ptr<AreaController> &area : m_areas)
        area->recordChanged(oldName, newNumber);
}

