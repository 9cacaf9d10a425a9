#include "app/katalog/TForm1.h"

#include "app/katalog/BarcodeWindow.h"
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

const QString kUnavailable = QStringLiteral("Ta funkcja nie jest dostępna w tej wersji programu: ");
const QString kLocalCollectionCaption = QStringLiteral("Kolekcja lokalna");

void apply(QAction *action, const ControlState &state)
{
    if (!action)
        return;
    action->setVisible(state.visible);
    action->setEnabled(state.enabled);
}

void apply(QMenu *menu, const ControlState &state)
{
    if (menu)
        apply(menu->menuAction(), state);
}

} // namespace

TForm1::TForm1(QString programPath, QWidget *parent)
    : QMainWindow(parent), m_programPath(std::move(programPath)),
      m_programFolder(ProgramPaths::programFolder(m_programPath)),
      m_session(QStringLiteral("version=K") + QCoreApplication::applicationVersion()),
      m_z3950Settings(std::make_unique<Z3950WindowSettings>())
{
    setWindowTitle(text(MainWindowText::windowCaption));
    m_baseCaption = windowTitle();
    setWindowIcon(QIcon(QStringLiteral(":/katalog/katalog.svg")));

    buildSearchBar();
    buildToolBar();
    buildStaticMenus();

    auto *centre = new QWidget(this);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    m_reportsPanel = new QWidget(centre);
    m_reportsLayout = new QVBoxLayout(m_reportsPanel);
    m_reportsLayout->setContentsMargins(2, 2, 2, 2);
    m_reportsLayout->setSpacing(2);
    m_reportsLayout->addStretch();
    m_reportsPanel->hide();
    row->addWidget(m_reportsPanel);
    m_tabs = new QTabWidget(centre);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    // Qt's tab bar has one row: tabs that do not fit scroll, so the window may still be narrow.
    m_tabs->setUsesScrollButtons(true);
    row->addWidget(m_tabs, 1);
    setCentralWidget(centre);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TForm1::tabShown);

    // The entry actions this program carries out so far; the rest tell the user plainly.
    m_router.plug(IndexAction::Kind::Select, [this](const IndexAction &, const EntryRecord &record) {
        recordSelected(record);
    });
    m_router.plug(IndexAction::Kind::RecordInIndex, [this](const IndexAction &action, const EntryRecord &) {
        showRecordInIndex(action.indexName, action.recordNumber);
    });
    m_router.plug(IndexAction::Kind::IndexAndRecord, [this](const IndexAction &action, const EntryRecord &) {
        showRecordInIndex(action.indexName, action.recordNumber);
    });
    m_router.plug(IndexAction::Kind::ToggleInCollection, [this](const IndexAction &, const EntryRecord &record) {
        toggleInLocalCollection(record);
    });
    m_router.plug(IndexAction::Kind::ShowInLocalCollection, [this](const IndexAction &action, const EntryRecord &) {
        std::optional<QString> at;
        if (m_collectionSource)
            at = m_collectionSource->searchRecord(action.recordNumber);
        showLocalCollection(at);
    });
    m_router.plug(IndexAction::Kind::Query, [this](const IndexAction &action, const EntryRecord &) {
        runQuery(action.text, u'"' + action.text + u'"', true);
    });
    plugLinksActions();
    plugOrderActions();
    m_router.plug(IndexAction::Kind::Report, [this](const IndexAction &action, const EntryRecord &) {
        runReportNamed(action.name, action.rest);
    });

    m_editWindow = new TOknoEdycji(this);
    m_editWindow->onTabCount = [this](int) {
        applyState();
        importedRecordDone();
    };
    m_editWindow->onOpenRequested = [this] { openRecordThroughPicker(); };
    m_editWindow->onDiacritics = [this] { TOknoDiakrytyczne::toggleOrStartKeyboard(m_palette, m_paletteSettings, m_editWindow); };
    m_session.setOpenRecordCount([this] { return m_editWindow->tabCount(); });

    qApp->installEventFilter(this);
    applyState();
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    removeTabs();
}

// --- building -------------------------------------------------------------------------------------

void TForm1::buildSearchBar()
{
    m_searchBar = addToolBar(QStringLiteral("Wyszukiwanie"));
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setMovable(false);
    auto *goToButton = new QPushButton(text(MainWindowText::goToButton));
    m_searchBar->addWidget(goToButton);
    m_goTo = new QComboBox;
    m_goTo->setEditable(true);
    m_goTo->setInsertPolicy(QComboBox::NoInsert);
    m_goTo->setMinimumWidth(110);
    m_searchBar->addWidget(m_goTo);
    m_searchBar->addSeparator();
    auto *searchButton = new QPushButton(text(MainWindowText::searchButton));
    m_searchBar->addWidget(searchButton);
    m_searchText = new QLineEdit;
    m_searchText->setMinimumWidth(190);
    m_searchBar->addWidget(m_searchText);
    QAction *authority = m_searchBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                text(MainWindowText::authoritySearchButton));
    connect(authority, &QAction::triggered, this, &TForm1::searchInAuthorityFile);
    m_searchBar->addSeparator();
    QAction *enlarge = m_searchBar->addAction(QStringLiteral("+"), this, [this] { zoomCells(1.25); });
    enlarge->setToolTip(text(MainWindowText::enlargeCellsButton));
    QAction *shrink = m_searchBar->addAction(QStringLiteral("−"), this, [this] { zoomCells(0.8); });
    shrink->setToolTip(text(MainWindowText::shrinkCellsButton));

    connect(goToButton, &QPushButton::clicked, this, &TForm1::goToRecord);
    connect(m_goTo->lineEdit(), &QLineEdit::returnPressed, this, &TForm1::goToRecord);
    connect(m_goTo, &QComboBox::activated, this, [this] { goToRecord(); });
    connect(searchButton, &QPushButton::clicked, this, &TForm1::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &TForm1::search);
    addToolBarBreak();
}

