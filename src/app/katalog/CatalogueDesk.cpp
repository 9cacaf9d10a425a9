// The desk of one open catalogue: its tabs and sources, "Indeks", "Widok" and the search bar.
#include "app/katalog/CatalogueDesk.h"

#include "app/katalog/SheetPage.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "browse/IndexActionRouter.h"
#include "browse/IndexSource.h"
#include "browse/collections/coll_serwer.h"
#include "browse/gui/LMBrowser.h"
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/vesk_files.h"
#include "session/widgets/MenuMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Copies a view into an owned QString, because the widget constructors below take QString.
QString text(QStringView view)
{
    return view.toString();
}

} // namespace

// Setup's catalogue, router, headings, menus and viewFormat are held by reference, so they must
// outlive the desk. The application-wide event filter installed at the end is removed in the
// destructor.
CatalogueDesk::CatalogueDesk(const Setup &setup, QWidget *parent)
    : QWidget(parent), m_catalogue(setup.catalogue), m_router(setup.router), m_headings(setup.headings),
      m_collection(setup.collection), m_indexMenu(setup.indexMenu), m_viewMenu(setup.viewMenu),
      m_viewFormat(setup.viewFormat),
      m_cellHeight(setup.cellHeight), m_font(setup.font)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    // Qt's tab bar has one row: tabs that do not fit scroll, so the window may still be narrow.
    m_tabs->setUsesScrollButtons(true);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CatalogueDesk::tabShown);
    m_browserPopup = new QMenu(this);
    MenuMnemonics::keep(*m_browserPopup);
    buildSearchBar();
    // The filter covers every widget of the application; eventFilter() narrows it to this desk's
    // window.
    qApp->installEventFilter(this);
}

CatalogueDesk::~CatalogueDesk()
{
    // The filter goes first, so no event reaches a desk that is partly torn down.
    qApp->removeEventFilter(this);
    removeTabs();
    // The menus belong to the window and live on after the desk, so their entries for this
    // catalogue's tabs and formats are cleared here.
    m_indexMenu.clear();
    m_viewMenu.clear();
    // The search bar is deleted explicitly because the window shows it elsewhere. The QPointer is
    // null if the bar is already gone, and deleting null does nothing.
    delete m_searchBar;
}

void CatalogueDesk::buildSearchBar()
{
    m_searchBar = new QToolBar(QStringLiteral("Wyszukiwanie"), this);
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
    m_authority = m_searchBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         text(MainWindowText::authoritySearchButton));
    connect(m_authority, &QAction::triggered, this, &CatalogueDesk::searchInAuthorityFile);
    m_searchBar->addSeparator();
    // The factors 1.25 and 0.8 are reciprocals, so enlarging then shrinking returns to the start
    // up to rounding: 20 becomes 25, then 20 again.
    QAction *enlarge = m_searchBar->addAction(QStringLiteral("+"), this, [this] { zoomCells(1.25); });
    enlarge->setToolTip(text(MainWindowText::enlargeCellsButton));
    QAction *shrink = m_searchBar->addAction(QStringLiteral("−"), this, [this] { zoomCells(0.8); });
    shrink->setToolTip(text(MainWindowText::shrinkCellsButton));

    // The fields carry the names of their buttons for what reads the window aloud; the "+" and
    // "−" buttons their hints.
    m_goTo->setAccessibleName(text(MainWindowText::goToButton));
    m_searchText->setAccessibleName(text(MainWindowText::searchButton));
    // widgetForAction() can return null, and then that button simply gets no accessible name.
    for (QAction *zoom : {enlarge, shrink})
        if (QWidget *button = m_searchBar->widgetForAction(zoom))
            button->setAccessibleName(zoom->toolTip());

    connect(goToButton, &QPushButton::clicked, this, &CatalogueDesk::goToRecord);
    connect(m_goTo->lineEdit(), &QLineEdit::returnPressed, this, &CatalogueDesk::goToRecord);
    // Choosing an entry from the history list goes to the record, just as Enter or the button
    // does.
    connect(m_goTo, &QComboBox::activated, this, [this] { goToRecord(); });
    connect(searchButton, &QPushButton::clicked, this, &CatalogueDesk::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &CatalogueDesk::search);
}

// --- formats and tabs -----------------------------------------------------------------------------

