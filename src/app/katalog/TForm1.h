#pragma once

// The main window, "Katalogowanie i wyszukiwanie": a shell that composes the window's areas. It
// owns the catalogue session, the menu bar and the tool bar with their controls by id
// (MainWindowActions), the desk of the open catalogue (CatalogueDesk) and one controller per area
// (controllers/: queries, the local collection, editing, record picking, import, reports,
// operations, circulation), which it tells in turn when the catalogue, the login, the settings or
// the window change. Itself it starts the program up (TForm1StartUp.cpp), opens and closes
// catalogues, logs in and out, and shows what the state rules (rules/) decide.
#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/rules/InterfaceMode.h"
#include "app/katalog/rules/MainWindowState.h"
#include "browse/IndexActionRouter.h"
#include "session/CatalogueMenu.h"
#include "session/CatalogueSession.h"
#include "session/CommandLine.h"
#include "session/ProgramSettings.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class EditingController;
class LocalCollectionController;
class MainWindowActions;
class ParameterForms;
class QHBoxLayout;
class QMenu;
class QToolBar;

class TForm1 : public QMainWindow, private MainWindowContext
{
    Q_OBJECT
public:
    // `programPath` is the program file's path (its folder is the program folder).
    explicit TForm1(QString programPath, QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up: configuration, command line, the catalogue to open, the login asked for.
    void startUp(const QStringList &arguments);
    // The updater was started at start-up: the program ends without opening anything.
    bool endsNow() const { return m_endNow; }

    // Opening a catalogue of the "Katalog" menu.
    void openCatalogueItem(const KatalogItem &item);
    // The login window (or the command line's credentials, once); true when someone logged in.
    bool showLogin();
    // "Wylogowanie" and "Wyloguj".
    void logout();
    // The list font of every tab ("Ustawienia" → "Czcionka" → "Ekran").
    void setListFont(const QFont &font);
    // Who answers the file dialogs instead of the user (tests).
    void setFileChooser(FileDialogs::Chooser chooser) { m_files->setChooser(std::move(chooser)); }

    CatalogueSession &session() override { return m_session; }
    const ProgramSettings &settings() const { return m_settings; }
    InterfaceMode mode() const;
    const MainWindowState &state() const { return m_state; }
    MainWindowActions &windowActions() override { return *m_actions; }
    QMenu *menu(MainWindowAction id) const;
    // The desk of the open catalogue; none while no catalogue is open.
    CatalogueDesk *desk() const override { return m_desk.get(); }
    // The area of the window of that type.
    template <class Area>
    Area &area() const
    {
        for (const std::unique_ptr<AreaController> &each : m_areas)
            if (auto *found = dynamic_cast<Area *>(each.get()))
                return *found;
        qFatal("The main window has no such area");
    }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // --- what the areas get ----------------------------------------------------------------------
    MainWindowContext &context() { return *this; }
    ProgramSettings &programSettings() override { return m_settings; }
    QString configurationFile() const override { return m_configurationFile; }
    QWidget *dialogParent() override { return this; }
    IndexActionRouter &router() override { return m_router; }
    void recordChanged(const QString &oldName, const QString &newNumber) override;
    void openRecordsChanged() override;
    void readSettingsAnew() override;
    void updateState() override { applyState(); }
    void setControlsEnabled(bool enabled) override;
    const QFont &listFont() const override { return m_listFont; }
    FileDialogs &files() override { return *m_files; }

    // Each area in turn, in the order of the list.
    template <typename Hook, typename... Arguments>
    void tellAreas(Hook hook, Arguments &&...arguments)
    {
        for (const std::unique_ptr<AreaController> &area : m_areas)
            ((*area).*hook)(arguments...);
    }

    // --- the window (TForm1.cpp) -----------------------------------------------------------------
    void makeAreas();
    void connectControls();
    bool openCatalogue(const CatalogueSession::Target &target);
    void closeCatalogue();
    void openDesk(vesk_files &catalogue);
    void closeDesk();
    // After opening a catalogue, after a login and after a logout.
    void rebuild(bool afterLoginChange);
    void rebuildBrowserPopup();
    void applyState();
    void updateCaption();

    // --- start-up and the configuration (TForm1StartUp.cpp) --------------------------------------
    void readConfiguration();
    // Where the window was left, the options and fonts it keeps, and the program's folders.
    void applySettings();
    // A newer version installed now, once a day, when an update service is configured; true when
    // its updater takes the program's place.
    bool updaterStarted();
    // The catalogue of the command line, of a single-sign-on program, or the one opened last.
    void openFirstCatalogue();
    void buildCatalogueMenu();
    void saveConfiguration();

    QString m_programPath;
    QString m_programFolder;
    QString m_configurationFile;
    ProgramSettings m_settings;
    CatalogueMenu m_catalogueMenu;
    CommandLine m_commandLine;
    std::optional<LoginCredentials> m_pendingLogin;
    CatalogueSession m_session;
    QString m_baseCaption;
    bool m_endNow = false;

    IndexActionRouter m_router;
    MainWindowState m_state;
    QFont m_listFont;
    QToolBar *m_toolBar = nullptr;
    // The reports panel, then the desk of the open catalogue.
    QHBoxLayout *m_centre = nullptr;
    std::unique_ptr<MainWindowActions> m_actions;
    std::unique_ptr<FileDialogs> m_files;
    std::unique_ptr<ParameterForms> m_parameters;
    // The areas, in the order they hear of changes, and those the window itself turns to: the
    // browser popup's commands, the desk's headings.
    std::vector<std::unique_ptr<AreaController>> m_areas;
    EditingController *m_editing = nullptr;
    LocalCollectionController *m_local = nullptr;
    HeadingLookUp *m_headings = nullptr;
    std::unique_ptr<CatalogueDesk> m_desk;
};