void TForm1::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Rekordy"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    struct Button {
        QStringView hint;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {MainWindowText::loginButton, QStyle::SP_DialogYesButton},
        {MainWindowText::logoutButton, QStyle::SP_DialogNoButton},
        {MainWindowText::openRecordButton, QStyle::SP_DialogOpenButton},
        {MainWindowText::deleteRecordButton, QStyle::SP_TrashIcon},
        {MainWindowText::showOpenRecordsButton, QStyle::SP_FileDialogDetailedView},
        {MainWindowText::addRecordButton, QStyle::SP_FileIcon},
        {MainWindowText::modifyLinksButton, QStyle::SP_DirLinkIcon},
        {MainWindowText::multimediaFilesButton, QStyle::SP_DriveCDIcon},
        {MainWindowText::fetchRecordsButton, QStyle::SP_ArrowDown},
        {MainWindowText::barcodeSearchButton, QStyle::SP_FileDialogInfoView},
    };
    m_addRecordPopup = new QMenu(this);
    m_fetchPopup = new QMenu(this);
    m_filesPopup = new QMenu(this);
    connect(m_filesPopup, &QMenu::aboutToShow, this, [this] { fillFilesPopup(m_filesPopup); });
    m_browserPopup = new QMenu(this);
    for (const Button &b : buttons) {
        QAction *action = m_toolBar->addAction(style()->standardIcon(b.icon), b.hint.toString());
        action->setToolTip(b.hint.toString());
        m_toolButtons[b.hint.toString()] = action;
        const QString hint = b.hint.toString();
        // Three buttons open a popup of choices rather than acting themselves.
        QMenu *popup = hint == MainWindowText::addRecordButton       ? m_addRecordPopup
                       : hint == MainWindowText::fetchRecordsButton  ? m_fetchPopup
                       : hint == MainWindowText::multimediaFilesButton ? m_filesPopup
                                                                     : nullptr;
        if (popup) {
            action->setMenu(popup);
            if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);
            continue;
        }
        connect(action, &QAction::triggered, this, [this, hint] {
            if (hint == MainWindowText::loginButton)
                showLogin();
            else if (hint == MainWindowText::logoutButton)
                logout();
            else if (hint == MainWindowText::barcodeSearchButton)
                showBarcodeWindow();
            else if (hint == MainWindowText::openRecordButton)
                openRecordOfGoTo();
            else if (hint == MainWindowText::deleteRecordButton)
                deleteRecordOfGoTo();
            else if (hint == MainWindowText::showOpenRecordsButton)
                m_editWindow->showWindow();
            else if (hint == MainWindowText::modifyLinksButton)
                modifyLinks();
            else
                showUnavailable(hint);
        });
    }
}

QAction *TForm1::unavailable(QMenu *menu, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, caption] { showUnavailable(caption); });
    return action;
}

void TForm1::showUnavailable(const QString &what)
{
    Messages::showInformation(kUnavailable + QString(what).remove(u'&'));
}

void TForm1::buildStaticMenus()
{
    auto add = [this](QStringView caption) {
        QMenu *menu = menuBar()->addMenu(caption.toString());
        m_menus[caption.toString()] = menu;
        return menu;
    };
    add(MainWindowText::catalogueMenu);
    add(MainWindowText::indexMenu);
    add(MainWindowText::viewMenu);
    add(MainWindowText::recordMenu);
    add(MainWindowText::queryMenu);
    add(MainWindowText::reportMenu);
    // "Kon&to" is an item of the menu bar itself: it opens the account window.
    QAction *account = menuBar()->addAction(text(MainWindowText::accountMenu));
    connect(account, &QAction::triggered, this, [this] { handleOrderAction(QStringLiteral("&op=A")); });
    m_items[text(MainWindowText::accountMenu)] = account;

    QMenu *login = add(MainWindowText::loginMenu);
    m_items[text(MainWindowText::logIn)] = login->addAction(text(MainWindowText::logIn), this, [this] { showLogin(); });
    m_items[text(MainWindowText::logOut)] = login->addAction(text(MainWindowText::logOut), this, &TForm1::logout);
    m_items[text(MainWindowText::changePassword)] = login->addAction(text(MainWindowText::changePassword), this, [this] {
        vesk_files *catalogue = m_session.catalogue();
        if (!catalogue || !catalogue->client())
            return;
        PasswordWindow window(this);
        PasswordChange(*catalogue->client(), window).fromMenu();
    });

    add(MainWindowText::operationMenu);

    QMenu *settings = add(MainWindowText::settingsMenu);
    settings->addAction(text(MainWindowText::diacritics), this, [this] {
        TOknoDiakrytyczne::toggleOrStartKeyboard(m_palette, m_paletteSettings, this);
    });
    QMenu *font = settings->addMenu(text(MainWindowText::fontMenu));
    font->addAction(text(MainWindowText::screenFont), this, &TForm1::chooseListFont);
    font->addAction(text(MainWindowText::reportFont), this, &TForm1::chooseReportFont);
    settings->addAction(text(MainWindowText::fileAssociations), this, &TForm1::editFileTypes);
    QMenu *slips = settings->addMenu(text(MainWindowText::reservationSlips));
    m_menus[text(MainWindowText::reservationSlips)] = slips;
    QAction *printSlips = slips->addAction(text(MainWindowText::printSlips));
    printSlips->setCheckable(true);
    connect(printSlips, &QAction::toggled, this, [this](bool on) {
        m_settings.printReservationSlips = on;
        applyState(); // "Drukarka rewersów" is offered only while slips are printed
    });
    m_items[text(MainWindowText::printSlips)] = printSlips;
    m_items[text(MainWindowText::slipPrinter)] =
        slips->addAction(text(MainWindowText::slipPrinter), this, &TForm1::chooseSlipPrinter);
    QMenu *options = settings->addMenu(text(MainWindowText::otherOptions));
    QAction *ask = options->addAction(QStringLiteral("Pytaj przy starcie o poprzedni katalog"));
    ask->setCheckable(true);
    connect(ask, &QAction::toggled, this, [this](bool on) { m_settings.askForLastCatalogue = on; });
    m_items[ask->text()] = ask;
    QAction *fit = options->addAction(QStringLiteral("Dostosuj rozmiary obrazków do ekranu"));
    fit->setCheckable(true);
    connect(fit, &QAction::toggled, this, [this](bool on) { m_settings.fitPicturesToScreen = on; });
    m_items[fit->text()] = fit;

    QMenu *windows = add(MainWindowText::windowMenu);
    windows->addAction(QStringLiteral("Okno edycji rekordów"), this, [this] {
        if (m_editWindow->tabCount() > 0)
            m_editWindow->showWindow();
    });
    windows->addAction(QStringLiteral("Okno pobierania poprzez protokół Z39.50"), this, &TForm1::showZ3950Window);
    windows->addAction(QStringLiteral("Okno importu z pliku MARC21"), this, &TForm1::showImportWindow);

    QMenu *help = add(MainWindowText::helpMenu);
    help->addAction(text(MainWindowText::helpBasics), this, [this] {
        if (!QFileInfo::exists(m_settings.helpFile) || !QDesktopServices::openUrl(QUrl::fromLocalFile(m_settings.helpFile)))
            Messages::showError(QStringLiteral("Brak pliku ") + m_settings.helpFile);
    });
    help->addAction(text(MainWindowText::about), this, [] {
        Messages::showInformation(QStringLiteral("katalog ") + QCoreApplication::applicationVersion() +
                                  QStringLiteral("\r\nKatalogowanie i wyszukiwanie"));
    });
}

