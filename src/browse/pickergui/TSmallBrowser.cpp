/*
 * A modal record picker. Each entry point (pickRecord, pickReader, pickFromCollection,
 * pickInStructureTree) settles the catalogue's display selector and a list of cursors, then calls
 * run. run resets the per-run state, builds one tab per cursor and the view menu, and blocks in
 * exec until OK, a double click, a source callback or the structure window ends it. Only the
 * current tab carries the shared browser panel: showTab replaces the PickListSource and the
 * LMBrowser reading it, and the source reports choices and link clicks back through
 * sourceCallback. teardown undoes each run's tabs, source, picture fetcher and router plugs, so
 * the same dialog can run again.
 */
#include "browse/pickergui/TSmallBrowser.h"

#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "browse/links/TreeRowLines.h"
#include "browse/picker/PickerRules.h"

#include "net/TVeskClient.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// All picker settings are read and written under this one ini section.
const QString kSection = QStringLiteral("WYBIERANIE");
constexpr int kDefaultCellHeight = 60;
constexpr int kTreeCellHeight = 60;
constexpr int kTreeBarHeight = 100;
constexpr int kOkWidth = 75;
constexpr int kOkHeight = 25;

QString fetchingText()
{
    return QStringLiteral("Pobieranie danych...");
}

} // namespace

TSmallBrowser::TSmallBrowser(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wybierz rekord"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);

    auto *menuBar = new QMenuBar(this);
    m_viewMenu = menuBar->addMenu(QStringLiteral("Widok"));
    m_viewMenuAction = m_viewMenu->menuAction();
    QMenu *settings = menuBar->addMenu(QStringLiteral("Ustawienia"));
    settings->addAction(QStringLiteral("Czcionka"), this, &TSmallBrowser::chooseFont);
    layout->setMenuBar(menuBar);

    // The top bar: "Idź do" with the history, "Szukaj" with its field, the authority search and
    // the zoom buttons.
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    auto *goTo = new QPushButton(QStringLiteral("Idź do"), this);
    goTo->setMinimumWidth(61);
    top->addWidget(goTo);
    m_history = new QComboBox(this);
    m_history->setEditable(true);
    m_history->setInsertPolicy(QComboBox::NoInsert);
    m_history->setFixedWidth(101);
    top->addWidget(m_history);
    top->addSpacing(8);
    auto *searchButton = new QPushButton(QStringLiteral("Szukaj"), this);
    searchButton->setMinimumWidth(65);
    top->addWidget(searchButton);
    m_search = new QLineEdit(this);
    m_search->setFixedWidth(189);
    top->addWidget(m_search);
    auto *authority = new QPushButton(this);
    authority->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    authority->setToolTip(QStringLiteral("Wyszukaj w kartotece wzorcowej"));
    authority->setFixedSize(24, 25);
    top->addWidget(authority);
    top->addSpacing(8);
    auto *enlarge = new QPushButton(QStringLiteral("+"), this);
    enlarge->setToolTip(QStringLiteral("Powiększ klatki"));
    auto *shrink = new QPushButton(QStringLiteral("−"), this);
    shrink->setToolTip(QStringLiteral("Zmniejsz klatki"));
    for (QPushButton *zoomButton : {enlarge, shrink})
        zoomButton->setFixedSize(30, 30);
    top->addWidget(enlarge);
    top->addWidget(shrink);
    top->addStretch(1);
    layout->addLayout(top);

    // The centre: the tabs at the bottom, the browser panel on the current one.
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    layout->addWidget(m_tabs, 1);
    // One panel serves every tab: showTab moves it onto the current page, and teardown gives it
    // back to the dialog before the pages are deleted.
    m_panel = new QWidget(this);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panel->hide();

    // The bottom bar: the structure tree (tree mode) and "OK" on its panel at the right.
    m_bottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 2, 0, 2);
    m_tree = new QTreeWidget(m_bottom);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    bottom->addWidget(m_tree, 1);
    m_okPanel = new QWidget(m_bottom);
    auto *okLayout = new QVBoxLayout(m_okPanel);
    okLayout->setContentsMargins(6, 0, 0, 0);
    okLayout->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), m_okPanel);
    m_ok->setFixedSize(kOkWidth, kOkHeight);
    okLayout->addWidget(m_ok);
    bottom->addStretch(0);
    bottom->addWidget(m_okPanel, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(m_bottom);

    // Enter in a field runs its button; no button takes Enter away from them.
    for (QPushButton *pushButton : findChildren<QPushButton *>())
        pushButton->setAutoDefault(false);

    // The popup is handed to the browser only in the collection mode. Its commands come from
    // addPopupCommand.
    m_popup = new QMenu(this);

    connect(goTo, &QPushButton::clicked, this, &TSmallBrowser::goToRecord);
    connect(searchButton, &QPushButton::clicked, this, &TSmallBrowser::search);
    connect(m_search, &QLineEdit::returnPressed, this, &TSmallBrowser::search);
    connect(authority, &QPushButton::clicked, this, &TSmallBrowser::searchInAuthorityFile);
    connect(enlarge, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(shrink, &QPushButton::clicked, this, [this] { zoom(0.8); });
    connect(m_ok, &QPushButton::clicked, this, &TSmallBrowser::accept);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TSmallBrowser::tabChanged);
    // A double click accepts only when it lands on a selected row, so that accept finds that row
    // among selectedItems.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->isSelected())
            accept();
    });

    resize(652, 473);
}