void CatalogueDesk::rebuildViewMenu(bool afterLoginChange)
{
    // After a login change the format shown stays; a catalogue opened starts with the one chosen
    // last (also in an earlier run), while it still exists.
    const std::optional<QString> remembered = afterLoginChange        ? std::optional(m_formats.currentCaption())
                                              : m_viewFormat.isEmpty() ? std::nullopt
                                                                       : std::optional(m_viewFormat);
    // When there was no login change, remembered is the stored caption, or nothing when that
    // caption is empty.
    m_viewMenu.clear();
    m_formats = ViewMenu::build(m_catalogue.description().formats, remembered);
    for (int i = 0; i < m_formats.items().size(); ++i) {
        // Each entry captures its own position i, which selectFormat() uses to pick the item.
        QAction *item = m_viewMenu.addAction(m_formats.items()[i].caption, this, [this, i] { selectFormat(i); });
        item->setCheckable(true);
        item->setChecked(i == m_formats.current());
    }
    // The catalogue's selector changes only when the current item carries a format id.
    if (m_formats.currentFormatId())
        m_catalogue.setSelector(*m_formats.currentFormatId());
}

void CatalogueDesk::selectFormat(int item)
{
    m_formats.select(item);
    // m_viewFormat refers to the configuration's string, so every choice is written straight back
    // to it.
    m_viewFormat = m_formats.currentCaption();
    const QList<QAction *> actions = m_viewMenu.actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == m_formats.current());
    // An item without a format id only moves the check marks and the remembered caption.
    if (!m_formats.currentFormatId())
        return;
    // Every index cursor gets the selector, the tabs' own cursors included; the browsers draw anew.
    m_catalogue.setSelector(*m_formats.currentFormatId());
    // Each source's cursor keeps its own copy of the selector, so each one is updated before the
    // browsers redraw.
    for (auto &[tab, source] : m_sources)
        source->cursor().selector = *m_formats.currentFormatId();
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (LMBrowser *browser = page(tab)->browser())
            browser->redraw();
}

void CatalogueDesk::rebuildTabs(bool afterLoginChange)
{
    // After a login change the caption of the tab active until now is passed on, so that tab can
    // stay active.
    const std::optional<QString> remembered = afterLoginChange ? std::optional(m_sheets.activeCaption()) : std::nullopt;
    removeTabs();
    // addTab() makes the first tab current and would emit currentChanged, which would call
    // tabShown() while the sheets are only half built.
    m_tabs->blockSignals(true);
    m_indexMenu.clear();
    m_sheets = TabSheets::build(m_catalogue.description().indexes, remembered);
    for (int tab = 0; tab < m_sheets.count(); ++tab) {
        const my_sheet &sheet = m_sheets.sheet(tab);
        auto *page = new SheetPage;
        m_tabs->addTab(page, sheet.caption);
        // Only index sheets get a source, stored under the tab's position. A tab with no source is
        // the one that tabShown() and goToRecord() treat as the local collection.
        if (sheet.kind == my_sheet::Index) {
            // sheet.cursor is a position in description().indexes, and the same list gives the
            // index to the source.
            m_sources[tab] = std::make_unique<vesk_serwer>(m_catalogue, m_catalogue.description().indexes[sheet.cursor], &m_router,
                                                           m_collection);
            // The remote collections' tab shows the current one.
            if (m_sources[tab]->cursor().indexCode == DescriptionLoader::kRemoteCollectionIndex)
                m_sources[tab]->cursor().mode = m_catalogue.remoteCollectionMode();
        } else if (!m_collection) {
            page->showText(QStringLiteral("Brak dostępu do folderu roboczego"));
        }
        QAction *item = m_indexMenu.addAction(sheet.caption, this, [this, tab] { m_tabs->setCurrentIndex(tab); });
        item->setCheckable(true);
    }
    // While signals are blocked no currentChanged arrives, and setting a tab that is already
    // current would emit nothing anyway. So tabShown() is called once by hand below.
    if (m_sheets.active() >= 0)
        m_tabs->setCurrentIndex(m_sheets.active());
    m_tabs->blockSignals(false);
    if (m_sheets.active() >= 0)
        tabShown(m_sheets.active());
}

