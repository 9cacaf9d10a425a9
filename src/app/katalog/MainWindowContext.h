#pragma once

// What the main window offers each of its areas, and what each area offers the window. An area
// (queries, the local collection, editing, record picking, import, reports, operations,
// circulation) is a controller in controllers/: it owns its windows, its state and its section
// of the configuration, connects to the window's controls by id, and reaches the window only
// through MainWindowContext. The window keeps a list of them and tells each what happens to the
// catalogue, the login, the settings and the window.
#include <QString>

class CatalogueDesk;
class CatalogueSession;
class FileDialogs;
class IndexActionRouter;
class MainWindowActions;
class MainWindowState;
class QFont;
class QWidget;
class TMultiIniFile;
struct MainWindowInputs;
struct ProgramSettings;

class MainWindowContext
{
public:
    // The open catalogue (none while no catalogue is open) and who is logged in to it.
    virtual CatalogueSession &session() = 0;
    virtual ProgramSettings &programSettings() = 0;
    virtual QString configurationFile() const = 0;
    // The parent of the areas' windows.
    virtual QWidget *dialogParent() = 0;
    // The window's fixed controls, and the router of the index entries' actions.
    virtual MainWindowActions &windowActions() = 0;
    virtual IndexActionRouter &router() = 0;
    // The open catalogue's tabs and "Idź do" field; none while no catalogue is open.
    virtual CatalogueDesk *desk() const = 0;
    // The record of "Idź do" (trimmed; empty without a catalogue).
    QString currentRecord() const;
    // Puts a record into "Idź do" and shows it on the active tab.
    void showRecord(const QString &record);
    // The tabs read their entries anew.
    void refreshIndexes();
    // A record was saved, deleted or changed (`newNumber` empty: it is gone): the tabs read their
    // entries anew and show the saved record, and every area hears of it.
    virtual void recordChanged(const QString &oldName, const QString &newNumber) = 0;
    // The records open for editing changed: the controls follow, and every area hears of it.
    virtual void openRecordsChanged() = 0;
    // After a program that changes the server's settings: parameters, description, menus, tabs.
    virtual void readSettingsAnew() = 0;
    // The controls are shown and enabled anew (after something they depend on changed).
    virtual void updateState() = 0;
    // The menu bar and the tool bars take commands, or wait (while an import has the connection).
    virtual void setControlsEnabled(bool enabled) = 0;
    // The list font of the tabs and the list windows.
    virtual const QFont &listFont() const = 0;
    // The file dialogs, which tests may answer.
    virtual FileDialogs &files() = 0;

protected:
    ~MainWindowContext() = default;
};

// One area of the main window. Every hook has nothing to do by default.
class AreaController
{
public:
    virtual ~AreaController() = default;

    // The area's sections of the configuration, read at start-up and written at the end.
    virtual void readSettings(const TMultiIniFile &) {}
    virtual void writeSettings(TMultiIniFile &) {}

    // A catalogue was opened (before its tabs and menus are built); one is closing (its tabs are
    // gone already, its connection still open).
    virtual void catalogueOpened() {}
    virtual void catalogueClosing() {}
    // Someone logged in; the user is about to log out (still logged in); the user logged out.
    virtual void loggedIn() {}
    virtual void loggingOut() {}
    virtual void loggedOut() {}
    // The catalogue or the login changed: what the area shows is built anew from the catalogue's
    // description (also when no catalogue is open).
    virtual void rebuild(bool /*afterLoginChange*/) {}
    // A record was saved, deleted or changed; the tabs show it already.
    virtual void recordChanged(const QString & /*oldName*/, const QString & /*newNumber*/) {}
    // A record was opened for editing or closed.
    virtual void openRecordsChanged() {}

    // What the state rules need of the area, and what they decided.
    virtual void stateInputs(MainWindowInputs &) const {}
    virtual void stateDecided(const MainWindowState &) {}

    // Whether the window may close now; an area that says no has told the user why.
    virtual bool mayClose() { return true; }
};