QMenu *TForm1::menu(const QString &caption) const
{
    const auto found = m_menus.find(caption);
    return found == m_menus.end() ? nullptr : found->second;
}

void TForm1::buildCatalogueMenu()
{
    QMenu *top = menu(text(MainWindowText::catalogueMenu));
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
        m_paletteSettings = DiacriticsPalette::read(configuration);
        readEditWindowSettings(configuration);
        readPickerSettings(configuration);
        readZ3950Settings(configuration);
        loadFileTypes(configuration);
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

    m_items[QStringLiteral("Pytaj przy starcie o poprzedni katalog")]->setChecked(m_settings.askForLastCatalogue);
    m_items[QStringLiteral("Dostosuj rozmiary obrazków do ekranu")]->setChecked(m_settings.fitPicturesToScreen);
    m_items[text(MainWindowText::printSlips)]->setChecked(m_settings.printReservationSlips);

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
    m_cellHeight = m_settings.listRowHeight;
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
    if (!closeOpenRecords() || !m_session.releaseLogin())
        return;
    m_settings.lastCatalogue = item.sectionName;
    m_history.clear();
    m_goTo->clear();
    closeCatalogue();
    openCatalogue(CatalogueSession::targetOf(item));
}

bool TForm1::openCatalogue(const CatalogueSession::Target &target)
{
    // What showed another catalogue goes before that catalogue does.
    if (m_session.catalogue() || !m_sources.empty())
        closeCatalogue();
    m_baseCaption = target.caption.isEmpty() ? text(MainWindowText::windowCaption) : target.caption;
    const bool opened = m_session.open(target);
    if (opened) {
        vesk_files *catalogue = m_session.catalogue();
        PictureCache::instance().setFetcher(EntryActions::serverPictures(*catalogue->client()));
        EntryActions::plugPictures(m_router, *catalogue->client(), m_settings.workingFolder,
                                   [this] { return m_settings.fitPicturesToScreen; }, this);
        m_settings.raiseListRowHeight();
        m_cellHeight = std::max(m_cellHeight, ProgramSettings::kMinimumListRowHeight);
        createLocalCollection();
    }
    rebuild(false);
    return opened;
}

void TForm1::closeCatalogue()
{
    // The edit window lets go of the connection before it goes.
    if (m_editWindow && m_editWindow->isInitialized())
        m_editWindow->finish();
    m_actCatalogue.reset();
    closeLinksWindow();
    closeZ3950Window();
    m_router.plug(IndexAction::Kind::Picture, {});
    PictureCache::instance().setFetcher({});
    releaseQueryHistory();
    m_filtersFirstRead.clear();
    removeTabs();
    m_sheets = {};
    m_collectionSource.reset();
    m_localStore.reset(); // its file goes with it
    m_session.close();
    rebuild(false);
}

void TForm1::rebuild(bool afterLoginChange)
{
    std::optional<QString> rememberedTab;
    std::optional<QString> rememberedFormat;
    if (afterLoginChange) {
        rememberedTab = m_sheets.activeCaption();
        rememberedFormat = m_viewMenu.currentCaption();
    }
    rebuildViewMenu(rememberedFormat);
    rebuildReportMenu();
    rebuildQueryMenu();
    rebuildOperationMenu();
    if (afterLoginChange)
        prepareEditWindow();
    rebuildRecordMenu();
    rebuildBrowserPopup();
    rebuildPickerPopup();
    rebuildTabs(rememberedTab);
    applyState();
    updateCaption();
}

void TForm1::rebuildViewMenu(const std::optional<QString> &rememberedFormat)
{
    QMenu *view = menu(text(MainWindowText::viewMenu));
    view->clear();
    vesk_files *catalogue = m_session.catalogue();
    m_viewMenu = catalogue ? ViewMenu::build(catalogue->description().formats, rememberedFormat) : ViewMenu{};
    for (int i = 0; i < m_viewMenu.items().size(); ++i) {
        QAction *item = view->addAction(m_viewMenu.items()[i].caption, this, [this, i] { selectFormat(i); });
        item->setCheckable(true);
        item->setChecked(i == m_viewMenu.current());
    }
    if (catalogue && m_viewMenu.currentFormatId())
        catalogue->setSelector(*m_viewMenu.currentFormatId());
}

void TForm1::selectFormat(int item)
{
    m_viewMenu.select(item);
    const QList<QAction *> actions = menu(text(MainWindowText::viewMenu))->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == m_viewMenu.current());
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !m_viewMenu.currentFormatId())
        return;
    // Every index cursor gets the selector, the tabs' own cursors included; the browsers draw anew.
    catalogue->setSelector(*m_viewMenu.currentFormatId());
    for (auto &[tab, source] : m_sources)
        source->cursor().selector = *m_viewMenu.currentFormatId();
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (LMBrowser *browser = page(tab)->browser())
            browser->redraw();
}

void TForm1::rebuildReportMenu()
{
    QMenu *reports = menu(text(MainWindowText::reportMenu));
    reports->clear();
    while (QLayoutItem *item = m_reportsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_reportsLayout->addStretch();
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue) {
        m_reportsPanel->hide();
        return;
    }
    const ReportMenu built = ReportMenu::build(catalogue->description().reports, m_settings.buttonPicturesFolder);
    auto addReport = [this](QMenu *into, const ReportMenu::Report &report) {
        const int index = report.report;
        if (report.hasWindow) {
            into->addAction(report.caption, this, [this, index] { runReport(index, std::nullopt); });
            return;
        }
        QMenu *scopes = into->addMenu(report.caption);
        for (const ReportScope scope : report.scopes)
            scopes->addAction(ReportScopeCaption(scope), this, [this, index, scope] { runReport(index, scope); });
    };
    for (const ReportMenu::Entry &entry : built.entries()) {
        if (!entry.isGroup) {
            for (const ReportMenu::Report &report : entry.reports)
                addReport(reports, report);
            continue;
        }
        QMenu *group = reports->addMenu(entry.caption);
        for (const ReportMenu::Report &report : entry.reports)
            addReport(group, report);
    }
    int position = 0;
    for (const ReportMenu::Button &button : built.buttons()) {
        auto *b = new QToolButton(m_reportsPanel);
        b->setFixedSize(26, 26);
        b->setToolTip(button.hint);
        // A missing icon comes from the report server when the catalogue offers it.
        const QString fileName = QFileInfo(button.picturePath).fileName();
        if (!QFileInfo::exists(button.picturePath) && PictureCache::isPlainFileName(fileName))
            catalogue->fetchIcon(button.picturePath);
        const QImage icon = PictureCache::instance().file(fileName);
        if (!icon.isNull())
            b->setIcon(QPixmap::fromImage(icon));
        const int index = button.report;
        if (button.runsDirectly) {
            connect(b, &QToolButton::clicked, this, [this, index] { runReport(index, std::nullopt); });
        } else {
            // A report without a window of its own pops up its scopes.
            auto *scopes = new QMenu(b);
            for (const ReportScope scope : button.scopes)
                scopes->addAction(ReportScopeCaption(scope), this, [this, index, scope] { runReport(index, scope); });
            connect(b, &QToolButton::clicked, b, [b, scopes] { scopes->popup(b->mapToGlobal(QPoint(b->width(), 0))); });
        }
        m_reportsLayout->insertWidget(position++, b);
    }
    m_reportsPanel->setVisible(!built.buttons().isEmpty());
}

