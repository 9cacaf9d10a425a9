#pragma once

#include "records/editing/EditKinds.h"
#include "records/editing/RecordLinks.h"
#include "records/editing/RememberedFolders.h"
#include "records/editing/TEdycja.h"
#include "records/gui/edit_sheet.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTabWidget;
class QMenu;
class QAction;
class QToolBar;
class TVeskClient;
class ActCatalogue;

// "Otwarte rekordy": every record open for editing, one tab each, and the only place where records
// are made, changed, verified and deleted on the server. It lives as long as the main window and
// hides while no record is open.
class TOknoEdycji : public QMainWindow
{
    Q_OBJECT
public:
    // What the window needs of the catalogue after a login.
    struct Login {
        TVeskClient *client = nullptr;
        QString workingFolder;
        int generation = 3;  // of the server: 1, 2 or 3
        std::vector<std::pair<QString, QString>> kinds;
        QString version;     // "wersja"
        QString base;        // "base"
        QString linkProgramId;       // the catalogue's "WIAZANIE" program, if any
        QString linkProgramCallName;
        std::function<QString(const QString &)> displayForm;
        std::function<QString(const QString &)> indexForm;
        ActCatalogue *catalogue = nullptr; // what the form programs' server built-ins ask
    };
    // After a save (import name, new number), a delete (number, empty) and a link change (empty,
    // number).
    using ChangeNotification = std::function<void(const QString &oldName, const QString &newNumber)>;

    explicit TOknoEdycji(QWidget *owner = nullptr);
    ~TOknoEdycji() override;

    void initialize(const Login &login, ChangeNotification changed);
    // False (after saying so) while records are open; otherwise forgets the kinds and logs out.
    bool finish();
    bool isInitialized() const { return m_editing != nullptr; }

    // Opens (and locks) a record in a tab of its own; a record open already has its tab brought to
    // the front instead.
    bool openRecord(const QString &kind, const QString &number);
    void newRecord(const QString &kind, const my_record *templateRecord = nullptr);
    void newRecordFromImport(const QString &importName, const QString &identifier, const my_record &templateRecord);
    void showWindow();
    bool kindAvailable(const QString &kind) const { return m_kinds.available(kind); }
    const std::vector<EditKind> &kinds() const { return m_kinds.kinds(); }
    bool deleteRecordByNumber(const QString &number);
    void setVariableInOpenRecords(const QString &name, const QString &filter, const QString &value);
    QString createLinkedRecord(const QString &documentNumber);
    QString changeRecordLink(const QString &recordNumber, const QString &linkedNumber);
    RememberedFolders &folders() { return m_folders; }

    // --- for the form program services ---------------------------------------------------------------
    // The record operations; none before a login.
    TEdycja *records() const { return m_editing.get(); }
    // A new record the server has made, in a tab of its own; nothing is saved.
    void addNewRecord(const QString &kind, my_record record);
    // A form program stored a record: every tab hears of it; a save by number also joins the saved
    // numbers and goes to the change notification.
    void recordStoredByProgram(const QString &number, bool saved);
    // Where the form programs' EXTERNAL goes.
    void setExternalHook(std::function<QString(const QString &)> hook) { m_look.external = std::move(hook); }

    // The window's commands on the active tab.
    bool saveActive(bool quietly = false);
    void verifyActive();
    void deleteActive();
    bool closeActive();
    void saveAll();
    void helpActive();
    void setScale(double scale);
    // Closing the window: every modified tab is asked about; true when no tab is left.
    bool closeAll();

    int tabCount() const;
    edit_sheet *sheet(int index) const;
    edit_sheet *activeSheet() const;
    QTabWidget *tabs() const { return m_tabs; }
    double scale() const { return m_look.scale; }
    const EditSettings &settings() const { return m_look.settings; }
    const QStringList &openedNumbers() const { return m_opened; }
    const QStringList &savedNumbers() const { return m_saved; }
    QAction *command(const QString &caption) const;
    QMenu *newRecordPopup() const { return m_newPopup; }

    // Told how many tabs are open whenever a tab comes or goes.
    std::function<void(int)> onTabCount;
    // "Otwórz": the owner asks for the number (the record picker) and opens it.
    std::function<void()> onOpenRequested;
    // "Znaki diakrytyczne".
    std::function<void()> onDiacritics;
    // The remembered geometry (section "OKNOED") and whether it was applied.
    QRect rememberedGeometry;
    bool rememberedMaximised = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildCommands();
    // Ctrl+Page Down and Ctrl+Page Up: the next and the previous tab, round.
    void stepTab(int step);
    void rebuildNewRecordMenus();
    void addSheet(std::unique_ptr<edit_sheet> sheet);
    void closeSheet(edit_sheet *sheet);
    QString releaseOnServer(const QString &number);
    // Releases the record on the server unless it is new, then closes the tab.
    void releaseAndClose(edit_sheet *sheet);
    bool save(edit_sheet *sheet, bool quietly);
    void offerReconnection();
    void broadcast(const QString &event);
    // Opens (and so locks) a record on the server; says why not when it cannot.
    std::optional<my_record> lockRecord(const QString &number);
    RecordLinks::Context linksContext() const;
    void rememberNumber(QStringList &numbers, const QString &number);
    bool keyPressed(QKeyEvent *key);
    // Enter: the active form's default button, when one is shown; false when Enter stays with
    // the focused control.
    bool pressDefaultButton(edit_sheet *sheet);
    // The tab of an opened record, or none.
    edit_sheet *sheetOfRecord(const QString &number) const;
    // A fresh record of the kind with the template's values, marks and errors.
    static void copyTemplate(my_record &record, const my_record &templateRecord);

    std::unique_ptr<TEdycja> m_editing;
    TVeskClient *m_client = nullptr;
    Login m_login;
    EditKinds m_kinds;
    EditLook m_look;
    ChangeNotification m_changed;
    RememberedFolders m_folders;
    QStringList m_opened;
    QStringList m_saved;
    QTabWidget *m_tabs;
    QToolBar *m_toolBar;
    QMenu *m_newPopup;
    QMenu *m_newMenu;
    QMenu *m_scalePopup;
    bool m_geometryApplied = false;
    // The height of a tab's page, for the forms' height symbol.
    int tabClientHeight() const;
};