TSmallBrowser::~TSmallBrowser()
{
    // The browser reads the source, so both are dropped here explicitly, the browser first, before
    // the members are destroyed.
    dropBrowser();
}

// Finds a button by its caption or, for icon buttons such as the authority search, by its tooltip.
// The first match in findChildren order is returned, and nullptr when none matches.
QPushButton *TSmallBrowser::button(const QString &captionOrHint) const
{
    for (QPushButton *candidate : findChildren<QPushButton *>())
        if (candidate->text() == captionOrHint || candidate->toolTip() == captionOrHint)
            return candidate;
    return nullptr;
}

// --- the entry points ---------------------------------------------------------------------------

QString TSmallBrowser::pickRecord(vesk_files &catalogue, const QString &start, const QString &indexFilter, bool anyKind,
                                  const QString &searchText, int startTab)
{
    const QList<vesk_order> &indexes = catalogue.description().indexes;
    // The selector in use is the first index's, or the catalogue's own when there are no indexes.
    // It is switched to an offered format only when the two differ.
    const qint32 current = indexes.isEmpty() ? catalogue.selector() : indexes.first().selector;
    const QList<vesk_format> offered = PickerRules::viewFormats(catalogue.description().formats);
    if (const std::optional<qint32> shown = PickerRules::selectorToShow(offered, current); shown && *shown != current)
        catalogue.setSelector(*shown);
    QList<vesk_order> cursors;
    // Only the indexes whose restriction occurs in indexFilter are kept, in catalogue order; an
    // empty filter keeps all. startTab therefore counts among the kept indexes.
    for (int i : PickerRules::shownIndexes(catalogue.description().indexes, indexFilter))
        cursors << catalogue.description().indexes[i];
    Setup setup;
    setup.mode = Mode::Index;
    setup.caption = QStringLiteral("Wybierz rekord");
    setup.start = start;
    setup.searchText = searchText;
    setup.anyKind = anyKind;
    return run(catalogue, setup, cursors, startTab, offered);
}

QString TSmallBrowser::pickReader(vesk_files &catalogue, const QString &start, const QString &searchText)
{
    TVeskClient *client = catalogue.client();
    // Reader tabs come from the server's parameters, not from the catalogue's index list. Without
    // a client an empty string is parsed.
    const QList<vesk_order> readers =
        PickerRules::readerCursors(PickerRules::structureTextOf(client ? client->serverParameters() : QString()), client);
    // Readers always show in format 1. The view menu then has a single item and stays hidden,
    // since it shows only with more than one.
    catalogue.setSelector(PickerRules::kReaderFormat);
    Setup setup;
    setup.mode = Mode::Reader;
    setup.caption = QStringLiteral("Wybierz czytelnika");
    setup.start = start;
    setup.searchText = searchText;
    setup.anyKind = true;
    const vesk_format readerData{qint16(PickerRules::kReaderFormat), QStringLiteral("Dane czytelnika"), QString()};
    return run(catalogue, setup, readers, 0, {readerData});
}

QString TSmallBrowser::pickFromCollection(const QString &caption, vesk_files &catalogue, const QString &allowedKinds,
                                          const QString &start, int collection)
{
    const QList<vesk_order> &indexes = catalogue.description().indexes;
    const qint32 current = indexes.isEmpty() ? catalogue.selector() : indexes.first().selector;
    const QList<vesk_format> offered = PickerRules::viewFormats(catalogue.description().formats);
    const std::optional<qint32> shown = PickerRules::selectorToShow(offered, current);
    if (shown && *shown != current)
        catalogue.setSelector(*shown);
    // The collection gets one cursor of its own: index code 99, the collection number as its mode,
    // and the selector just chosen.
    vesk_order cursor;
    cursor.label = QStringLiteral("Kolekcja");
    cursor.client = catalogue.client();
    cursor.indexCode = PickerRules::kCollectionIndexCode;
    cursor.mode = collection;
    cursor.selector = shown.value_or(current);
    Setup setup;
    setup.mode = Mode::Collection;
    setup.caption = caption;
    setup.start = start;
    // With anyKind false, a chosen record must begin with the start record's kind or with one of
    // allowedKinds.
    setup.anyKind = false;
    setup.allowedKinds = allowedKinds;
    return run(catalogue, setup, {cursor}, 0, offered);
}