void TForm1::rebuildOperationMenu()
{
    QMenu *operation = menu(text(MainWindowText::operationMenu));
    operation->clear();
    QMenu *administrator = operation->addMenu(text(MainWindowText::administratorProgram));
    // Global operations (TForm1Global.cpp); the scopes in GlobalScope's order.
    const char *const scopes[] = {"Modyfikuj rekordy kolekcji zdalnej", "Modyfikuj rekordy kolekcji lokalnej", "Modyfikuj wskazany rekord"};
    for (int scope = 0; scope < 3; ++scope)
        administrator->addAction(QString::fromUtf8(scopes[scope]), this, [this, scope] { modifyGlobally(scope); });
    QMenu *globalDelete = operation->addMenu(text(MainWindowText::globalDelete));
    globalDelete->addAction(QStringLiteral("Rekordy kolekcji lokalnej"), this, &TForm1::deleteLocalCollectionGlobally);
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return;
    const ProgramMenu programs = ProgramMenu::build(catalogue->description().programs);
    for (const ProgramMenu::Entry &entry : programs.entries()) {
        QMenu *into = entry.isSubmenu ? operation->addMenu(entry.caption) : operation;
        for (const ProgramMenu::Item &item : entry.items) {
            const int program = entry.program;
            const int scope = int(item.scope);
            into->addAction(item.caption, this, [this, program, scope] { runProgram(program, scope); });
        }
    }
}

void TForm1::rebuildRecordMenu()
{
    QMenu *record = menu(text(MainWindowText::recordMenu));
    record->clear();
    QMenu *add = record->addMenu(text(MainWindowText::recordAdd));
    m_menus[QStringLiteral("Rekord/Dodaj")] = add;
    m_addRecordPopup->clear();
    // The kinds a form came for after the login; the edit window makes their new records.
    for (const EditKind &kind : m_editWindow->kinds()) {
        const QString code = kind.code;
        add->addAction(kind.caption, this, [this, code] { m_editWindow->newRecord(code); });
        m_addRecordPopup->addAction(kind.caption, this, [this, code] { m_editWindow->newRecord(code); });
    }
    m_items[QStringLiteral("Rekord/Otwórz")] = record->addAction(text(MainWindowText::recordOpen), this, &TForm1::askAndOpenRecord);
    m_items[QStringLiteral("Rekord/Usuń")] = record->addAction(text(MainWindowText::recordDelete), this, [this] { deleteRecordOfGoTo(); });
    QMenu *fetch = record->addMenu(text(MainWindowText::recordFetch));
    m_menus[QStringLiteral("Rekord/Pobierz")] = fetch;
    m_items[text(MainWindowText::fetchZ3950)] = fetch->addAction(text(MainWindowText::fetchZ3950), this, &TForm1::showZ3950Window);
    m_items[text(MainWindowText::fetchOtherCatalogues)] = unavailable(fetch, text(MainWindowText::fetchOtherCatalogues));
    m_items[text(MainWindowText::fetchMarcFile)] = fetch->addAction(text(MainWindowText::fetchMarcFile), this, &TForm1::showImportWindow);
    m_fetchPopup->clear();
    m_items[QStringLiteral("popup/") + text(MainWindowText::fetchZ3950)] =
        m_fetchPopup->addAction(text(MainWindowText::fetchZ3950), this, &TForm1::showZ3950Window);
    m_items[QStringLiteral("popup/") + text(MainWindowText::fetchOtherCatalogues)] =
        unavailable(m_fetchPopup, text(MainWindowText::fetchOtherCatalogues));
    m_items[QStringLiteral("popup/") + text(MainWindowText::fetchMarcFile)] =
        m_fetchPopup->addAction(text(MainWindowText::fetchMarcFile), this, &TForm1::showImportWindow);
}

void TForm1::rebuildBrowserPopup()
{
    m_browserPopup->clear();
    for (const BrowserCommand command : BrowserPopupCommands(m_session.isLoggedIn())) {
        if (command == BrowserCommand::OpenRecord)
            m_browserPopup->addAction(BrowserCommandCaption(command), this, &TForm1::openRecordOfGoTo);
        else if (command == BrowserCommand::DeleteRecord)
            m_browserPopup->addAction(BrowserCommandCaption(command), this, &TForm1::deleteRecordOfGoTo);
        else
            m_browserPopup->addAction(BrowserCommandCaption(command), this,
                                      [this, command] { goToRecordInLocalCollection(command == BrowserCommand::AddToLocalCollection); });
    }
}

void TForm1::fillFilesPopup(QMenu *popup)
{
    // Built when it opens: it depends on the record in "Idź do" and on what the server says of it.
    popup->clear();
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    const QString typed = m_goTo->currentText().trimmed();
    if (!client || typed.isEmpty())
        return;
    const QString key = catalogue->numbers().indexForm(typed);
    QMenu *add = popup->addMenu(text(MainWindowText::addFile));
    const auto added = FilesPopup::addItems(client->serverParameters(), key, client->serverParameter(QStringLiteral("wersja")),
                                            [client](const QString &k) { return client->BlobStructure(k); });
    for (const FilesPopup::AddItem &item : added)
        fileItem(add, item.caption, item.action == FilesPopup::AddItem::Action::AnyFile ? FileCommand::Add
                                    : item.action == FilesPopup::AddItem::Action::Scan  ? FileCommand::Scan
                                                                                        : FileCommand::Replace, key, item.fileName);
    const QStringList carried = FilesPopup::carriedFiles(key, [client](const QString &k) { return client->BlobList(k); });
    QMenu *remove = popup->addMenu(text(MainWindowText::deleteFile));
    QMenu *fetch = popup->addMenu(text(MainWindowText::fetchFile));
    for (const QString &name : carried) {
        fileItem(remove, name, FileCommand::Delete, key, name);
        fileItem(fetch, name, FileCommand::Show, key, name);
    }
}