void CatalogueDesk::removeTabs()
{
    // Quietly: a tab that becomes current while the others go must not make a browser.
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0) {
        QWidget *w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // Each page and its browser are destroyed here, before m_sources.clear() destroys the
        // sources those browsers read.
        delete w; // browsers go before their sources
    }
    m_sources.clear();
}

SheetPage *CatalogueDesk::page(int tab) const
{
    return qobject_cast<SheetPage *>(m_tabs->widget(tab));
}

vesk_serwer *CatalogueDesk::sourceOf(int tab) const
{
    const auto found = m_sources.find(tab);
    // The result is null for a tab without a source, that is the local collection tab or position
    // -1.
    return found == m_sources.end() ? nullptr : found->second.get();
}

LMBrowser *CatalogueDesk::activeBrowser() const
{
    const int tab = m_tabs->currentIndex();
    // currentIndex() is -1 when there are no tabs, and then there is no browser.
    return tab < 0 ? nullptr : page(tab)->browser();
}

void CatalogueDesk::adoptBrowser(int tab, LMBrowser *browser)
{
    browser->setPopupMenu(m_browserPopup);
    browser->setAccessibleName(m_tabs->tabText(tab));
    // Type-ahead: a letter typed in the index starts the "Szukaj" text; Enter there searches.
    connect(browser, &LMBrowser::typedAhead, this, [this](const QString &text) {
        // When the search field is hidden, typed-ahead text is dropped rather than sent to a field
        // the user cannot see.
        if (!m_searchText || !m_searchText->isVisible())
            return;
        m_searchText->setFocus(Qt::OtherFocusReason);
        m_searchText->setText(text);
    });
}

void CatalogueDesk::tabShown(int tab)
{
    // The range test also catches the -1 that QTabWidget reports when its last tab is removed.
    if (tab < 0 || tab >= m_sheets.count())
        return;
    const QList<QAction *> items = m_indexMenu.actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == tab);
    // The sheets decide from the current "Idź do" record whether a browser must be made and where
    // it should start.
    const TabSheets::Showing showing = m_sheets.show(tab, currentRecord());
    vesk_serwer *source = sourceOf(tab);
    if (!source) {
        // The local collection's tab.
        if (!m_collection)
            return;
        // At the entry asked for, else at the record of "Idź do" when the collection holds it.
        const std::optional<QString> at =
            m_collectionStart ? m_collectionStart : m_collection->searchRecord(m_goTo->currentText());
        // The collection's browser is made the first time its tab is shown. Later showings only
        // move the existing one.
        if (!page(tab)->browser())
            adoptBrowser(tab, page(tab)->createBrowser(*m_collection, at, m_cellHeight, m_font));
        else if (at)
            page(tab)->browser()->go_to(*at);
        return;
    }
    // A browser that already exists is not made again; it just moves to the "Idź do" record.
    if (!showing.createBrowser) {
        goToRecord();
        return;
    }
    std::optional<QString> start;
    // A new browser starts at the key itself, at the entry found for the record, or, in any other
    // case, with no start given.
    if (showing.start == TabSheets::Start::AtStartKey)
        start = showing.key;
    else if (showing.start == TabSheets::Start::AtRecord)
        start = source->searchRecord(showing.key);
    adoptBrowser(tab, page(tab)->createBrowser(*source, start, m_cellHeight, m_font));
}

void CatalogueDesk::refresh()
{
    // Refreshed tabs drop their cursor's current entry and redraw. Dropped tabs lose their
    // browser, and tabShown() makes a new one the next time they are shown.
    const TabSheets::Refresh refresh = m_sheets.refreshAfterChange();
    for (const int tab : refresh.refreshed)
        if (vesk_serwer *source = sourceOf(tab); source && page(tab)->browser()) {
            source->cursor().dropCurrent();
            page(tab)->browser()->redraw();
        }
    for (const int tab : refresh.dropped)
        page(tab)->dropBrowser();
}

void CatalogueDesk::settleAfterDeletion()
{
    if (LMBrowser *browser = activeBrowser())
        browser->settle();
}