QString TSmallBrowser::pickInStructureTree(vesk_files &catalogue, const QString &start, const QString &formatType)
{
    const QList<vesk_order> &indexes = catalogue.description().indexes;
    const qint32 current = indexes.isEmpty() ? catalogue.selector() : indexes.first().selector;
    const QList<vesk_format> offered = PickerRules::viewFormats(catalogue.description().formats);
    if (const std::optional<qint32> shown = PickerRules::selectorToShow(offered, current); shown && *shown != current)
        catalogue.setSelector(*shown);
    // The tree format draws the selected record's rows in the bottom tree, while the list keeps
    // the offered selector.
    m_treeFormat = catalogue.formatIdByType(formatType);
    Setup setup;
    setup.mode = Mode::Tree;
    setup.caption = QStringLiteral("Wybierz rekord");
    setup.start = start;
    setup.anyKind = true;
    return run(catalogue, setup, catalogue.description().indexes, 0, offered);
}

// --- one run ------------------------------------------------------------------------------------

QString TSmallBrowser::run(vesk_files &catalogue, const Setup &setup, const QList<vesk_order> &cursors, int startTab,
                           const QList<vesk_format> &viewItems)
{
    // One run at a time: a window shown by this one (an authority window, a form program) that
    // asks for a record again gets the answer of a cancel instead of taking this one apart.
    if (isVisible())
        return setup.mode == Mode::Tree ? QString() : setup.start;
    // Everything left from a previous run is reset before any widget is rebuilt.
    m_catalogue = &catalogue;
    m_mode = setup.mode;
    m_start = setup.start;
    m_startSearchText = setup.searchText;
    // Example: a start of "A123" makes 'A' the kind that a choice must begin with.
    m_referenceKind = PickerRules::referenceKind(setup.start);
    m_anyKind = setup.anyKind;
    m_allowedKinds = setup.mode == Mode::Collection ? setup.allowedKinds : QString();
    m_chosen.clear();
    m_structureChoice.clear();
    m_result.clear();
    m_positioned = false;
    m_positioning = false;
    // m_treeFormat survives only in the tree mode, where pickInStructureTree set it just before
    // run.
    if (m_mode != Mode::Tree)
        m_treeFormat = 0;
    setWindowTitle(setup.caption);

    // While the picker is open, missing pictures of its cells come from its own catalogue.
    if (TVeskClient *client = catalogue.client()) {
        // The previous fetcher is kept so that teardown can put it back when the picker closes.
        m_previousFetcher = PictureCache::instance().setFetcher(EntryActions::serverPictures(*client));
        EntryActions::plugPictures(m_router, *client, workingFolder, {}, this);
    }
    EntryActions::plugOutsidePrograms(m_router, workingFolder);

    m_history->clear();
    m_search->clear();
    m_tree->clear();
    m_treeValues.clear();
    m_treeItems.clear();
    const bool treeMode = m_mode == Mode::Tree;
    m_tree->setVisible(treeMode);
    // In the tree mode the bar gets 100 pixels for the tree; otherwise it is just tall enough for
    // OK: 25 + 4 = 29.
    m_bottom->setFixedHeight(treeMode ? kTreeBarHeight : kOkHeight + 4);
    // In a collection with no allowed kinds OK is hidden, and a "*" from the source then closes
    // nothing.
    m_okPanel->setVisible(m_mode != Mode::Collection || !m_allowedKinds.isEmpty());

    // Decides which view menu item starts checked: format 1 for readers, the collection cursor's
    // own selector, or else the first index's selector or the catalogue's.
    const qint32 selector = m_mode == Mode::Reader ? PickerRules::kReaderFormat
                            : m_mode == Mode::Collection && !cursors.isEmpty() ? cursors.first().selector
                            : catalogue.description().indexes.isEmpty() ? catalogue.selector()
                                                                        : catalogue.description().indexes.first().selector;
    buildViewMenu(viewItems, selector);
    // An out-of-range startTab falls back to the first tab.
    buildTabs(cursors, startTab >= 0 && startTab < cursors.size() ? startTab : 0);

    // The collection opens at the start record, when the collection holds it.
    std::optional<QString> initialKey;
    if (m_mode == Mode::Collection && !m_start.trimmed().isEmpty())
        initialKey = catalogue.numbers().indexForm(m_start.trimmed());
    showTab(m_currentTab, initialKey);

    // exec blocks here. Positioning at the start starts from showEvent once the window is up.
    const int outcome = exec();
    teardown();
    if (outcome == QDialog::Accepted)
        return m_result;
    // Cancelling gives the start record back unchanged, except in the tree mode, where it gives an
    // empty string.
    return treeMode ? QString() : m_start;
}