void TForm1::rebuildTabs(const std::optional<QString> &rememberedTab)
{
    removeTabs();
    m_tabs->blockSignals(true);
    QMenu *indexMenu = menu(text(MainWindowText::indexMenu));
    indexMenu->clear();
    vesk_files *catalogue = m_session.catalogue();
    m_sheets = catalogue ? TabSheets::build(catalogue->description().indexes, rememberedTab) : TabSheets{};
    for (int tab = 0; tab < m_sheets.count(); ++tab) {
        const my_sheet &sheet = m_sheets.sheet(tab);
        auto *page = new SheetPage;
        m_tabs->addTab(page, sheet.caption);
        if (sheet.kind == my_sheet::Index) {
            m_sources[tab] = std::make_unique<vesk_serwer>(*catalogue, catalogue->description().indexes[sheet.cursor], &m_router,
                                                           m_collectionSource.get());
            // The remote collections' tab shows the current one.
            if (m_sources[tab]->cursor().indexCode == DescriptionLoader::kRemoteCollectionIndex)
                m_sources[tab]->cursor().mode = catalogue->remoteCollectionMode();
        }
        else if (!m_collectionSource)
            page->showText(QStringLiteral("Brak dostępu do folderu roboczego"));
        QAction *item = indexMenu->addAction(sheet.caption, this, [this, tab] { m_tabs->setCurrentIndex(tab); });
        item->setCheckable(true);
    }
    if (m_sheets.active() >= 0)
        m_tabs->setCurrentIndex(m_sheets.active());
    m_tabs->blockSignals(false);
    if (m_sheets.active() >= 0)
        tabShown(m_sheets.active());
}

// --- login ------------------------------------------------------------------------------------------

bool TForm1::showLogin()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return false;
    // Another login replaces the kinds and their forms, and perhaps the user: the open records
    // are closed first (asking about the changed ones).
    if (!closeOpenRecords())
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
    // The query history starts empty at each login.
    releaseQueryHistory();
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
    if (!closeOpenRecords())
        return;
    releaseQueryHistory();
    if (!m_session.releaseLogin())
        return;
    // The local collection belongs to the login: a new, empty one for whoever comes next.
    if (m_localStore) {
        m_localStore->discard();
        if (!m_localStore->create(m_settings.workingFolder))
            Messages::showError(QStringLiteral("Brak dostępu do folderu roboczego"));
    }
    closeZ3950Window();
    if (vesk_files *catalogue = m_session.catalogue())
        catalogue->loadDescription();
    rebuild(true);
}

void TForm1::runProgram(int program, int scope)
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || program < 0 || program >= catalogue->description().programs.size())
        return;
    const vesk_programm chosen = catalogue->description().programs[program];
    const auto programScope = ProgramScope(scope);
    // The local collection is not kept by this version.
    if (programScope == ProgramScope::LocalCollection) {
        showUnavailable(chosen.name);
        return;
    }
    const QString current = m_goTo->currentText().trimmed();
    const ProgramRun::RecordList list = ProgramRun::recordList(
        programScope, current.isEmpty() ? QString() : catalogue->numbers().indexForm(current), {},
        catalogue->remoteCollectionMode());
    if (!list.ok()) {
        Messages::showError(list.error);
        return;
    }
    if (!chosen.parameters.isEmpty()) {
        if (!runProgramWithParameters(chosen, list.text))
            return;
    } else {
        QString answer;
        const bool ran = LongOperation::instance().runAndWait(text(MainWindowText::operationRunning), false, [&] {
            answer = client->RunProgram(chosen.id, QString(), list.text);
        });
        if (!ran)
            return;
        if (!answer.isEmpty()) {
            Messages::showError(answer);
            return;
        }
    }
    if (ProgramRun::rereadsSettings(chosen)) {
        readSettingsAnew();
        return;
    }
    // The records changed: the active tab reads its entries anew, the others when shown again.
    refreshTabs();
}

void TForm1::refreshTabs()
{
    // The active tab reads its entries anew; the others make their browsers again when shown.
    const TabSheets::Refresh refresh = m_sheets.refreshAfterChange();
    for (const int tab : refresh.refreshed)
        if (vesk_serwer *source = sourceOf(tab); source && page(tab)->browser()) {
            source->cursor().dropCurrent();
            page(tab)->browser()->redraw();
        }
    for (const int tab : refresh.dropped)
        page(tab)->dropBrowser();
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

void TForm1::showBarcodeWindow()
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue || !catalogue->client())
        return;
    if (!m_barcodeWindow)
        m_barcodeWindow = new BarcodeWindow(this);
    const BarcodeSearch::Operations operations = BarcodeSearch::Operations::build(catalogue->description().programs);
    m_barcodeWindow->open(catalogue->client()->serverParameter(QStringLiteral("CFG_BAR_KC")), operations.captions(),
                          [this](const QString &barcode, int entry) { return barcodeEntered(barcode, entry); });
}

bool TForm1::barcodeEntered(const QString &barcode, int entry)
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client)
        return false;
    QString copyId;
    const QString error = client->DeletingBarcode(barcode, copyId);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return false;
    }
    // The copy's record: the first entry of the copy index at the id as the catalogue writes it.
    const QString id = BarcodeSearch::copyIdToLookUp(copyId, client->serverParameter(QStringLiteral("CFG_EGZ_ID")),
                                                     catalogue->databaseType());
    const std::unique_ptr<TVeskRecord> found = client->GetFirstEntry(ServerIndex::kCopies, catalogue->selector(), ServerIndex::kCopyById, id);
    const QString key = found ? catalogue->keyFieldOfEntry(*found) : QString();
    if (key.isEmpty()) {
        Messages::showError(QStringLiteral("Nie znaleziono rekordu egzemplarza ") + copyId);
        return false;
    }
    EntryRecord record;
    record.key = key;
    record.displayNumber = catalogue->numbers().displayForm(key);
    recordSelected(record);

    const BarcodeSearch::Operations operations = BarcodeSearch::Operations::build(catalogue->description().programs);
    const int program = operations.programOf(entry);
    if (program < 0) {
        goToRecord();
        return true;
    }
    const vesk_programm chosen = catalogue->description().programs[program];
    const QString call = BarcodeSearch::Operations::callText(chosen, record.displayNumber, barcode);
    QString answer;
    const bool ran = LongOperation::instance().runAndWait(text(MainWindowText::operationRunning), false, [&] {
        answer = client->RunProgram(chosen.id, call, QString());
    });
    if (!ran)
        return false;
    if (!answer.isEmpty()) {
        Messages::showError(answer);
        return false;
    }
    if (chosen.after == QStringLiteral("U"))
        readSettingsAnew();
    return true;
}

