#pragma once

// The desk of one open catalogue, the main window's centre: one tab per index of the catalogue
// (each a browser over the catalogue's index source) and the local collection's tab, the "Indeks"
// and "Widok" menus over them, the search bar with the "Idź do" field and its history, and the
// cells' height and font. The window makes a desk when a catalogue opens and destroys it when the
// catalogue closes: nothing of one catalogue's tabs outlives it.
#include "app/katalog/rules/GoToHistory.h"
#include "app/katalog/rules/TabSheets.h"
#include "app/katalog/rules/ViewMenu.h"

#include <QFont>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class IndexActionRouter;
class LMBrowser;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class SheetPage;
class coll_serwer;
class vesk_files;
class vesk_serwer;
struct EntryRecord;
struct vesk_order;

// Where the search bar's "Wyszukaj w kartotece wzorcowej" gets a heading for the active index.
class HeadingLookUp
{
public:
    // A heading from the authority file of the cursor's index (or the heading list of its
    // authority letter); none when there is neither or nothing was chosen.
    virtual std::optional<QString> headingForCursor(vesk_files &catalogue, const vesk_order &cursor, const QString &text) = 0;

protected:
    ~HeadingLookUp() = default;
};

class CatalogueDesk : public QWidget
{
    Q_OBJECT
public:
    struct Setup {
        vesk_files &catalogue;
        IndexActionRouter &router;
        HeadingLookUp &headings;
        coll_serwer *collection; // the local collection's source; none without a working folder
        QMenu &indexMenu;        // "Indeks"
        QMenu &viewMenu;         // "Widok"
        int cellHeight;
        QFont font;
        // The display format chosen last (its caption; kept in the configuration): the desk
        // starts with it and writes each choice back.
        QString &viewFormat;
    };
    explicit CatalogueDesk(const Setup &setup, QWidget *parent = nullptr);
    ~CatalogueDesk() override;

    // After the catalogue opened or the login changed: the display formats first (the current one
    // is every index cursor's selector), the tabs last. After a login change the current format
    // and the active tab stay when they still exist.
    void rebuildViewMenu(bool afterLoginChange);
    void rebuildTabs(bool afterLoginChange);

    QToolBar *searchBar() const { return m_searchBar; }
    QComboBox *goToField() const { return m_goTo; }
    QLineEdit *searchField() const { return m_searchText; }
    QAction *authorityButton() const { return m_authority; }
    QTabWidget *tabs() const { return m_tabs; }
    // The popup of the tabs' browsers.
    QMenu *browserPopup() const { return m_browserPopup; }
    LMBrowser *activeBrowser() const;
    int tabCount() const { return m_sheets.count(); }

    // "Idź do": the record typed or chosen (trimmed), set, visited (to the top of the list).
    QString currentRecord() const;
    void setCurrentRecord(const QString &record);
    void visit(const EntryRecord &record);
    // Records deleted (keys in any form of this catalogue): they leave the "Idź do" list, which
    // no longer offers or completes to them; the text in the field stays as it is.
    void forgetRecords(const QStringList &keys);
    // Goes to the record of "Idź do" on the active tab.
    void goToRecord();
    // "Szukaj": the first entry of the active index at or after the text.
    void search();
    // "Wyszukaj w kartotece wzorcowej": a heading chosen replaces the search text and is searched.
    void searchInAuthorityFile();
    // The record in the tab of an index (by restriction or caption), at the record.
    void showRecordInIndex(const QString &indexName, const QString &recordNumber);

    // After a record was saved, deleted or changed: the active tab reads its entries anew, the
    // others make their browsers again when shown.
    void refresh();
    // After records were deleted: the active browser stands on the nearest entry that still
    // exists rather than on entries that are gone.
    void settleAfterDeletion();
    // The remote collection's tab, at the first entry of the collection.
    void showRemoteCollection(int number);
    // The local collection's tab, at the entry given or at its first.
    void showLocalCollection(const std::optional<QString> &at);
    LMBrowser *localCollectionBrowser() const;
    // The check marks of the local collection in every browser.
    void refreshChecks();

    void setListFont(const QFont &font);

signals:
    // "Powiększ klatki" and "Zmniejsz klatki" changed the cells' height.
    void cellHeightChanged(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearchBar();
    // The "Idź do" list shows the history anew: at its top, or keeping the text given.
    void showHistory(const std::optional<QString> &keptText);
    void tabShown(int tab);
    // A tab's new browser: the popup, its name for the accessibility layer, type-ahead.
    void adoptBrowser(int tab, LMBrowser *browser);
    void removeTabs();
    SheetPage *page(int tab) const;
    vesk_serwer *sourceOf(int tab) const;
    void selectFormat(int item);
    void zoomCells(double factor);

    vesk_files &m_catalogue;
    IndexActionRouter &m_router;
    HeadingLookUp &m_headings;
    coll_serwer *m_collection;
    std::optional<QString> m_collectionStart; // while showLocalCollection() shows the tab
    QMenu &m_indexMenu;
    QMenu &m_viewMenu;
    QString &m_viewFormat;
    int m_cellHeight;
    QFont m_font;

    GoToHistory m_history;
    TabSheets m_sheets;
    ViewMenu m_formats;
    std::map<int, std::unique_ptr<vesk_serwer>> m_sources; // per index tab

    // The search bar is shown by the window above its tool bar, but goes with the desk.
    QPointer<QToolBar> m_searchBar;
    QComboBox *m_goTo = nullptr;
    QLineEdit *m_searchText = nullptr;
    QAction *m_authority = nullptr;
    QTabWidget *m_tabs = nullptr;
    QMenu *m_browserPopup = nullptr;
};