void TSmallBrowser::buildTabs(const QList<vesk_order> &cursors, int current)
{
    // m_switchingTabs stops tabChanged from building a source for each page as pages are added and
    // the current index is set. run calls showTab itself afterwards.
    m_switchingTabs = true;
    m_cursors = cursors;
    for (const vesk_order &cursor : cursors) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_tabs->addTab(page, cursor.label);
    }
    // With no cursors the current tab is -1, so showTab returns at once and no browser is made.
    m_currentTab = cursors.isEmpty() ? -1 : current;
    m_tabs->setCurrentIndex(m_currentTab);
    m_switchingTabs = false;
}

void TSmallBrowser::buildViewMenu(const QList<vesk_format> &items, qint32 current)
{
    m_viewMenu->clear();
    auto *group = new QActionGroup(m_viewMenu);
    for (const vesk_format &format : items) {
        QAction *item = m_viewMenu->addAction(format.name);
        item->setCheckable(true);
        item->setChecked(format.id == current);
        group->addAction(item);
        const qint32 id = format.id;
        connect(item, &QAction::triggered, this, [this, id] {
            // The catalogue's cursors show the format from now on, and so do the picker's own.
            m_catalogue->setSelector(id);
            for (vesk_order &cursor : m_cursors)
                cursor.selector = id;
            // The current source's cursor is set as well, so the redraw uses the new format.
            if (m_source)
                m_source->cursor().selector = id;
            if (m_browser)
                m_browser->redraw();
        });
    }
    // With one format or none there is nothing to choose, so the menu is hidden.
    m_viewMenuAction->setVisible(items.size() > 1);
}

void TSmallBrowser::showTab(int tab, const std::optional<QString> &initialKey)
{
    // The old browser and source go first, even when the tab is out of range; in that case no
    // browser is left.
    dropBrowser();
    if (tab < 0 || tab >= m_cursors.size())
        return;
    m_currentTab = tab;
    QWidget *page = m_tabs->widget(tab);
    page->layout()->addWidget(m_panel);
    m_panel->show();
    // The callback sends every report of the source, choices and link actions alike, to
    // sourceCallback.
    m_source = std::make_unique<PickListSource>(
        *m_catalogue, m_cursors[tab],
        [this](const QString &kind, const QString &text, const QString &key) { sourceCallback(kind, text, key); });
    // An initial key the new source does not hold is dropped, and the browser opens without one.
    makeBrowser(initialKey && m_source->entryExists(*initialKey) ? initialKey : std::nullopt);
}

void TSmallBrowser::makeBrowser(const std::optional<QString> &initialKey)
{
    if (m_browser) {
        delete m_browser;
        m_browser = nullptr;
    }
    // The tree mode always uses the fixed tree cell height; the other modes use the zoomable
    // m_cellHeight.
    const int height = m_mode == Mode::Tree ? kTreeCellHeight : m_cellHeight;
    m_browser = new LMBrowser(*m_source, false, initialKey, height, m_panel);
    m_panelLayout->addWidget(m_browser);
    if (m_mode == Mode::Collection)
        m_browser->setPopupMenu(m_popup);
    // When the browser is built while the dialog shows, as on a tab change, it has to be shown and
    // laid out here. Before exec, showEvent does the layout.
    if (isVisible()) {
        m_browser->show();
        m_browser->relayout();
    }
}

void TSmallBrowser::dropBrowser()
{
    delete m_browser; // before the source it reads
    m_browser = nullptr;
    m_source.reset();
}

void TSmallBrowser::teardown()
{
    closeStructureWindow();
    dropBrowser();
    m_panel->hide();
    m_panel->setParent(this);
    m_switchingTabs = true;
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    m_switchingTabs = false;
    m_cursors.clear();
    m_currentTab = -1;
    m_viewMenu->clear();
    m_tree->clear();
    m_treeItems.clear();
    PictureCache::instance().setFetcher(std::move(m_previousFetcher));
    m_previousFetcher = {};
    m_router.plug(IndexAction::Kind::Picture, {});
    m_router.plug(IndexAction::Kind::OutsideProgram, {});
    m_catalogue = nullptr;
}

// --- positioning ----------------------------------------------------------------------------------

void TSmallBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window now has a place of its own, so saveSettings writes x and y.
    m_placed = true;
    // The application-wide filter hands the window's keys and wheel to the browser. m_filtering
    // keeps the filter from being installed twice, and done removes it.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    if (m_okPanel->isVisible())
        m_ok->setFocus();
    // The start is looked for only once per run.
    if (m_positioned || !m_browser)
        return;
    m_browser->relayout();
    // The start is looked for once the window stands, so that the jump has its real height.
    QTimer::singleShot(0, this, [this] {
        if (m_browser && !m_positioned && !m_positioning)
            startPosition();
    });
}