void TForm1::removeTabs()
{
    // Quietly: a tab that becomes current while the others go must not make a browser.
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0) {
        QWidget *w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete w; // browsers go before their sources, and both before the catalogue
    }
    m_sources.clear();
}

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
    inputs.z3950Configured = m_z3950Configured;
    QMenu *operation = menu(text(MainWindowText::operationMenu));
    inputs.operationItemCount = int(operation->actions().size());
    inputs.operationFirstItemVisible = !operation->actions().isEmpty() && operation->actions().front()->isVisible();
    inputs.hasFilters = m_session.catalogue() && !m_session.catalogue()->description().filters.isEmpty();
    inputs.tabCount = m_sheets.count();
    inputs.openRecordCount = m_editWindow ? m_editWindow->tabCount() : 0;
    inputs.reservationSlipConfigured = m_settings.reservationSlipMenuVisible();
    inputs.configurationSavingOff = m_settings.savingSwitchedOff;
    inputs.printingSlips = m_settings.printReservationSlips;
    m_state = MainWindowState::decide(inputs);

    const auto &t = m_state.toolBar;
    m_toolBar->setVisible(t.visible);
    apply(m_toolButtons[text(MainWindowText::loginButton)], t.login);
    apply(m_toolButtons[text(MainWindowText::logoutButton)], t.logout);
    apply(m_toolButtons[text(MainWindowText::openRecordButton)], t.openRecord);
    apply(m_toolButtons[text(MainWindowText::deleteRecordButton)], t.deleteRecord);
    apply(m_toolButtons[text(MainWindowText::showOpenRecordsButton)], t.showOpenRecords);
    apply(m_toolButtons[text(MainWindowText::addRecordButton)], t.addRecord);
    apply(m_toolButtons[text(MainWindowText::modifyLinksButton)], t.modifyLinks);
    apply(m_toolButtons[text(MainWindowText::multimediaFilesButton)], t.multimediaFiles);
    apply(m_toolButtons[text(MainWindowText::fetchRecordsButton)], t.fetchRecords);
    apply(m_toolButtons[text(MainWindowText::barcodeSearchButton)], t.barcodeSearch);

    const auto &m = m_state.menus;
    apply(menu(text(MainWindowText::catalogueMenu)), m.catalogue);
    apply(menu(text(MainWindowText::indexMenu)), m.index);
    apply(menu(text(MainWindowText::viewMenu)), m.view);
    apply(menu(text(MainWindowText::recordMenu)), m.record);
    apply(menu(QStringLiteral("Rekord/Dodaj")), m.recordAdd);
    apply(m_items[QStringLiteral("Rekord/Otwórz")], m.recordOpen);
    apply(m_items[QStringLiteral("Rekord/Usuń")], m.recordDelete);
    apply(menu(QStringLiteral("Rekord/Pobierz")), m.recordFetch);
    apply(menu(text(MainWindowText::queryMenu)), m.query);
    apply(m_items[text(MainWindowText::querySetFilter)], m.setFilter);
    apply(menu(text(MainWindowText::reportMenu)), m.report);
    apply(m_items[text(MainWindowText::accountMenu)], m.account);
    apply(menu(text(MainWindowText::loginMenu)), m.login);
    apply(m_items[text(MainWindowText::logIn)], m.logIn);
    apply(m_items[text(MainWindowText::logOut)], m.logOut);
    apply(m_items[text(MainWindowText::changePassword)], m.changePassword);
    apply(menu(text(MainWindowText::operationMenu)), m.operation);
    apply(menu(text(MainWindowText::settingsMenu)), m.settings);
    apply(menu(text(MainWindowText::reservationSlips)), m.reservationSlips);
    apply(m_items[text(MainWindowText::slipPrinter)], m.slipPrinter);
    apply(menu(text(MainWindowText::helpMenu)), m.help);

    if (m_state.closeBarcodeWindow && m_barcodeWindow)
        m_barcodeWindow->close();

    const auto &i = m_state.importSources;
    apply(m_items[text(MainWindowText::fetchZ3950)], i.z3950);
    apply(m_items[text(MainWindowText::fetchOtherCatalogues)], i.otherCatalogues);
    apply(m_items[text(MainWindowText::fetchMarcFile)], i.marcFile);
    apply(m_items[QStringLiteral("popup/") + text(MainWindowText::fetchZ3950)], i.z3950);
    apply(m_items[QStringLiteral("popup/") + text(MainWindowText::fetchOtherCatalogues)], i.otherCatalogues);
    apply(m_items[QStringLiteral("popup/") + text(MainWindowText::fetchMarcFile)], i.marcFile);
}

void TForm1::updateCaption()
{
    QString caption = m_baseCaption;
    if (m_session.isLoggedIn())
        caption = LoginCaption::withLogin(caption, m_session.user(), m_session.profile());
    setWindowTitle(caption);
}

// --- tabs and browsing ------------------------------------------------------------------------------

SheetPage *TForm1::page(int tab) const
{
    return qobject_cast<SheetPage *>(m_tabs->widget(tab));
}

vesk_serwer *TForm1::sourceOf(int tab) const
{
    const auto found = m_sources.find(tab);
    return found == m_sources.end() ? nullptr : found->second.get();
}

LMBrowser *TForm1::activeBrowser() const
{
    const int tab = m_tabs->currentIndex();
    return tab < 0 ? nullptr : page(tab)->browser();
}

void TForm1::tabShown(int tab)
{
    if (tab < 0 || tab >= m_sheets.count())
        return;
    const QList<QAction *> items = menu(text(MainWindowText::indexMenu))->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == tab);
    const TabSheets::Showing showing = m_sheets.show(tab, m_goTo->currentText().trimmed());
    vesk_serwer *source = sourceOf(tab);
    if (!source) {
        // The local collection's tab.
        if (!m_collectionSource)
            return;
        // At the record of "Idź do" when the collection holds it.
        const std::optional<QString> at = m_collectionSource->searchRecord(m_goTo->currentText());
        if (!page(tab)->browser())
            page(tab)->createBrowser(*m_collectionSource, at, m_cellHeight, m_listFont)->setPopupMenu(m_browserPopup);
        else if (at)
            page(tab)->browser()->go_to(*at);
        return;
    }
    if (!showing.createBrowser) {
        goToRecord();
        return;
    }
    std::optional<QString> start;
    if (showing.start == TabSheets::Start::AtStartKey)
        start = showing.key;
    else if (showing.start == TabSheets::Start::AtRecord)
        start = source->searchRecord(showing.key);
    page(tab)->createBrowser(*source, start, m_cellHeight, m_listFont)->setPopupMenu(m_browserPopup);
}

