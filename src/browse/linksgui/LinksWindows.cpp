/*
 * Builds the two links windows on one shared view. `StructureView` shows the tree that
 * `StructureBuilder` reads, a go-to and search row, and a lower panel where an LMBrowser shows the
 * selected record drawn with the catalogue's selector, fed through a `DescriptionSource`.
 * `TSchematPowiazan` is a main window for one link kind, with record commands, structure edits
 * (add links, remove a link, sort) and record programs. Each edit holds `m_changing`, so outside
 * `refreshLinks` calls are ignored until the edit rebuilds once. `TPowiazaniaVesk` is a dialog
 * that either returns the chosen number from `pick` or, opened for a picker, hands numbers or
 * tree-format row values to its hooks. Both windows reach the rest of the program only through the
 * callbacks in `LinksServices`, each checked before it is called.
 */
#include "browse/linksgui/LinksWindows.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMbutton.h"
#include "browse/gui/PictureCache.h"
#include "browse/links/LinksRules.h"
#include "browse/links/TreeRowLines.h"

#include "session/catalogue/ServerIndexes.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kDisplayLine = 7;
const QString kInCollection = QStringLiteral("pow-kole.bmp");
const QString kNotInCollection = QStringLiteral("pow-pust.bmp");

// The display line of a record's own entry drawn with a format, split into its lines; empty when
// the record has no entry.
QStringList drawnRecord(vesk_files &catalogue, const QString &key, qint32 format)
{
    TVeskClient *client = catalogue.client();
    // With no client or an empty key the description is empty and no request is sent.
    if (!client || key.isEmpty())
        return {};
    // First-generation catalogues keep their own entries in a different index, so the index is
    // chosen by generation.
    const int index = ServerIndex::recordsIndex(catalogue.databaseType() == DatabaseType::Vesk1);
    const std::unique_ptr<TVeskRecord> entry = client->GetFirstEntry(index, format, ServerIndex::kOwnEntry, key);
    // An entry with fewer than 7 lines has no display line, and is treated like a missing entry.
    if (!entry || entry->count < kDisplayLine)
        return {};
    // Each CR-separated part of the display line becomes one line of the browser.
    return entry->line(kDisplayLine).split(u'\r');
}

QPushButton *plainButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // No button in these windows becomes an automatic default, so Enter in the number or search
    // field only triggers that field's own handler.
    button->setAutoDefault(false);
    return button;
}

QPushButton *findButton(const QWidget *window, const QString &caption)
{
    // The first button whose caption matches exactly is returned, or null when there is none.
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->text() == caption)
            return candidate;
    return nullptr;
}

// The commands both windows have for the selected record.
namespace RecordCommands {

// The program knows the kind of a number (on first-generation catalogues it has none); without
// it, the number's first character.
QString kindOf(const LinksServices &services, const QString &number)
{
    return services.kindOfNumber ? services.kindOfNumber(number) : number.left(1);
}

bool available(const LinksServices &services, const QString &number)
{
    // An empty number is never available; without a `kindAvailable` callback, every kind counts as
    // available.
    return !number.isEmpty() && (!services.kindAvailable || services.kindAvailable(kindOf(services, number)));
}

void open(const LinksServices &services, const StructureView &view)
{
    const QString number = view.selectedNumber();
    if (!number.isEmpty() && services.openRecord)
        services.openRecord(kindOf(services, number), number);
}

void showOpen(const LinksServices &services)
{
    if (services.showOpenRecords)
        services.showOpenRecords();
}

void add(const LinksServices &services, StructureView &view, const RecordNumbers &numbers)
{
    const QString number = view.selectedNumber();
    if (number.isEmpty() || !services.createLinkedRecord)
        return;
    const QString made = services.createLinkedRecord(number);
    // A blank result means no record was made. Otherwise the new number is put into display form
    // and added under the selected node.
    if (!made.trimmed().isEmpty())
        view.addChild(numbers.displayForm(made));
}

// False when the window has no record left to show.
bool remove(const LinksServices &services, StructureView &view)
{
    const QString number = view.selectedNumber();
    // Returns true when nothing was deleted, so the window stays open; otherwise it returns
    // whether the tree still holds a numbered record.
    if (number.isEmpty() || !services.deleteRecord || !services.deleteRecord(number))
        return true;
    return view.removeRecord(number);
}

} // namespace RecordCommands

} // namespace

// --- DescriptionSource ---------------------------------------------------------------------------

