// The main window's start-up and its configuration: the configuration file read (the window's own
// settings, then each area's sections), the window placed and the program's folders made, the
// once-a-day update check, the first catalogue opened, and everything written back at the end.
#include "app/katalog/TForm1.h"

#include "app/katalog/ListFontStyle.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/EditingController.h"
#include "browse/OutsidePrograms.h"
#include "browse/gui/EntryActions.h"
#include "browse/gui/PictureCache.h"
#include "net/ConnectionLog.h"
#include "net/LMSocket.h"
#include "records/gui/TOknoEdycji.h"
#include "session/HttpVersionFetcher.h"
#include "session/ProgramPaths.h"
#include "session/SessionLogin.h"
#include "session/StartupChoice.h"
#include "session/TMultiIniFile.h"
#include "session/UpdateCheck.h"
#include "session/UserSettings.h"
#include "session/messages/Messages.h"

#include <QMenu>
#include <QStandardPaths>
#include <QScreen>

void TForm1::startUp(const QStringList &arguments)
{
    m_commandLine = CommandLine::parse(arguments);
    m_configurationFile = ProgramPaths::configurationFileName(m_programPath, m_commandLine.configurationFile);
    readConfiguration();
    applySettings();
    buildCatalogueMenu();
    if (updaterStarted()) {
        m_endNow = true; // the updater takes the program's place: nothing is opened or saved
        return;
    }
    EntryActions::plugOutsidePrograms(m_router, m_settings.workingFolder);
    m_pendingLogin = m_commandLine.login;
    openFirstCatalogue();
}

void TForm1::readConfiguration()
{
    const TMultiIniFile configuration(m_configurationFile);
    for (const QString &problem : configuration.problems())
        Messages::showError(problem);
    m_settings = ProgramSettings::read(configuration, m_programFolder);
    m_catalogueMenu = CatalogueMenu::build(configuration);
    tellAreas(&AreaController::readSettings, configuration);
}

void TForm1::applySettings()
{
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
    // Until now every "@" action of an entry was refused: only the listed programs start.
    OutsidePrograms::setConfigured(OutsidePrograms(m_settings.outsidePrograms));
    ConnectionLog::setDirectory(m_settings.workingFolder);
    ConnectionLog::setEnabled(m_settings.logConnection);
    PictureCache::instance().setFolder(m_settings.buttonPicturesFolder);
    // Fetched covers are kept for later runs (a folder of this run only, when it cannot be made).
    PictureCache::instance().setCacheFolder(
        ProgramPaths::keptPrivateFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/obrazki")));
    applyListFont(m_listFont, m_settings.listFontName, m_settings.listFontSize, m_settings.listFontStyle);
}

bool TForm1::updaterStarted()
{
    if (!m_settings.checkForUpdate || m_settings.updateServiceAddress.isEmpty())
        return false;
    UserSettings user;
    HttpVersionFetcher fetcher;
    QProcessStarter starter;
    UpdateCheck check(user, fetcher, starter, [](const QString &question, const QString &) {
        return Messages::question(question) == Messages::kYes;
    });
    return check.CheckForUpdate(m_programPath, {m_settings.updateServiceAddress, m_settings.updateAuthorisationKey})
           == UpdateCheck::Outcome::UpdaterStarted;
}

void TForm1::openFirstCatalogue()
{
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

void TForm1::buildCatalogueMenu()
{
    QMenu *top = menu(MainWindowAction::CatalogueMenu);
    m_actions->dropAddedItems(MainWindowAction::CatalogueMenu);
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
    m_actions->putFixedItemsLast(MainWindowAction::CatalogueMenu);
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
    // The form scale is kept among the program's own settings.
    m_settings.editScale = m_editing->editWindow().scale();
    const SaveOutcome saved = SaveConfiguration(m_configurationFile, m_settings, [this](TMultiIniFile &configuration) {
        tellAreas(&AreaController::writeSettings, configuration);
    });
    if (saved == SaveOutcome::Failed)
        Messages::showError(kConfigurationSaveError);
}