void TForm1::goToRecord()
{
    const QString typed = m_goTo->currentText().trimmed();
    const int tab = m_tabs->currentIndex();
    vesk_serwer *source = sourceOf(tab);
    LMBrowser *browser = activeBrowser();
    if (typed.isEmpty() || !browser)
        return;
    if (!source) {
        // The local collection: the record when the collection holds it.
        if (const std::optional<QString> key = m_collectionSource ? m_collectionSource->searchRecord(typed) : std::nullopt) {
            browser->go_to(*key);
            browser->select_key(key);
        }
        return;
    }
    // The selected entry may already belong to the record.
    if (browser->selectedKey()) {
        const RecordNumbers &numbers = m_session.catalogue()->numbers();
        const std::optional<EntryRecord> record = source->recordOf(*browser->selectedKey());
        if (record && record->number > 0 && record->number == numbers.keyToNumber(numbers.indexForm(typed))) {
            browser->select_key(browser->selectedKey());
            return;
        }
    }
    if (const std::optional<QString> key = source->searchRecord(typed)) {
        browser->go_to(*key);
        browser->select_key(key);
    }
}

void TForm1::search()
{
    vesk_serwer *source = sourceOf(m_tabs->currentIndex());
    LMBrowser *browser = activeBrowser();
    if (!source || !browser)
        return;
    if (const std::optional<QString> key = source->searchText(m_searchText->text())) {
        browser->go_to(*key);
        browser->select_key(key);
    }
}

void TForm1::recordSelected(const EntryRecord &record)
{
    if (record.displayNumber.isEmpty())
        return;
    m_history.visit(record.displayNumber);
    m_goTo->blockSignals(true);
    m_goTo->clear();
    m_goTo->addItems(m_history.keys());
    m_goTo->setCurrentIndex(0);
    m_goTo->blockSignals(false);
}

void TForm1::showRecordInIndex(const QString &indexName, const QString &recordNumber)
{
    vesk_files *catalogue = m_session.catalogue();
    if (!catalogue)
        return;
    // With numbering that tells records apart by restriction, the index whose restriction is the
    // name (the last such); else, and always in numbering mode 0, the tab of that caption.
    int wanted = -1;
    const QString name = indexName.trimmed();
    if (catalogue->databaseType() != DatabaseType::Vesk1)
        for (int tab = 0; tab < m_sheets.count(); ++tab)
            if (m_sheets.sheet(tab).kind == my_sheet::Index
                && catalogue->description().indexes[m_sheets.sheet(tab).cursor].restriction == name)
                wanted = tab;
    if (wanted < 0)
        for (int tab = 0; tab < m_sheets.count(); ++tab)
            if (m_sheets.sheet(tab).caption.compare(name, Qt::CaseInsensitive) == 0)
                wanted = tab;
    if (wanted < 0)
        return;
    m_goTo->setEditText(recordNumber.trimmed());
    if (m_tabs->currentIndex() == wanted)
        goToRecord();
    else
        m_tabs->setCurrentIndex(wanted);
}

void TForm1::zoomCells(double factor)
{
    const int height = int(std::lround(m_cellHeight * factor));
    LMBrowser *browser = activeBrowser();
    if (!browser || !browser->set_cell_height(height))
        return;
    m_cellHeight = height;
    m_settings.listRowHeight = height;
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
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (LMBrowser *browser = page(tab)->browser())
            browser->setFont(font);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Page Up, Page Down, Up and Down anywhere in the window move the active tab's browser, and so
    // does the wheel; an open list (the "Idź do" history) keeps its own keys.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    LMBrowser *browser = activeBrowser();
    if (!browser || browser->isAncestorOf(widget) || widget == browser)
        return false; // the browser handles its own
    if (event->type() == QEvent::Wheel) {
        browser->wheelBy(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_PageUp: browser->page_up(); return true;
    case Qt::Key_PageDown: browser->page_down(); return true;
    case Qt::Key_Up: browser->line_up(); return true;
    case Qt::Key_Down: browser->line_down(); return true;
    default: return false;
    }
}

// --- exit -------------------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_endNow) {
        event->accept();
        return;
    }
    if (m_importWindow && m_importWindow->isImporting()) {
        Messages::showError(QStringLiteral("Trwa import rekordów. Najpierw należy go zakończyć albo przerwać."));
        event->ignore();
        return;
    }
    if (!closeOpenRecords() || !m_session.releaseLogin()) {
        event->ignore();
        return;
    }
    if (m_importWindow)
        m_importOptions = m_importWindow->options();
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
                              writeEditWindowSettings(configuration);
                              writePickerSettings(configuration);
                              writeZ3950Settings(configuration);
                          })
        == SaveOutcome::Failed)
        Messages::showError(kConfigurationSaveError);
}

namespace {
const QString kEditWindowSection = QStringLiteral("OKNOED");
const QString kFoldersSection = QStringLiteral("ŚCIEŻKI_PLIKÓW");
} // namespace

void TForm1::readEditWindowSettings(const TMultiIniFile &configuration)
{
    WindowGeometry geometry;
    geometry.height = configuration.readInteger(kEditWindowSection, QStringLiteral("wysokosc"), 560);
    geometry.width = configuration.readInteger(kEditWindowSection, QStringLiteral("szerokosc"), 780);
    if (configuration.valueExists(kEditWindowSection, QStringLiteral("gora")))
        geometry.top = configuration.readInteger(kEditWindowSection, QStringLiteral("gora"), 0);
    if (configuration.valueExists(kEditWindowSection, QStringLiteral("lewo")))
        geometry.left = configuration.readInteger(kEditWindowSection, QStringLiteral("lewo"), 0);
    geometry.maximised = configuration.readBool(kEditWindowSection, QStringLiteral("stan"), false);
    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const WindowGeometry::Position at = geometry.placeOn(desktop.width(), desktop.height());
    m_editWindow->rememberedGeometry = QRect(at.left, at.top, std::max(geometry.width, 600), std::max(geometry.height, 400));
    m_editWindow->rememberedMaximised = geometry.maximised;
    m_editWindow->setScale(m_settings.editScale > 0 ? m_settings.editScale : 1.0);
    RememberedFolders::Entries folders;
    for (const TIniEntry &entry : configuration.readSectionValues(kFoldersSection))
        folders.emplace_back(entry.key, entry.value);
    m_editWindow->folders().setEntries(std::move(folders));
    m_importOptions = ImportOptions::read(configuration);
    // The criteria window's items as they were left.
    for (const TIniEntry &entry : configuration.readSectionValues(QStringLiteral("KRYTERIA")))
        m_criteriaStates.insert(entry.key, entry.value);
}