QString DescriptionSource::show(const QStringList &lines)
{
    m_lines = lines;
    m_empty = lines.isEmpty();
    // Each `show` increases the generation, and the key handed out is that generation's number.
    // After the third show the key is "3", so a browser still asking for "2" gets nothing from
    // `lines`.
    ++m_generation;
    return QString::number(m_generation);
}

std::optional<QString> DescriptionSource::first()
{
    // Empty content has no first key, so the browser shows an empty panel.
    if (m_empty)
        return std::nullopt;
    return QString::number(m_generation);
}

std::optional<QStringList> DescriptionSource::lines(const QString &key)
{
    if (m_empty || key != QString::number(m_generation))
        return std::nullopt;
    return m_lines;
}

void DescriptionSource::action(const QString &, const QString &action)
{
    // The "!" and "*" actions are not passed on; any other action goes to the callback given at
    // construction.
    if (action != QLatin1String("!") && action != QLatin1String("*") && m_onAction)
        m_onAction(action);
}

// --- StructureView -------------------------------------------------------------------------------

StructureView::StructureView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rekord:"), this));
    m_number = new QLineEdit(this);
    m_number->setMaximumWidth(140);
    top->addWidget(m_number);
    m_goTo = plainButton(QStringLiteral("Idź do"), this);
    top->addWidget(m_goTo);
    top->addSpacing(16);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("fragment opisu"));
    top->addWidget(m_search, 1);
    m_searchButton = plainButton(QStringLiteral("Wyszukaj"), this);
    top->addWidget(m_searchButton);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_tree = new QTreeWidget(splitter);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    auto *bottom = new QStackedWidget(splitter);
    m_bottom = bottom;
    // Panel actions are passed on together with the record selected when the action arrives.
    m_descriptionSource = std::make_unique<DescriptionSource>([this](const QString &action) {
        if (m_services && m_services->panelAction)
            m_services->panelAction(action, selectedNumber());
    });
    // The description in a sunken frame, as the tree above it.
    auto *frame = new QFrame(bottom);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    m_descriptionFrame = frame;
    auto *frameLayout = new QVBoxLayout(m_descriptionFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_description = new LMBrowser(*m_descriptionSource, false, std::nullopt, 100, m_descriptionFrame);
    // The browser's own buttons are hidden; the panel shows only the description.
    for (int i = 0; i < LMBrowser::kButtonCount; ++i)
        m_description->button(i)->hide();
    // Resizes of the browser are caught so that its cell can be fitted to the panel.
    m_description->installEventFilter(this);
    frameLayout->addWidget(m_description);
    bottom->addWidget(m_descriptionFrame);
    splitter->addWidget(m_tree);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({320, 130});
    layout->addWidget(splitter, 1);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The number field follows the selection. The description is refreshed before
        // `selectionChanged` is emitted, so windows updating their commands see the new record.
        m_number->setText(item ? item->data(0, kNumberRole).toString() : QString());
        refreshDescription();
        emit selectionChanged();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double-click also selects the item, so handlers of `nodeDoubleClicked` read the
        // clicked record through `selectedNumber`.
        select(item);
        emit nodeDoubleClicked(item);
    });
    connect(m_goTo, &QPushButton::clicked, this, [this] { emit goToRequested(m_number->text().trimmed()); });
    connect(m_number, &QLineEdit::returnPressed, this, [this] { emit goToRequested(m_number->text().trimmed()); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(m_search->text()); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
}

StructureView::~StructureView()
{
    delete m_description; // before the source it reads
}

bool StructureView::eventFilter(QObject *watched, QEvent *event)
{
    // The one cell fills the panel.
    // (after the browser has taken its new size: a cell is never taller than the panel).
    if (watched == m_description && event->type() == QEvent::Resize)
        QTimer::singleShot(0, m_description, [this] { fitDescription(); });
    return QWidget::eventFilter(watched, event);
}

void StructureView::setCatalogue(vesk_files *catalogue, const LinksServices *services)
{
    m_catalogue = catalogue;
    m_services = services;
}

QIcon StructureView::pictureOf(qint64 value) const
{
    const bool in = m_services && m_services->inLocalCollection && value > 0 && m_services->inLocalCollection(value);
    return QIcon(QPixmap::fromImage(PictureCache::instance().file(in ? kInCollection : kNotInCollection)));
}

QString StructureView::build(const QString &record, qint32 format)
{
    m_tree->clear();
    // Both the widgets and the stored build are cleared before any early return, so the tree of an
    // earlier record never stays.
    m_built = StructureBuild();
    // Without a catalogue, a client or a record, the view stays empty and the description is
    // cleared.
    if (!m_catalogue || !m_catalogue->client() || record.trimmed().isEmpty()) {
        refreshDescription();
        return {};
    }
    m_built = StructureBuilder(*m_catalogue).build(record, format);
    const StructureTree &structure = m_built.tree;
    // The two icons are made once per build and shared by all items.
    const QIcon in = QIcon(QPixmap::fromImage(PictureCache::instance().file(kInCollection)));
    const QIcon out = QIcon(QPixmap::fromImage(PictureCache::instance().file(kNotInCollection)));
    const bool asks = m_services && m_services->inLocalCollection;
    // Items are indexed like the nodes. A node's parent always has a lower index, so
    // `made[parent]` is already filled when a child is made.
    std::vector<QTreeWidgetItem *> made(std::size_t(structure.size()), nullptr);
    QList<QTreeWidgetItem *> topItems;
    for (int i = 0; i < structure.size(); ++i) {
        const StructureNode &node = structure.node(i);
        auto *item = node.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(made[std::size_t(node.parent)]);
        item->setText(0, node.caption);
        // The node role keeps the index into `m_built.tree`; items added later by `addChild` have
        // no node and carry -1.
        item->setData(0, kNodeRole, i);
        item->setData(0, kNumberRole, node.number);
        item->setData(0, kValueRole, node.value);
        item->setIcon(0, asks && node.value > 0 && m_services->inLocalCollection(node.value) ? in : out);
        if (node.parent < 0)
            topItems << item;
        made[std::size_t(i)] = item;
    }
    m_tree->addTopLevelItems(topItems);
    m_tree->expandAll();
    // The record the window was opened for is selected; when it is not in the tree, the first node
    // is selected. An empty tree causes no selection change, so the description is refreshed
    // directly.
    if (m_built.selected >= 0)
        select(made[std::size_t(m_built.selected)]);
    else if (!made.empty())
        select(made.front());
    else
        refreshDescription();
    // The error text is returned while the tree keeps whatever was read up to the error.
    return m_built.error;
}

QTreeWidgetItem *StructureView::selectedItem() const
{
    return m_tree->currentItem();
}

QString StructureView::selectedNumber() const
{
    const QTreeWidgetItem *item = selectedItem();
    return item ? item->data(0, kNumberRole).toString() : QString();
}

qint64 StructureView::selectedValue() const
{
    const QTreeWidgetItem *item = selectedItem();
    return item ? item->data(0, kValueRole).toLongLong() : 0;
}

QList<qint64> StructureView::selectedAncestors() const
{
    QList<qint64> out;
    // The walk goes up through the item parents, nearest first, collecting their record values.
    for (const QTreeWidgetItem *at = selectedItem() ? selectedItem()->parent() : nullptr; at; at = at->parent())
        out << at->data(0, kValueRole).toLongLong();
    return out;
}

void StructureView::select(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

QList<QTreeWidgetItem *> StructureView::items() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        out << *it;
    return out;
}

bool StructureView::search(const QString &text)
{
    const QList<QTreeWidgetItem *> all = items();
    if (all.isEmpty() || text.isEmpty())
        return false;
    const QString wanted = text.toUpper();
    // With the selection at 3 of 5 items, the search checks 4, 0, 1, 2 and finally 3, so repeated
    // searches cycle through the matches. With no selection (-1) it starts at item 0. The search
    // ignores letter case.
    const qsizetype start = all.indexOf(selectedItem()); // -1: from the top
    for (qsizetype step = 1; step <= all.size(); ++step) {
        QTreeWidgetItem *candidate = all[(start + step) % all.size()];
        if (candidate->text(0).toUpper().contains(wanted)) {
            select(candidate);
            return true;
        }
    }
    return false;
}

void StructureView::addChild(const QString &number)
{
    QTreeWidgetItem *parent = selectedItem();
    if (!parent)
        return;
    // The value is derived through the record's key. Without a catalogue it is 0, which counts as
    // unknown and gets the "not in collection" icon.
    const qint64 value = m_catalogue ? m_catalogue->numbers().keyToNumber(StructureBuilder(*m_catalogue).keyOf(number)) : 0;
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, QStringLiteral("Nowy rekord"));
    // -1 marks an item that has no node in the stored build.
    item->setData(0, kNodeRole, -1);
    item->setData(0, kNumberRole, number);
    item->setData(0, kValueRole, value);
    item->setIcon(0, pictureOf(value));
    parent->setExpanded(true);
}