void TSmallBrowser::startPosition()
{
    // m_positioning keeps the timer from starting a second positioning while this one runs its
    // searches.
    m_positioning = true;
    switch (m_mode) {
    case Mode::Index:
    case Mode::Reader:
        // A start search text wins over the start record. A start record shorter than 2 characters
        // is not looked for.
        if (!m_startSearchText.isEmpty()) {
            m_search->setText(m_startSearchText);
            jumpTo(searchAsJob(m_startSearchText, false));
        } else if (m_start.size() >= 2) {
            goToStartRecord();
        }
        break;
    case Mode::Collection:
        // The start record once more, now that the browser has its real height.
        if (const std::optional<QString> key = m_browser->selectedKey())
            m_browser->go_to(*key);
        break;
    case Mode::Tree:
        // In the tree mode the start record becomes both the single history entry and the current
        // choice, before the tree of the found entry is drawn.
        m_history->addItem(m_start);
        m_history->setCurrentIndex(0);
        m_chosen = m_start;
        if (const std::optional<QString> key = m_source ? m_source->searchRecord(m_start) : std::nullopt)
            jumpTo(key);
        rebuildTree();
        break;
    }
    m_positioning = false;
    m_positioned = true;
}

void TSmallBrowser::goToStartRecord()
{
    // The history is reset to hold just the start record, so a later tab change looks for that
    // record.
    m_history->clear();
    m_history->addItem(m_start);
    m_history->setCurrentIndex(0);
    jumpTo(searchAsJob(m_start, true));
}

std::optional<QString> TSmallBrowser::searchAsJob(const QString &text, bool byRecordNumber)
{
    if (!m_source)
        return std::nullopt;
    std::optional<QString> found;
    PickListSource *source = m_source.get();
    // The search runs inside LongOperation with the fetching text, and found is filled before it
    // is returned. The lambda writes found by reference.
    LongOperation::instance().runAndWait(fetchingText(), false, [&] {
        found = byRecordNumber ? source->searchRecord(text) : source->searchText(text);
    });
    return found;
}

bool TSmallBrowser::jumpTo(const std::optional<QString> &key)
{
    // With no key nothing moves and false is returned. tabChanged uses this to leave m_chosen
    // unchanged.
    if (!key || !m_browser)
        return false;
    m_browser->go_to(*key);
    m_browser->select_key(key);
    return true;
}

// --- the user's moves -----------------------------------------------------------------------------

void TSmallBrowser::goToRecord()
{
    const QString typed = m_history->currentText().trimmed();
    if (typed.isEmpty() || !m_source || !m_browser)
        return;
    // m_chosen changes only when the index holds the typed number, so OK never takes a number that
    // was not found.
    if (const std::optional<QString> key = m_source->searchRecord(typed)) {
        m_browser->select_key(key);
        m_browser->go_to(*key);
        m_chosen = typed;
    }
}

void TSmallBrowser::search()
{
    if (!m_source || !m_browser)
        return;
    // When nothing is found the browser stays where it was.
    if (const std::optional<QString> key = m_source->searchText(m_search->text())) {
        m_browser->select_key(key);
        m_browser->go_to(*key);
    }
    // In the tree mode the tree follows the browser's selected entry after each search.
    if (m_mode == Mode::Tree)
        rebuildTree();
}

void TSmallBrowser::tabChanged(int tab)
{
    // Ignored while tabs are built or switched by code, and when the tab is already the current
    // one.
    if (m_switchingTabs || tab == m_currentTab)
        return;
    showTab(tab, std::nullopt);
    const QString typed = m_history->currentText().trimmed();
    if (typed.isEmpty() || !m_source)
        return;
    // At the record of the history when this index has it; at its first entry otherwise.
    if (jumpTo(m_source->searchRecord(typed)))
        m_chosen = typed;
}

void TSmallBrowser::searchInAuthorityFile()
{
    if (!m_source || !m_catalogue || !authoritySearch)
        return;
    // The authority search does nothing on the collection's own cursor (index code 99).
    if (m_source->cursor().indexCode == PickerRules::kCollectionIndexCode)
        return;
    const std::optional<QString> heading = authoritySearch(*m_catalogue, m_source->cursor(), m_search->text());
    if (!heading)
        return;
    // The heading found replaces the search text and is searched for at once.
    m_search->setText(*heading);
    search();
}

void TSmallBrowser::zoom(double factor)
{
    if (!m_browser)
        return;
    // Example: 60 × 1.25 rounds to 75, and 75 × 0.8 gives 60 again. The new height is kept only
    // when the browser accepts it, so a refused size leaves the old zoom.
    const int height = qRound(m_cellHeight * factor);
    if (m_browser->set_cell_height(height))
        m_cellHeight = height;
}

void TSmallBrowser::chooseFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_panel->font(), this, QStringLiteral("Czcionka"));
    // Cancelling the font dialog leaves the font as it was.
    if (!chosen)
        return;
    // The font is kept apart from the panel, so saveSettings writes only a font that was actually
    // set.
    m_panelFont = font;
    m_fontSet = true;
    m_panel->setFont(font);
    if (m_browser)
        m_browser->relayout();
}