void TForm1::writeEditWindowSettings(TMultiIniFile &configuration) const
{
    const QRect geometry = m_editWindow->isVisible() ? m_editWindow->normalGeometry() : m_editWindow->rememberedGeometry;
    if (geometry.isValid()) {
        configuration.writeInteger(kEditWindowSection, QStringLiteral("wysokosc"), geometry.height());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("szerokosc"), geometry.width());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("gora"), geometry.top());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("lewo"), geometry.left());
    }
    configuration.writeBool(kEditWindowSection, QStringLiteral("stan"),
                            m_editWindow->isVisible() ? m_editWindow->isMaximized() : m_editWindow->rememberedMaximised);
    configuration.eraseSection(kFoldersSection);
    for (const auto &[extension, folder] : m_editWindow->folders().entries())
        configuration.writeString(kFoldersSection, extension, folder);
    for (auto it = m_criteriaStates.cbegin(); it != m_criteriaStates.cend(); ++it)
        configuration.writeString(QStringLiteral("KRYTERIA"), it.key(), it.value());
    m_importOptions.write(configuration);
}

// --- the edit window ------------------------------------------------------------------------------

QString TForm1::kindOfNumber(const QString &number) const
{
    const vesk_files *catalogue = const_cast<CatalogueSession &>(m_session).catalogue();
    return RecordKindOfKey(number, catalogue ? catalogue->databaseType() : DatabaseType::Vesk3);
}

void TForm1::prepareEditWindow()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !m_session.isLoggedIn() || !m_session.editingEnabled()) {
        if (m_editWindow->isInitialized() && m_editWindow->finish())
            m_actCatalogue.reset();
        return;
    }
    TOknoEdycji::Login login;
    login.client = client;
    login.workingFolder = m_settings.workingFolder;
    login.generation = catalogue->databaseType() == DatabaseType::Vesk1   ? 1
                       : catalogue->databaseType() == DatabaseType::Vesk2 ? 2
                                                                          : 3;
    for (const RecordKind &kind : RecordKindsOf(client->serverParameter(QStringLiteral("formularze")),
                                                client->serverParameter(QStringLiteral("rekordy"))))
        login.kinds.emplace_back(kind.kind, kind.caption);
    login.version = client->serverParameter(QStringLiteral("wersja"));
    login.base = client->serverParameter(QStringLiteral("base"));
    if (const vesk_programm *link = catalogue->programByCallName(QStringLiteral("WIAZANIE"))) {
        login.linkProgramId = link->id;
        login.linkProgramCallName = link->callName;
    }
    login.displayForm = [this](const QString &key) {
        vesk_files *open = m_session.catalogue();
        return open ? open->numbers().displayForm(key) : key;
    };
    login.indexForm = [this](const QString &key) {
        vesk_files *open = m_session.catalogue();
        return open ? open->numbers().indexForm(key) : key;
    };
    m_actCatalogue = std::make_unique<ClientActCatalogue>(*catalogue);
    login.catalogue = m_actCatalogue.get();
    m_editWindow->initialize(login, [this](const QString &oldName, const QString &newNumber) {
        recordChanged(oldName, newNumber);
    });
    installFormServices();
}

void TForm1::openRecordOfGoTo()
{
    const QString typed = m_goTo->currentText().trimmed();
    if (typed.isEmpty()) {
        Messages::showError(QStringLiteral("Brak wyróżnionego rekordu"));
        return;
    }
    m_editWindow->openRecord(kindOfNumber(typed), typed);
}

void TForm1::askAndOpenRecord()
{
    // The number of "Idź do", or one asked for when the field is empty.
    if (m_goTo->currentText().trimmed().isEmpty()) {
        bool given = false;
        const QString number = QInputDialog::getText(this, text(MainWindowText::recordOpen), QStringLiteral("Numer rekordu:"),
                                                     QLineEdit::Normal, QString(), &given);
        if (!given || number.trimmed().isEmpty())
            return;
        m_goTo->setEditText(number.trimmed());
    }
    openRecordOfGoTo();
}

void TForm1::deleteRecordOfGoTo()
{
    const QString typed = m_goTo->currentText().trimmed();
    if (typed.isEmpty()) {
        Messages::showError(QStringLiteral("Brak wyróżnionego rekordu"));
        return;
    }
    m_editWindow->deleteRecordByNumber(typed);
}

void TForm1::recordChanged(const QString &oldName, const QString &newNumber)
{
    if (m_pendingImport && oldName == m_pendingImport->name)
        m_pendingImport->saved = true;
    if (m_z3950Window && !oldName.isEmpty())
        m_z3950Window->recordSaved(oldName, newNumber);
    // The tabs read their entries anew; a saved record is shown where the active tab has it.
    refreshTabs();
    if (newNumber.isEmpty())
        return;
    vesk_files *catalogue = m_session.catalogue();
    const QString shown = catalogue ? catalogue->numbers().displayForm(newNumber) : newNumber;
    m_goTo->setEditText(shown.trimmed().isEmpty() ? newNumber.trimmed() : shown.trimmed());
    goToRecord();
    refreshLinks(m_goTo->currentText());
}

bool TForm1::closeOpenRecords()
{
    return m_editWindow->tabCount() == 0 || m_editWindow->closeAll();
}

bool TForm1::runProgramWithParameters(const vesk_programm &program, const QString &recordList)
{
    TVeskClient *client = m_session.catalogue()->client();
    QString values;
    if (client->serverParameter(QStringLiteral("wersja")) >= QLatin1String("2008.01.23")) {
        values = client->DefaultParams(program.id);
        if (!values.isEmpty() && !values.contains(u'|')) {
            Messages::showError(values);
            return false;
        }
    }
    QString escapedList = recordList;
    escapedList.replace(u'|', QString(QChar(27)) + u'1');
    values += QStringLiteral("#.1|") + escapedList + u'|';

    for (;;) {
        const QString confirmed = askInParameterWindow(program.name, program.parameters, program.action, program.name,
                                                       QStringLiteral("Wykonaj"), values, false);
        if (confirmed.isEmpty())
            return false;
        QString answer;
        const bool ran = LongOperation::instance().runAndWait(text(MainWindowText::operationRunning), false, [&] {
            answer = client->RunProgram(program.id, confirmed, recordList);
        });
        if (!ran)
            return false;
        if (answer.isEmpty())
            return true;
        // The window comes back with the values given, so that they can be put right.
        Messages::showError(answer);
        values = confirmed;
    }
}