bool StructureView::removeRecord(const QString &number)
{
    // Children of a removed node go with it; a node already gone is not visited again.
    for (;;) {
        QTreeWidgetItem *found = nullptr;
        // The item list is taken anew after each delete, because deleting an item also deletes its
        // children, whose pointers an old list would still hold.
        for (QTreeWidgetItem *item : items())
            if (item->data(0, kNumberRole).toString() == number) {
                found = item;
                break;
            }
        if (!found)
            break;
        delete found;
    }
    // The view still has a record as long as any item carries a number.
    for (QTreeWidgetItem *item : items())
        if (!item->data(0, kNumberRole).toString().isEmpty())
            return true;
    return false;
}

void StructureView::updateMembership(qint64 value)
{
    // The same record may appear in several nodes, so every item with this value gets the new
    // icon.
    for (QTreeWidgetItem *item : items())
        if (item->data(0, kValueRole).toLongLong() == value)
            item->setIcon(0, pictureOf(value));
    // The description of a record in the collection carries an extra line, so it is redrawn when
    // the selected record's membership changes.
    if (selectedValue() == value)
        refreshDescription();
}

void StructureView::refreshDescription()
{
    QStringList lines;
    if (m_catalogue && selectedItem() && !selectedNumber().isEmpty()) {
        lines = drawnRecord(*m_catalogue, StructureBuilder(*m_catalogue).keyOf(selectedNumber()), m_catalogue->selector());
        const qint64 value = selectedValue();
        // The extra line is added only when the record was drawn, never to an empty description.
        if (!lines.isEmpty() && value > 0 && m_services && m_services->inLocalCollection
            && m_services->inLocalCollection(value))
            lines << QChar(0x1B) + QStringLiteral("Bkolekcja|") + QString::number(value) + QStringLiteral("||kolekcja.bmp");
    }
    // A new generation makes the browser read the new lines. `home` then starts the view at the
    // top.
    m_descriptionSource->show(lines);
    fitDescription();
    m_description->home();
}