void TSmallBrowser::accept()
{
    if (m_mode == Mode::Tree) {
        const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
        if (selected.isEmpty()) {
            Messages::showError(QStringLiteral("Najpierw trzeba zaznaczyć wiersz"));
            return;
        }
        // In the tree mode the answer is the value stored for the selected row. The row's position
        // in m_treeValues sits in its user data.
        const int row = selected.first()->data(0, Qt::UserRole).toInt();
        closeWithOk(m_treeValues.value(row));
        return;
    }
    if (m_chosen.isEmpty()) {
        Messages::showError(QStringLiteral("Najpierw trzeba zaznaczyć rekord"));
        return;
    }
    // The kind check is skipped when anyKind is set, as for readers and tree picks. Otherwise the
    // choice must begin with the start record's kind or, in a collection, with an allowed kind.
    if (!m_anyKind
        && !PickerRules::kindPasses(m_chosen, m_referenceKind, m_catalogue->databaseType(), m_mode == Mode::Collection,
                                    m_allowedKinds)) {
        Messages::showError(QStringLiteral("Rodzaj wskazanego rekordu nie jest odpowiedni"));
        return;
    }
    closeWithOk(m_chosen);
}

void TSmallBrowser::closeWithOk(const QString &result)
{
    // m_result is set before QDialog::accept ends exec, so run returns it.
    m_result = result;
    QDialog::accept();
}

void TSmallBrowser::done(int result)
{
    // Every way of ending, accept or reject alike, passes through done. The structure window and
    // the application filter are therefore removed here.
    closeStructureWindow();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::done(result);
}

void TSmallBrowser::closeWithoutChoice()
{
    // Only a running picker is rejected; when it is hidden this does nothing.
    if (isVisible())
        reject();
}

void TSmallBrowser::closeEvent(QCloseEvent *event)
{
    closeStructureWindow();
    QDialog::closeEvent(event);
}

bool TSmallBrowser::event(QEvent *event)
{
    // Coming back to the picker closes the structure window. In the collection mode the focus
    // stays where it was.
    if (event->type() == QEvent::WindowActivate) {
        closeStructureWindow();
        if (m_okPanel->isVisible() && m_mode != Mode::Collection)
            m_ok->setFocus();
    }
    return QDialog::event(event);
}

