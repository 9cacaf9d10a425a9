#pragma once

#include "browse/IndexActionRouter.h"
#include "browse/PickListSource.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/DescriptionTypes.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LMBrowser;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TMultiIniFile;
class vesk_files;

// "Wybierz rekord": the one window in which the program lets the user point at a record — a small
// copy of the main window's browsing, with a tab per index, "Idź do" with its history, "Szukaj",
// the authority search, the zoom buttons and a view menu of display formats. Each entry point
// sets it up anew and shows it modally; the cell height, the font and the window's place survive
// from one call to the next.
class TSmallBrowser : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Index, Reader, Collection, Tree };

    explicit TSmallBrowser(QWidget *parent = nullptr);
    ~TSmallBrowser() override;

    // The record chosen on OK; the start record otherwise.
    QString pickRecord(vesk_files &catalogue, const QString &start, const QString &indexFilter, bool anyKind,
                       const QString &searchText = {}, int startTab = 0);
    // "Wybierz czytelnika": over the catalogue's reader indexes, any kind.
    QString pickReader(vesk_files &catalogue, const QString &start, const QString &searchText = {});
    // Over a remote collection, in one tab "Kolekcja"; without allowed kinds there is no "OK".
    QString pickFromCollection(const QString &caption, vesk_files &catalogue, const QString &allowedKinds,
                               const QString &start, int collection);
    // The value of a row of the chosen record drawn in the first format of the type given (or what
    // the structure pick window handed back); empty on cancel.
    QString pickInStructureTree(vesk_files &catalogue, const QString &start, const QString &formatType);

    // The popup menu of the collection's cells: the command gets the record at the top of the
    // history.
    void addPopupCommand(const QString &caption, std::function<void(const QString &record)> command);
    void clearPopupCommands();
    // Closes the window as a cancel would (the record was taken over elsewhere).
    void closeWithoutChoice();

    // The section "WYBIERANIE": x, y, dx, dy, h (the cell height, 60), "czcionka", "wielkość".
    void loadSettings(const TMultiIniFile &ini);
    void saveSettings(TMultiIniFile &ini);

    // --- what the program plugs in ------------------------------------------------------------
    // The authority windows for the index of the cursor, started with the text; none: cancelled.
    std::function<std::optional<QString>(vesk_files &, const vesk_order &cursor, const QString &text)> authoritySearch;
    // What the structure pick window is opened with: the record (its key in index form) and link
    // kind, the tree format in the tree mode (0 otherwise), and the picker's two hooks, which
    // answer true when they took the text.
    struct StructureRequest {
        vesk_files *catalogue = nullptr;
        QString record;
        QString linkKind;
        qint32 treeFormat = 0;
        std::function<bool(const QString &)> goTo, choose;
    };
    // Opens the non-modal structure pick window beside the picker; the picker closes it when it is
    // activated again or closed.
    std::function<QWidget *(const StructureRequest &)> openStructure;
    // Where "JPG" puts "tmp.jpg" and where "@" starts its programs.
    QString workingFolder;

    // --- for looking in ----------------------------------------------------------------------
    Mode mode() const { return m_mode; }
    QTabWidget *tabs() const { return m_tabs; }
    LMBrowser *browser() const { return m_browser; }
    PickListSource *source() const { return m_source.get(); }
    QComboBox *history() const { return m_history; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *okButton() const { return m_ok; }
    QWidget *okPanel() const { return m_okPanel; }
    QWidget *bottomBar() const { return m_bottom; }
    QTreeWidget *tree() const { return m_tree; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QWidget *browserPanel() const { return m_panel; }
    QPushButton *button(const QString &captionOrHint) const;
    const QString &chosen() const { return m_chosen; }
    const QStringList &treeValues() const { return m_treeValues; }
    int cellHeight() const { return m_cellHeight; }
    QWidget *structureWindow() const { return m_structureWindow; }

    void goToRecord();   // "Idź do"
    void search();       // "Szukaj"
    void searchInAuthorityFile();
    void zoom(double factor);
    void accept() override; // "OK"
    void done(int result) override;
    // Whether the window has gone to its start (record, search text or tree) since it was shown.
    bool positioned() const { return m_positioned; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Setup {
        Mode mode = Mode::Index;
        QString caption;
        QString start;
        QString searchText;
        bool anyKind = true;
        QString allowedKinds;
    };
    QString run(vesk_files &catalogue, const Setup &setup, const QList<vesk_order> &cursors, int startTab,
                const QList<vesk_format> &viewItems);
    void buildTabs(const QList<vesk_order> &cursors, int current);
    void buildViewMenu(const QList<vesk_format> &items, qint32 current);
    void showTab(int tab, const std::optional<QString> &initialKey);
    void makeBrowser(const std::optional<QString> &initialKey);
    void dropBrowser();
    void tabChanged(int tab);
    void startPosition();
    void goToStartRecord();
    bool jumpTo(const std::optional<QString> &key);
    void sourceCallback(const QString &kind, const QString &text, const QString &key);
    void linkAction(const QString &action, const QString &key);
    void showInIndex(const QString &indexName, const QString &text, bool byRecordNumber);
    void openStructureWindow(const QString &record, const QString &linkKind);
    void closeStructureWindow();
    bool structureGoTo(const QString &text);
    bool structureChoose(const QString &text);
    void putOnTop(const QString &record);
    void rebuildTree(const std::optional<QString> &key = std::nullopt);
    void closeWithOk(const QString &result);
    std::optional<QString> searchAsJob(const QString &text, bool byRecordNumber);
    void chooseFont();
    void teardown();

    // The window's controls.
    QTabWidget *m_tabs = nullptr;
    QWidget *m_panel = nullptr; // the browser panel, moved to the current tab
    QVBoxLayout *m_panelLayout = nullptr;
    QComboBox *m_history = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_bottom = nullptr;
    QWidget *m_okPanel = nullptr;
    QPushButton *m_ok = nullptr;
    QTreeWidget *m_tree = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_viewMenuAction = nullptr;

    // One call's state.
    vesk_files *m_catalogue = nullptr;
    Mode m_mode = Mode::Index;
    QString m_start;
    QChar m_referenceKind = u' ';
    bool m_anyKind = true;
    QString m_allowedKinds;
    QString m_chosen;
    QString m_structureChoice;
    QString m_startSearchText;
    qint32 m_treeFormat = 0;
    QStringList m_treeValues;
    std::vector<QTreeWidgetItem *> m_treeItems;
    QList<vesk_order> m_cursors; // behind each tab, in tab order
    int m_currentTab = -1;
    std::unique_ptr<PickListSource> m_source;
    LMBrowser *m_browser = nullptr;
    QPointer<QWidget> m_structureWindow;
    IndexActionRouter m_router;
    PictureCache::Fetcher m_previousFetcher;
    bool m_placed = false; // shown once, or placed by the configuration
    bool m_positioned = false;
    bool m_positioning = false;
    bool m_switchingTabs = false;
    QString m_result;
    bool m_filtering = false;

    // What survives between calls.
    int m_cellHeight = 60;
    QFont m_panelFont;
    bool m_fontSet = false;
    std::vector<std::pair<QString, std::function<void(const QString &)>>> m_popupCommands;
};