void StructureView::fitDescription()
{
    // A cell is always a little lower than its panel; the next one starts below the panel.
    const int height = m_description->height() - 1;
    // Example: a browser 131 pixels high gets cells of 130. Heights of 30 or less, and a height
    // the cell already has, are left alone.
    if (height > 30 && m_description->cellHeight() != height)
        m_description->set_cell_height(height);
}

void StructureView::replaceDescription(QWidget *widget)
{
    // `m_bottom` is the stacked widget made in the constructor.
    auto *bottom = static_cast<QStackedWidget *>(m_bottom);
    if (!widget) {
        // A null widget brings the record description back.
        bottom->setCurrentWidget(m_descriptionFrame);
        return;
    }
    // A widget is added to the stack only once and reused by later calls.
    if (bottom->indexOf(widget) < 0)
        bottom->addWidget(widget);
    bottom->setCurrentWidget(widget);
}

// --- TSchematPowiazan ----------------------------------------------------------------------------

TSchematPowiazan::TSchematPowiazan(LinksServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Schemat powiązań"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    m_view = new StructureView(central);
    // The view has no catalogue until `showLinks`, so builds before then show nothing.
    m_view->setCatalogue(nullptr, &m_services);

    auto *buttons = new QHBoxLayout;
    struct Command {
        const char16_t *button;
        const char16_t *menu;
        void (TSchematPowiazan::*run)();
    };
    // Each row gives the button caption, the menu caption and the member to run; a null member
    // runs `showOpen`.
    const Command commands[] = {
        {u"Otwórz rekord", u"Otwórz", &TSchematPowiazan::openRecord},
        {u"Pokaż otwarte rekordy", u"Pokaż otwarte rekordy", nullptr},
        {u"Dodaj rekord", u"Dodaj", &TSchematPowiazan::addRecord},
        {u"Usuń rekord", u"Usuń", &TSchematPowiazan::deleteRecord},
    };
    QMenu *recordMenu = menuBar()->addMenu(QStringLiteral("Rekord"));
    for (const Command &command : commands) {
        QPushButton *button = plainButton(QString::fromUtf16(command.button), central);
        QAction *action = recordMenu->addAction(QString::fromUtf16(command.menu));
        // The command is copied into the lambda, since the table ends with the constructor.
        const auto run = [this, command] {
            if (command.run)
                (this->*command.run)();
            else
                RecordCommands::showOpen(m_services);
        };
        connect(button, &QPushButton::clicked, this, run);
        connect(action, &QAction::triggered, this, run);
        // The button follows its action's enabled state, so `updateCommands` has to change only
        // the actions.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        // `m_recordCommands` holds the actions in table order.
        m_recordCommands << action;
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    setCentralWidget(central);

    QMenu *structureMenu = menuBar()->addMenu(QStringLiteral("Struktura"));
    connect(structureMenu->addAction(QStringLiteral("Dodaj powiązania")), &QAction::triggered, this, &TSchematPowiazan::addLinks);
    connect(structureMenu->addAction(QStringLiteral("Usuń z powiązań")), &QAction::triggered, this, &TSchematPowiazan::removeLink);
    m_sortMenu = structureMenu->addMenu(QStringLiteral("Sortuj składniki"));
    m_programsMenu = menuBar()->addMenu(QStringLiteral("Operacja"));
    // The "Operacja" menu stays hidden until `fillPrograms` finds programs.
    m_programsMenu->menuAction()->setVisible(false);

    connect(m_view, &StructureView::selectionChanged, this, [this] {
        updateCommands();
        if (m_services.currentRecordChanged && !m_view->selectedNumber().isEmpty())
            m_services.currentRecordChanged(m_view->selectedNumber());
    });
    connect(m_view, &StructureView::goToRequested, this, &TSchematPowiazan::goTo);
    connect(m_view, &StructureView::nodeDoubleClicked, this, &TSchematPowiazan::toggle);
    resize(640, 560);
    updateCommands();
}

TSchematPowiazan::~TSchematPowiazan() = default;

QPushButton *TSchematPowiazan::button(const QString &caption) const
{
    return findButton(this, caption);
}

QAction *TSchematPowiazan::command(const QString &caption) const
{
    for (QAction *action : findChildren<QAction *>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void TSchematPowiazan::showLinks(vesk_files &catalogue, const QString &record, const QString &linkKind)
{
    m_catalogue = &catalogue;
    m_view->setCatalogue(&catalogue, &m_services);
    const StructureBuilder builder(catalogue);
    // The caption of a first-generation catalogue names the record in display form, whatever form
    // the caller gave.
    m_kind = LinksRules::kindOf(catalogue.databaseType(), catalogue.description().formats, linkKind,
                                catalogue.numbers().displayForm(builder.keyOf(record)));
    setWindowTitle(m_kind.caption);
    // Clearing the menu removes the earlier catalogue's orders before this catalogue's orders are
    // added.
    m_sortMenu->clear();
    for (const QString &order : catalogue.description().sortOrders)
        connect(m_sortMenu->addAction(order), &QAction::triggered, this, [this, order] { sortComponents(order); });
    m_sortMenu->setEnabled(!m_sortMenu->isEmpty());
    fillPrograms();
    show();
    raise();
    // A kind the catalogue cannot show gets an empty tree, and the caption already carries the
    // reason.
    if (m_kind.available) {
        rebuild(record);
    } else {
        m_view->build(QString(), 0);
        updateCommands();
    }
}

void TSchematPowiazan::refreshLinks(const QString &record)
{
    // The window's own changes rebuild the tree once when they are done.
    if (m_changing)
        return;
    // Rebuilds only while the window is shown, has a catalogue and its kind is available.
    if (isVisible() && m_catalogue && m_kind.available)
        rebuild(record);
}

void TSchematPowiazan::rebuild(const QString &record)
{
    // The kind's format decides the build; 0 climbs the parents.
    const QString error = m_view->build(record, m_kind.format);
    updateCommands();
    if (!error.isEmpty())
        Messages::showError(error);
}

void TSchematPowiazan::fillPrograms()
{
    m_programsMenu->clear();
    const QStringList programs = m_services.recordPrograms ? m_services.recordPrograms() : QStringList();
    for (int i = 0; i < programs.size(); ++i)
        connect(m_programsMenu->addAction(programs[i]), &QAction::triggered, this, [this, i] {
            const QString number = m_view->selectedNumber();
            if (number.isEmpty())
                Messages::showError(QStringLiteral("Brak wyróżnionego rekordu"));
            else if (m_services.runRecordProgram)
                m_services.runRecordProgram(i, number);
        });
    m_programsMenu->menuAction()->setVisible(!programs.isEmpty());
}

void TSchematPowiazan::updateCommands()
{
    const QString number = m_view->selectedNumber();
    const bool available = RecordCommands::available(m_services, number);
    for (QAction *action : m_recordCommands)
        action->setEnabled(available || action->text() == QStringLiteral("Pokaż otwarte rekordy"));
    for (const QString &caption : {QStringLiteral("Dodaj powiązania"), QStringLiteral("Usuń z powiązań")})
        if (QAction *action = command(caption))
            action->setEnabled(!number.isEmpty());
}

void TSchematPowiazan::goTo()
{
    const QString number = m_view->numberField()->text().trimmed();
    if (number.isEmpty())
        return;
    if (m_services.goTo)
        m_services.goTo(number);
    // The window closes after handing over the number, even when no `goTo` callback is set.
    close();
}

void TSchematPowiazan::openRecord()
{
    RecordCommands::open(m_services, *m_view);
}

void TSchematPowiazan::addRecord()
{
    if (m_catalogue)
        RecordCommands::add(m_services, *m_view, m_catalogue->numbers());
}

void TSchematPowiazan::deleteRecord()
{
    // The window closes when no numbered record is left.
    if (!RecordCommands::remove(m_services, *m_view))
        close();
}

void TSchematPowiazan::toggle(QTreeWidgetItem *item)
{
    const qint64 value = item ? item->data(0, StructureView::kValueRole).toLongLong() : 0;
    // Nodes with no known record value, and windows without a toggle callback, are left alone.
    if (value <= 0 || !m_services.toggleInLocalCollection)
        return;
    m_services.toggleInLocalCollection(value);
    // Only icons and the description are updated; the tree is not rebuilt.
    m_view->updateMembership(value);
}

void TSchematPowiazan::addLinks()
{
    // `m_changing` is true until the method returns by any path. Refreshes caused by the link
    // changes are therefore ignored, and the window rebuilds once at the end.
    const QScopedValueRollback<bool> changing(m_changing, true);
    const QString selected = m_view->selectedNumber();
    if (!m_catalogue || selected.isEmpty())
        return;
    const QList<qint64> collection = m_services.localCollectionNumbers ? m_services.localCollectionNumbers() : QList<qint64>();
    if (collection.isEmpty()) {
        Messages::showWarning(AddLinksPlan::emptyCollection());
        return;
    }
    // The records left out are the selected record and the ancestors shown in the tree above it.
    const AddLinksPlan plan = AddLinksPlan::make(collection, m_view->selectedValue(), m_view->selectedAncestors());
    if (plan.toLink.empty()) {
        Messages::showWarning(plan.nothingToLink());
        return;
    }
    // "No" is the default answer, so linking happens only on an explicit "Yes".
    if (Messages::question(plan.question(), Messages::kNo) != Messages::kYes)
        return;
    const RecordNumbers &numbers = m_catalogue->numbers();
    for (const qint64 value : plan.toLink) {
        // A collection value becomes a key and then a display number for the callback.
        const QString number = numbers.displayForm(numbers.numberToKey(value));
        // Without a `changeRecordLink` callback, every record is reported as refused.
        const QString error = m_services.changeRecordLink ? m_services.changeRecordLink(number, selected)
                                                          : LinksRules::unavailable();
        if (!error.isEmpty())
            Messages::showError(AddLinksPlan::refused(number));
    }
    // The tree is rebuilt once, even when some records were refused.
    rebuild(selected);
}

void TSchematPowiazan::removeLink()
{
    const QScopedValueRollback<bool> changing(m_changing, true);
    const QString selected = m_view->selectedNumber();
    if (!m_catalogue || selected.isEmpty() || !m_services.changeRecordLink)
        return;
    // On first-generation catalogues "no parent" is written as the padded zero that
    // `StructureBuilder::isNoParent` accepts; other catalogues take an empty parent.
    const QString none = m_catalogue->databaseType() == DatabaseType::Vesk1 ? QStringLiteral("         0") : QString();
    const QString error = m_services.changeRecordLink(selected, none);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return;
    }
    rebuild(selected);
}

void TSchematPowiazan::sortComponents(const QString &order)
{
    const QScopedValueRollback<bool> changing(m_changing, true);
    const QString selected = m_view->selectedNumber();
    if (selected.isEmpty() || !m_services.sortComponents)
        return;
    // A non-empty error text is shown, and the tree is then left as it was.
    const QString error = m_services.sortComponents(selected, order);
    if (!error.isEmpty()) {
        Messages::showError(error);
        return;
    }
    rebuild(selected);
}

// --- TPowiazaniaVesk -----------------------------------------------------------------------------

TPowiazaniaVesk::TPowiazaniaVesk(LinksServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Powiązania rekordów VESK"));
    auto *layout = new QVBoxLayout(this);

    m_recordButtons = new QWidget(this);
    auto *recordRow = new QHBoxLayout(m_recordButtons);
    recordRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *open = plainButton(QStringLiteral("Otwórz rekord"), m_recordButtons);
    QPushButton *shown = plainButton(QStringLiteral("Pokaż otwarte rekordy"), m_recordButtons);
    QPushButton *add = plainButton(QStringLiteral("Dodaj rekord"), m_recordButtons);
    QPushButton *remove = plainButton(QStringLiteral("Usuń rekord"), m_recordButtons);
    for (QPushButton *button : {open, shown, add, remove})
        recordRow->addWidget(button);
    recordRow->addStretch(1);
    layout->addWidget(m_recordButtons);

    m_view = new StructureView(this);
    m_view->setCatalogue(nullptr, &m_services);
    layout->addWidget(m_view, 1);

    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    m_ok = plainButton(QStringLiteral("OK"), this);
    m_ok->setMinimumWidth(90);
    okRow->addWidget(m_ok);
    layout->addLayout(okRow);

    // These buttons run the same record commands as the main window's.
    connect(open, &QPushButton::clicked, this, [this] { RecordCommands::open(m_services, *m_view); });
    connect(shown, &QPushButton::clicked, this, [this] { RecordCommands::showOpen(m_services); });
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_catalogue)
            RecordCommands::add(m_services, *m_view, m_catalogue->numbers());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The dialog is dismissed when no record is left to show.
        if (!RecordCommands::remove(m_services, *m_view))
            reject();
    });
    // The record buttons follow the selection. In rows mode the rows of the newly selected record
    // are drawn again.
    connect(m_view, &StructureView::selectionChanged, this, [this, open, add, remove] {
        const bool available = RecordCommands::available(m_services, m_view->selectedNumber());
        for (QPushButton *button : {open, add, remove})
            button->setEnabled(available);
        fillRows();
    });
    connect(m_view, &StructureView::goToRequested, this, &TPowiazaniaVesk::goTo);
    // A picker goes to the record; otherwise a double-click closes the dialog with the clicked
    // record as its result.
    connect(m_view, &StructureView::nodeDoubleClicked, this, [this] {
        if (m_hooks)
            goTo();
        else
            accept();
    });
    connect(m_ok, &QPushButton::clicked, this, &TPowiazaniaVesk::accept);
    resize(620, 560);
}