void CatalogueDesk::showRemoteCollection(int number)
{
    // A negative result means the catalogue has no remote collection tab.
    const int tab = m_sheets.remoteCollectionTab();
    if (tab < 0)
        return;
    if (vesk_serwer *source = sourceOf(tab)) {
        // The collection number becomes the cursor's mode, and dropCurrent() makes the cursor read
        // entries anew under that mode.
        source->cursor().mode = number;
        source->cursor().dropCurrent();
    }
    // Its browser starts afresh at the first entry of the new collection.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    if (LMBrowser *browser = page(tab)->browser())
        browser->home();
}

void CatalogueDesk::showLocalCollection(const std::optional<QString> &at)
{
    const int tab = m_sheets.localCollectionTab();
    if (tab < 0)
        return;
    // Showing the tab places its browser; a browser made now starts where it is placed later
    // on, so it must start at the entry asked for, not at the record of "Idź do".
    m_collectionStart = at;
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    m_collectionStart.reset();
    // This also covers a tab that was already current, where setCurrentIndex() emits nothing and
    // tabShown() does not run.
    if (LMBrowser *browser = page(tab)->browser()) {
        if (at)
            browser->go_to(*at);
        else
            browser->home();
    }
    refreshChecks();
}

LMBrowser *CatalogueDesk::localCollectionBrowser() const
{
    const int tab = m_sheets.localCollectionTab();
    return tab >= 0 ? page(tab)->browser() : nullptr;
}

void CatalogueDesk::refreshChecks()
{
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (LMBrowser *browser = page(tab)->browser())
            browser->refresh_checks();
}

// --- "Idź do" and "Szukaj" ------------------------------------------------------------------------

QString CatalogueDesk::currentRecord() const
{
    return m_goTo->currentText().trimmed();
}

void CatalogueDesk::setCurrentRecord(const QString &record)
{
    m_goTo->setEditText(record);
}

void CatalogueDesk::visit(const EntryRecord &record)
{
    // Records without a display number never enter the history.
    if (record.displayNumber.isEmpty())
        return;
    m_history.visit(record.displayNumber);
    showHistory(std::nullopt);
}

void CatalogueDesk::forgetRecords(const QStringList &keys)
{
    // Keys are compared by record number, not by text: each is trimmed, put in index form and
    // converted. So two spellings that map to the same number forget each other, and keys that do
    // not resolve to a number above zero are ignored.
    const RecordNumbers &numbers = m_catalogue.numbers();
    QSet<qint64> gone;
    for (const QString &key : keys)
        if (const qint64 number = numbers.keyToNumber(numbers.indexForm(key.trimmed())); number > 0)
            gone.insert(number);
    const bool forgotten = m_history.forget([&](const QString &key) {
        const qint64 number = numbers.keyToNumber(numbers.indexForm(key.trimmed()));
        return number > 0 && gone.contains(number);
    });
    // The list is rebuilt only when something was removed, and it keeps the text the user typed.
    if (forgotten)
        showHistory(m_goTo->currentText());
}

void CatalogueDesk::showHistory(const std::optional<QString> &keptText)
{
    // Blocking signals keeps the list's rebuild from reaching any connected handler.
    m_goTo->blockSignals(true);
    m_goTo->clear();
    m_goTo->addItems(m_history.keys());
    if (keptText)
        m_goTo->setEditText(*keptText);
    else
        m_goTo->setCurrentIndex(0);
    m_goTo->blockSignals(false);
}

