#pragma once

#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"
#include "browse/IndexActionRouter.h"
#include "browse/authority/AuthorityLookup.h"
#include "browse/pickergui/TSmallBrowser.h"
#include "reports/kinds/ReportKinds.h"
#include "import/run/ImportOptions.h"
#include "browse/query/QueryHistory.h"
#include "browse/query/QueryTexts.h"
#include "import/palette/DiacriticsPalette.h"
#include "session/CatalogueMenu.h"
#include "session/CatalogueSession.h"
#include "session/CommandLine.h"
#include "session/ProgramSettings.h"
#include "app/katalog/rules/InterfaceMode.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/ReportMenu.h"

#include <QHash>
#include <QPointer>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class BarcodeWindow;
class EditingController;
class ImportController;
class ParameterForms;
class FormServicePickers;
class LocalCollectionController;
class QHBoxLayout;
class MainWindowActions;
class LMBrowser;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class SheetPage;
class my_editor;
class TOknoDiakrytyczne;
class TOknoEdycji;
class TOknoImportu;
class TOknoKHW;
class TVeskClient;
class TSchematPowiazan;
struct LinksServices;
struct vesk_order;
namespace ConnectionGate {
class Hold;
}
class LMcollection;
class coll_serwer;
struct EntryRecord;
class ClientActCatalogue;
class TMultiIniFile;
class TOknoZ3950;
struct Z3950WindowSettings;
struct vesk_programm;
struct vesk_criterium;
class vesk_serwer;