TPowiazaniaVesk::~TPowiazaniaVesk() = default;

QPushButton *TPowiazaniaVesk::button(const QString &caption) const
{
    return findButton(this, caption);
}

void TPowiazaniaVesk::prepare(vesk_files &catalogue, const QString &record)
{
    m_catalogue = &catalogue;
    // The result is cleared, so a pick that is cancelled returns nothing.
    m_result.reset();
    m_view->setCatalogue(&catalogue, &m_services);
    // Rows mode applies only to a picker whose hooks carry a tree format.
    const bool rows = m_hooks && m_hooks->treeFormat != 0;
    // The rows panel is made on the first use and kept for later calls.
    if (rows && !m_rowsPanel) {
        m_rowsPanel = new QWidget(this);
        auto *panel = new QVBoxLayout(m_rowsPanel);
        panel->setContentsMargins(0, 0, 0, 0);
        m_rows = new QTreeWidget(m_rowsPanel);
        m_rows->setHeaderHidden(true);
        m_rows->setExpandsOnDoubleClick(false);
        panel->addWidget(m_rows, 1);
        auto *okRow = new QHBoxLayout;
        okRow->addStretch(1);
        QPushButton *rowOk = plainButton(QStringLiteral("OK"), m_rowsPanel);
        rowOk->setMinimumWidth(90);
        okRow->addWidget(rowOk);
        panel->addLayout(okRow);
        connect(rowOk, &QPushButton::clicked, this, &TPowiazaniaVesk::chooseRow);
        connect(m_rows, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
            m_rows->setCurrentItem(item);
            chooseRow();
        });
    }
    // In rows mode the rows panel takes the description's place; otherwise the description is
    // shown again.
    m_view->replaceDescription(rows ? m_rowsPanel : nullptr);
    // In rows mode the dialog's own OK is hidden, because the rows panel has its own.
    m_ok->setVisible(!rows);
    // A picker shows no record commands.
    m_recordButtons->setVisible(!m_hooks);
    // First-generation catalogues are climbed; the others draw the structure in their "drzewo" format.
    const qint32 format =
        catalogue.databaseType() == DatabaseType::Vesk1 ? 0 : catalogue.formatIdByType(QStringLiteral("drzewo"));
    if (format == 0)
        m_view->build(QString(), 0); // nothing of an earlier record stays
    const bool climbs = catalogue.databaseType() == DatabaseType::Vesk1;
    // A later-generation catalogue without a "drzewo" format gets only the unavailability message,
    // after the view has been cleared.
    const QString error = format != 0 || climbs ? m_view->build(record, format) : LinksRules::unavailable();
    fillRows();
    if (!error.isEmpty())
        Messages::showError(error);
}