void CatalogueDesk::goToRecord()
{
    const QString typed = currentRecord();
    vesk_serwer *source = sourceOf(m_tabs->currentIndex());
    LMBrowser *browser = activeBrowser();
    // Nothing happens on an empty field or on a tab that has no browser yet.
    if (typed.isEmpty() || !browser)
        return;
    if (!source) {
        // The local collection: the record when the collection holds it.
        if (const std::optional<QString> key = m_collection ? m_collection->searchRecord(typed) : std::nullopt) {
            browser->go_to(*key);
            browser->select_key(key);
        }
        return;
    }
    // The selected entry may already belong to the record.
    if (browser->selectedKey()) {
        const RecordNumbers &numbers = m_catalogue.numbers();
        const std::optional<EntryRecord> record = source->recordOf(*browser->selectedKey());
        // Requiring a number above zero stops a record that has no number from matching typed text
        // that does not resolve to one either.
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

void CatalogueDesk::search()
{
    vesk_serwer *source = sourceOf(m_tabs->currentIndex());
    LMBrowser *browser = activeBrowser();
    // The local collection tab has no source, so "Szukaj" does nothing there.
    if (!source || !browser)
        return;
    if (const std::optional<QString> key = source->searchText(m_searchText->text())) {
        browser->go_to(*key);
        browser->select_key(key);
    }
}

void CatalogueDesk::searchInAuthorityFile()
{
    vesk_serwer *source = sourceOf(m_tabs->currentIndex());
    // Both an index tab and the catalogue's client are needed; without either, nothing happens.
    if (!source || !m_catalogue.client())
        return;
    const std::optional<QString> heading = m_headings.headingForCursor(m_catalogue, source->cursor(), m_searchText->text());
    if (!heading)
        return;
    // The heading replaces the search text and is searched at once.
    m_searchText->setText(*heading);
    search();
}

void CatalogueDesk::showRecordInIndex(const QString &indexName, const QString &recordNumber)
{
    // With numbering that tells records apart by restriction, the index whose restriction is the
    // name (the last such); else, and always in numbering mode 0, the tab of that caption.
    int wanted = -1;
    const QString name = indexName.trimmed();
    // Both loops overwrite wanted on each match, so the last matching tab wins. The caption match
    // ignores case.
    if (m_catalogue.databaseType() != DatabaseType::Vesk1)
        for (int tab = 0; tab < m_sheets.count(); ++tab)
            if (m_sheets.sheet(tab).kind == my_sheet::Index
                && m_catalogue.description().indexes[m_sheets.sheet(tab).cursor].restriction == name)
                wanted = tab;
    if (wanted < 0)
        for (int tab = 0; tab < m_sheets.count(); ++tab)
            if (m_sheets.sheet(tab).caption.compare(name, Qt::CaseInsensitive) == 0)
                wanted = tab;
    if (wanted < 0)
        return;
    // The record is set before switching, so the tabShown() that the switch triggers can go to it.
    // When the tab is already current no signal fires, so goToRecord() is called directly.
    m_goTo->setEditText(recordNumber.trimmed());
    if (m_tabs->currentIndex() == wanted)
        goToRecord();
    else
        m_tabs->setCurrentIndex(wanted);
}

// --- cells ------------------------------------------------------------------------------------------

void CatalogueDesk::zoomCells(double factor)
{
    // The height is rounded: with a height of 20, factor 1.25 gives 25 and factor 0.8 gives 16.
    const int height = int(std::lround(m_cellHeight * factor));
    LMBrowser *browser = activeBrowser();
    // The height is stored and signalled only when the active browser accepts it. Browsers on
    // other tabs keep theirs; new browsers take m_cellHeight.
    if (!browser || !browser->set_cell_height(height))
        return;
    m_cellHeight = height;
    emit cellHeightChanged(height);
}

void CatalogueDesk::setListFont(const QFont &font)
{
    // The font is kept for browsers made later and applied to the ones that exist now.
    m_font = font;
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (LMBrowser *browser = page(tab)->browser())
            browser->setFont(font);
}

bool CatalogueDesk::eventFilter(QObject *watched, QEvent *event)
{
    // Page Up, Page Down, Up and Down anywhere in the window move the active tab's browser, and so
    // does the wheel; an open list (the "Idź do" history) keeps its own keys.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events from other windows, such as the barcode dialog, from open popups or from modal
    // dialogs are left alone.
    if (!widget || widget->window() != window() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    if (qobject_cast<QMenuBar *>(widget))
        return false; // the menu bar, opened from the keyboard, keeps its arrows
    LMBrowser *browser = activeBrowser();
    // Events already aimed at the browser or its children reach it normally, so they are not
    // handled twice.
    if (!browser || browser->isAncestorOf(widget) || widget == browser)
        return false; // the browser handles its own
    if (event->type() == QEvent::Wheel) {
        // The vertical wheel delta goes to the browser as it is.
        browser->wheelBy(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    // Up and Down move the current entry, as in the browser itself.
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_PageUp: browser->page_up(); return true;
    case Qt::Key_PageDown: browser->page_down(); return true;
    case Qt::Key_Up: browser->select_previous(); return true;
    case Qt::Key_Down: browser->select_next(); return true;
    // Any other key passes on to its widget.
    default: return false;
    }
}