// Page Up, Page Down, Up and Down move the browser wherever the focus is in the window; the wheel
// scrolls it from anywhere but the structure tree.
bool TSmallBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // Events pass untouched when there is no browser or the object is not a widget.
    if (!m_browser || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // The filter sees the whole application's events, so only widgets inside this window are
    // handled; the structure window's are not.
    if (widget->window() != this)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter in the history box is "Idź do" (once: the box would hand the key on again).
            if (watched == m_history->lineEdit()) {
                goToRecord();
                return true;
            }
            // Enter on "OK", which has the focus when the window opens, presses it.
            if (watched == m_ok) {
                accept();
                return true;
            }
            break;
        // The arrows move the current entry, as in the main window's indexes.
        case Qt::Key_Up: m_browser->select_previous(); return true;
        case Qt::Key_Down: m_browser->select_next(); return true;
        case Qt::Key_PageUp: m_browser->page_up(); return true;
        case Qt::Key_PageDown: m_browser->page_down(); return true;
        default: break;
        }
    } else if (event->type() == QEvent::Wheel) {
        // The browser and the tree scroll themselves. A wheel anywhere else in the window scrolls
        // the browser by its vertical delta.
        const bool own = widget == m_browser || m_browser->isAncestorOf(widget) || widget == m_tree
                         || m_tree->isAncestorOf(widget);
        if (!own) {
            m_browser->wheelBy(static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- what the source tells ----------------------------------------------------------------------

void TSmallBrowser::putOnTop(const QString &record)
{
    QStringList items;
    for (int i = 0; i < m_history->count(); ++i)
        items << m_history->itemText(i);
    // Signals are blocked so that rebuilding the box reports no change of its current item.
    m_history->blockSignals(true);
    m_history->clear();
    m_history->addItems(PickerRules::withOnTop(items, record));
    m_history->setCurrentIndex(0);
    m_history->blockSignals(false);
}

void TSmallBrowser::sourceCallback(const QString &kind, const QString &text, const QString &key)
{
    // "!" and "*" report a chosen record in text, and "*" also closes with it when OK is shown and
    // the kind passes. Every other kind is a link action.
    if (kind == QLatin1String("!") || kind == QLatin1String("*")) {
        putOnTop(text);
        m_chosen = text;
        if (m_mode == Mode::Tree) {
            // In the tree mode a choice only redraws the tree for the entry's key and never closes
            // the picker.
            rebuildTree(key);
            return;
        }
        if (kind != QLatin1String("*") || !m_okPanel->isVisible())
            return;
        if (!m_anyKind
            && !PickerRules::kindPasses(text, m_referenceKind, m_catalogue->databaseType(), m_mode == Mode::Collection,
                                        m_allowedKinds)) {
            Messages::showError(QStringLiteral("Rodzaj wskazanego rekordu nie jest odpowiedni"));
            return;
        }
        closeWithOk(text);
        return;
    }
    // A link may change tabs, which replaces the source that is telling: it runs once the source
    // has finished.
    QTimer::singleShot(0, this, [this, text, key] {
        if (m_source)
            linkAction(text, key);
    });
}

void TSmallBrowser::linkAction(const QString &action, const QString &key)
{
    const PickerRules::Action a = PickerRules::classify(action);
    using K = PickerRules::Action::Kind;
    switch (a.kind) {
    case K::Picture:
    case K::OutsideProgram: {
        // Pictures and outside programs go through the router. A kind that run has not plugged is
        // not served, and the action does nothing.
        IndexAction routed;
        routed.action = action;
        if (a.kind == K::Picture) {
            routed.kind = IndexAction::Kind::Picture;
            routed.fileName = a.fileName;
            routed.localFile = QStringLiteral("tmp.jpg");
        } else {
            routed.kind = IndexAction::Kind::OutsideProgram;
            routed.program = a.program;
            routed.parameters = a.parameters;
        }
        if (m_router.serves(routed.kind))
            m_router.perform(routed, m_source->recordOf(key).value_or(EntryRecord{key, 0, QString()}));
        break;
    }
    case K::RecordInIndex: showInIndex(a.indexName, a.recordNumber, true); break;
    case K::IndexAndText: showInIndex(a.indexName, a.text, false); break;
    case K::Relations: {
        const std::optional<EntryRecord> record = m_source->recordOf(key);
        if (m_browser)
            m_browser->select_key(key);
        // Only a record with a positive number opens the structure window, under its number in
        // index form.
        if (record && record->number > 0)
            openStructureWindow(m_catalogue->numbers().indexForm(record->displayNumber), a.linkKind);
        break;
    }
    case K::Structure:
        if (m_browser)
            m_browser->select_key(key);
        openStructureWindow(m_catalogue->numbers().indexForm(a.recordKey), a.linkKind);
        break;
    case K::Nothing: break;
    }
}

void TSmallBrowser::showInIndex(const QString &indexName, const QString &text, bool byRecordNumber)
{
    const std::optional<int> tab = PickerRules::indexByName(m_cursors, indexName, m_catalogue->databaseType());
    if (!tab)
        return;
    // The flag keeps tabChanged out of the switch, so the source is built once, by showTab.
    m_switchingTabs = true;
    m_tabs->setCurrentIndex(*tab);
    m_switchingTabs = false;
    showTab(*tab, std::nullopt);
    if (!m_source)
        return;
    const std::optional<QString> key = byRecordNumber ? m_source->searchRecord(text) : m_source->searchText(text);
    jumpTo(key);
}

// --- the structure pick window --------------------------------------------------------------------

void TSmallBrowser::openStructureWindow(const QString &record, const QString &linkKind)
{
    // The window needs the openStructure hook and a non-blank record. Any window already open is
    // closed first.
    if (!openStructure || record.trimmed().isEmpty())
        return;
    closeStructureWindow();
    StructureRequest request;
    request.catalogue = m_catalogue;
    request.record = record;
    request.linkKind = linkKind;
    // The tree format is passed only in the tree mode, and 0 everywhere else.
    request.treeFormat = m_mode == Mode::Tree ? m_treeFormat : 0;
    request.goTo = [this](const QString &text) { return structureGoTo(text); };
    request.choose = [this](const QString &text) { return structureChoose(text); };
    QWidget *window = openStructure(request);
    if (!window)
        return;
    // The window is kept so that event, done and closeEvent can close it.
    m_structureWindow = window;
    // Beside the picker, where it hides nothing of it.
    window->move(frameGeometry().topRight() + QPoint(8, 0));
    window->show();
}

void TSmallBrowser::closeStructureWindow()
{
    QWidget *window = m_structureWindow.data();
    // A window that is null or already hidden is left alone.
    if (window != nullptr && window->isVisible())
        window->close();
}

bool TSmallBrowser::structureGoTo(const QString &text)
{
    // In the tree mode, going to a record from the structure window moves the browser. In every
    // other mode it takes the record and closes the picker with it.
    if (m_mode == Mode::Tree) {
        if (!m_source)
            return false;
        const std::optional<QString> key = m_source->searchRecord(text);
        if (!key || !m_browser)
            return false;
        m_browser->select_key(key);
        m_browser->go_to(*key);
        return true;
    }
    putOnTop(text);
    m_chosen = text;
    closeWithOk(text);
    return true;
}

bool TSmallBrowser::structureChoose(const QString &text)
{
    // A choice made in the structure window ends only tree picks. An empty choice is recorded but
    // closes nothing.
    if (m_mode != Mode::Tree)
        return false;
    m_structureChoice = text;
    if (text.isEmpty())
        return false;
    closeWithOk(text);
    return true;
}

// --- the tree of the selected record --------------------------------------------------------------

void TSmallBrowser::rebuildTree(const std::optional<QString> &key)
{
    m_tree->clear();
    m_treeItems.clear();
    m_treeValues.clear();
    // The key handed in by a choice wins; otherwise the browser's selected entry is used.
    const std::optional<QString> selected = key ? key : (m_browser ? m_browser->selectedKey() : std::nullopt);
    if (!selected || !m_source)
        return;
    // The entry drawn in the tree format for this one look, the cursor's own format kept.
    vesk_order &cursor = m_source->cursor();
    const qint32 kept = cursor.selector;
    cursor.selector = m_treeFormat;
    const std::optional<QStringList> lines = m_source->lines(*selected);
    cursor.selector = kept;
    if (!lines)
        return;
    // Rows come parent first: a row's parent is the position in m_treeItems of an item already
    // made, or -1 for a top row. Each item's user data is its position in m_treeValues, which
    // accept reads back.
    for (const TreeRow &row : TreeRowLines::parse(*lines)) {
        QTreeWidgetItem *item = row.parent < 0 ? new QTreeWidgetItem(m_tree)
                                               : new QTreeWidgetItem(m_treeItems[std::size_t(row.parent)]);
        item->setText(0, row.caption);
        item->setData(0, Qt::UserRole, int(m_treeValues.size()));
        m_treeItems.push_back(item);
        m_treeValues << row.value;
    }
    m_tree->expandAll();
}

// --- popup and settings ---------------------------------------------------------------------------

void TSmallBrowser::addPopupCommand(const QString &caption, std::function<void(const QString &)> command)
{
    QAction *item = m_popup->addAction(caption);
    // Each command gets the top history entry, the record most recently put on top, or an empty
    // string when the history is empty.
    connect(item, &QAction::triggered, this, [this, command = std::move(command)] {
        if (command)
            command(m_history->count() > 0 ? m_history->itemText(0) : QString());
    });
}

void TSmallBrowser::clearPopupCommands()
{
    m_popup->clear();
}

void TSmallBrowser::loadSettings(const TMultiIniFile &ini)
{
    const QRect designed = geometry();
    // Missing keys fall back to the current geometry, so an ini without the section leaves the
    // window as designed.
    const int x = ini.readInteger(kSection, QStringLiteral("x"), designed.x());
    const int y = ini.readInteger(kSection, QStringLiteral("y"), designed.y());
    const int dx = ini.readInteger(kSection, QStringLiteral("dx"), width());
    const int dy = ini.readInteger(kSection, QStringLiteral("dy"), height());
    // The window moves only when a stored x or y exists. It then counts as placed, so saving
    // writes the place back.
    if (ini.valueExists(kSection, QStringLiteral("x")) || ini.valueExists(kSection, QStringLiteral("y"))) {
        move(x, y);
        m_placed = true;
    }
    if (dx > 0 && dy > 0)
        resize(dx, dy);
    const int h = ini.readInteger(kSection, QStringLiteral("h"), kDefaultCellHeight);
    // Heights of 25 or less are not taken: a stored 20 gives the default 60.
    m_cellHeight = h > 25 ? h : kDefaultCellHeight;
    const QString family = ini.readString(kSection, QStringLiteral("czcionka"));
    const int size = ini.readInteger(kSection, QStringLiteral("wielkość"), 0);
    QFont font = m_panel->font();
    if (!family.isEmpty())
        font.setFamily(family);
    if (size > 0)
        font.setPointSize(size);
    // The font is set only when a family or a size was stored, and each of them changes only its
    // own part.
    if (!family.isEmpty() || size > 0) {
        m_panelFont = font;
        m_fontSet = true;
        m_panel->setFont(font);
    }
}

void TSmallBrowser::saveSettings(TMultiIniFile &ini)
{
    // A window never shown has no place of its own yet: the designed one stays.
    if (m_placed) {
        ini.writeInteger(kSection, QStringLiteral("x"), x());
        ini.writeInteger(kSection, QStringLiteral("y"), y());
    }
    ini.writeInteger(kSection, QStringLiteral("dx"), width());
    ini.writeInteger(kSection, QStringLiteral("dy"), height());
    ini.writeInteger(kSection, QStringLiteral("h"), m_cellHeight);
    // With no font set, an empty family and size 0 are written, which loadSettings reads as
    // nothing to set.
    ini.writeString(kSection, QStringLiteral("czcionka"), m_fontSet ? m_panelFont.family() : QString());
    ini.writeInteger(kSection, QStringLiteral("wielkość"), m_fontSet ? m_panelFont.pointSize() : 0);
}