std::optional<QString> TPowiazaniaVesk::pick(vesk_files &catalogue, const QString &record)
{
    m_hooks.reset();
    setModal(true);
    prepare(catalogue, record);
    // `exec` blocks until the dialog closes, and `accept` sets the result before that.
    exec();
    return m_result;
}

void TPowiazaniaVesk::openForPicker(vesk_files &catalogue, const QString &record, StructurePickHooks hooks)
{
    m_hooks = std::move(hooks);
    // The picker's dialog is not modal; it returns at once, and choices reach the caller only
    // through the hooks.
    setModal(false);
    prepare(catalogue, record);
    show();
    raise();
}

void TPowiazaniaVesk::goTo()
{
    const QString text = m_view->numberField()->text().trimmed();
    if (text.isEmpty())
        return;
    if (m_hooks) {
        // The dialog closes only when the hook reports that it took the number.
        if (m_hooks->goTo && m_hooks->goTo(text))
            close();
        return;
    }
    if (m_services.goTo) {
        m_services.goTo(text);
        // Without hooks, the dialog closes after handing over the number, so a `pick` in progress
        // returns nothing.
        reject();
    }
}

void TPowiazaniaVesk::fillRows()
{
    // Rows are filled only in rows mode, once the rows tree exists.
    if (!m_rows || !m_hooks || m_hooks->treeFormat == 0)
        return;
    m_rows->clear();
    const QString number = m_view->selectedNumber();
    if (!m_catalogue || number.isEmpty())
        return;
    const QStringList lines =
        drawnRecord(*m_catalogue, StructureBuilder(*m_catalogue).keyOf(number), m_hooks->treeFormat);
    const std::vector<TreeRow> rows = TreeRowLines::parse(lines);
    std::vector<QTreeWidgetItem *> made;
    made.reserve(rows.size());
    for (const TreeRow &row : rows) {
        // Rows come parent first, so `made[parent]` is already filled.
        auto *item = row.parent < 0 ? new QTreeWidgetItem(m_rows) : new QTreeWidgetItem(made[std::size_t(row.parent)]);
        item->setText(0, row.caption);
        // The row's value is kept in the item, to be handed to the `choose` hook.
        item->setData(0, Qt::UserRole, row.value);
        made.push_back(item);
    }
    m_rows->expandAll();
}

void TPowiazaniaVesk::chooseRow()
{
    const QTreeWidgetItem *row = m_rows ? m_rows->currentItem() : nullptr;
    if (!row) {
        Messages::showWarning(QStringLiteral("Najpierw trzeba zaznaczyć wiersz"));
        return;
    }
    // The dialog closes only when the hook accepts the value.
    if (m_hooks && m_hooks->choose && m_hooks->choose(row->data(0, Qt::UserRole).toString()))
        close();
}

void TPowiazaniaVesk::accept()
{
    if (m_hooks) {
        // For the picker without a tree format "OK" is "Idź do": the picker takes the record.
        goTo();
        return;
    }
    const QString number = m_view->selectedNumber();
    if (number.isEmpty())
        return;
    // The result is stored before the dialog closes, so `pick` returns the selected number.
    m_result = number;
    QDialog::accept();
}