// The main window, "Katalogowanie i wyszukiwanie": the user's desk for one open catalogue. One tab
// per index of the catalogue (each a browser over the catalogue's index source) and the local
// collection's tab, the search bar, the tool bar, the reports panel, and menus rebuilt from the
// catalogue's description whenever the catalogue or the login changes. What is shown in which
// mode, and what the menus hold, the main window's rules (app/katalog/rules) decide; this window
// shows it and starts the operations.
class TForm1 : public QMainWindow, private MainWindowContext, private HeadingLookUp, private RecordPicking
{
    Q_OBJECT
public:
    // `programPath` is the program file's path (its folder is the program folder).
    explicit TForm1(QString programPath, QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up: configuration, command line, the catalogue to open, the login asked for.
    void startUp(const QStringList &arguments);

    // Opening a catalogue of the "Katalog" menu.
    void openCatalogueItem(const KatalogItem &item);
    // The login window (or the command line's credentials, once); true when someone logged in.
    bool showLogin();
    // "Wylogowanie" and "Wyloguj".
    void logout();
    // A heading from an authority file of the catalogue (by id or name) or, when it defines no
    // such file, from the heading list of that authority letter; none when nothing was chosen.
    std::optional<QString> lookUpHeading(const QString &authorityFile, const QString &text, HeadingResult mode) override;
    // The record picker: made once, set up anew by each call.
    TSmallBrowser &recordPicker() override;
    // "CV": a record picked in another catalogue, in its export format; none when the catalogue
    // could not be reached, empty when nothing was picked.
    std::optional<QString> recordFromOtherCatalogue(const QString &address, int port, const QString &indexName,
                                                    const QString &startText);
    // The links window, once it has been opened.
    TSchematPowiazan *linksWindow() const { return m_linksWindow; }
    // Who answers the file dialogs instead of the user (tests).
    void setFileChooser(FileDialogs::Chooser chooser) { m_files->setChooser(std::move(chooser)); }
    // The area of the window of that type.
    template <class Area>
    Area &area() const
    {
        for (const std::unique_ptr<AreaController> &each : m_areas)
            if (auto *found = dynamic_cast<Area *>(each.get()))
                return *found;
        qFatal("The main window has no such area");
    }

    CatalogueSession &session() override { return m_session; }
    InterfaceMode mode() const;
    const MainWindowState &state() const { return m_state; }
    // The desk of the open catalogue; none while no catalogue is open.
    CatalogueDesk *desk() const override { return m_desk.get(); }
    const ProgramSettings &settings() const { return m_settings; }
    QString configurationFile() const override { return m_configurationFile; }
    QMenu *menu(MainWindowAction id) const;
    MainWindowActions &windowActions() override { return *m_actions; }
    // The updater was started at start-up: the program ends without opening anything.
    bool endsNow() const { return m_endNow; }
    // Where the login window offers its user name and gets its credentials from.
    void setPendingCredentials(std::optional<LoginCredentials> credentials) { m_pendingLogin = std::move(credentials); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // --- what the areas get ----------------------------------------------------------------------
    MainWindowContext &context() { return *this; }
    ProgramSettings &programSettings() override { return m_settings; }
    QWidget *dialogParent() override { return this; }
    IndexActionRouter &router() override { return m_router; }
    void recordChanged(const QString &oldName, const QString &newNumber) override;
    void readSettingsAnew() override;
    void updateState() override { applyState(); }
    void openRecordsChanged() override;
    void setControlsEnabled(bool enabled) override;
    const QFont &listFont() const override { return m_listFont; }
    FileDialogs &files() override { return *m_files; }

    template <class Area>
    Area *addArea(std::unique_ptr<Area> area)
    {
        Area *added = area.get();
        m_areas.push_back(std::move(area));
        return added;
    }

    // --- building the window ---------------------------------------------------------------------
    void connectControls();
    void buildCatalogueMenu();
    // The authority windows over a catalogue (the current one when none is given).
    std::optional<QString> showSimpleSearch(const QString &letter, const QString &text, vesk_files *catalogue = nullptr);
    std::optional<QString> showAuthorityFile(const vesk_KHW &file, HeadingResult mode, const QString &text,
                                             vesk_files *catalogue = nullptr);
    // "Wyszukaj w kartotece wzorcowej" for an index: its authority file, else the simple search
    // with its authority letter; none when there is neither or the window was cancelled.
    std::optional<QString> headingForCursor(vesk_files &catalogue, const vesk_order &cursor, const QString &text) override;

    // Its users of the record picker.
    void setUpPicker(TSmallBrowser &picker);
    void rebuildPickerPopup();
    void openRecordThroughPicker() override;
    void showQueryInPicker(vesk_files &catalogue, const QString &query);
    QWidget *openStructureForPicker(const TSmallBrowser::StructureRequest &request);

    // The links windows: "Schemat powiązań" for a record and link kind, its services, the entries'
    // actions that open it, and its refresh after a save.
    LinksServices linksServices();
    void showLinks(const QString &record, const QString &linkKind);
    void plugLinksActions();
    void modifyLinks();
    void refreshLinks(const QString &record) override;
    void closeLinksWindow();
    void readPickerSettings(const TMultiIniFile &configuration);
    void writePickerSettings(TMultiIniFile &configuration);

    // --- catalogue and login ---------------------------------------------------------------------
    bool openCatalogue(const CatalogueSession::Target &target);
    void closeCatalogue();
    // After opening a catalogue, after a login and after a logout.
    void rebuild(bool afterLoginChange);
    void openDesk(vesk_files &catalogue);
    void closeDesk();
    // The record of "Idź do" (empty without a catalogue); put into it and shown on the active tab.
    QString currentRecord() const;
    void showRecord(const QString &record);
    void refreshTabs();
    void rebuildBrowserPopup();
    void applyState();
    void updateCaption();
    void afterLogin();
    void afterFailedLogin();

    // --- the edit window ---------------------------------------------------------------------------
    QString kindOfNumber(const QString &number) const;

    // --- tabs and browsing ---------------------------------------------------------------------
    void recordSelected(const EntryRecord &record);
    void chooseListFont();
public:
    // The list font of every tab ("Ustawienia" → "Czcionka" → "Ekran").
    void setListFont(const QFont &font);
private:


    // --- exit ------------------------------------------------------------------------------------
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
    bool m_askForLastCatalogue = false;
    bool m_endNow = false;

    IndexActionRouter m_router;
    MainWindowState m_state;
    QFont m_listFont;

    // Widgets (owned by the window).
    QToolBar *m_toolBar = nullptr;
    QHBoxLayout *m_centre = nullptr;
    TOknoEdycji *m_editWindow = nullptr; // the editing area's
    TSmallBrowser *m_picker = nullptr;
    TSchematPowiazan *m_linksWindow = nullptr;
    // The authority-file window while it is shown (the picker's "Otwórz rekord" closes it).
    QPointer<TOknoKHW> m_authorityWindow;
    std::unique_ptr<MainWindowActions> m_actions;
    std::unique_ptr<CatalogueDesk> m_desk;
    std::unique_ptr<FileDialogs> m_files;
    // The areas of the window, in the order they hear of changes.
    std::vector<std::unique_ptr<AreaController>> m_areas;
    LocalCollectionController *m_local = nullptr;
    EditingController *m_editing = nullptr;
    ImportController *m_import = nullptr;
    std::unique_ptr<ParameterForms> m_parameters;
    // The pickers the form programs use.
    std::unique_ptr<FormServicePickers> m_pickers;
    void installPickers(ClosedOrders &orders);

};
