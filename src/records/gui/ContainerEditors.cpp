/*
 * Builds the TABS and LIST container editors, each of which makes its own Qt widgets in the given
 * container and then fills them by calling EditorBuilder::build on the item's child blocks. The
 * editors built that way become this editor's children. ed_tabs keeps one child my_editor per
 * page, in tab order, so a tab index is also a child index. ed_list throws away and rebuilds every
 * row panel and row editor whenever the first shown occurrence changes, then sets its green bars
 * from the record's first and last occurrences. Both destructors remove the child editors before
 * deleting the widgets those editors were built in.
 */
#include "records/gui/ContainerEditors.h"

#include "records/form/FormItems.h"
#include "records/gui/EditorBuilder.h"
#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

#include <QEvent>
#include <QInputDialog>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// Converts form units to pixels, rounding to the nearest: 20 units at scale 1.25 give 25, and 3
// units at 1.5 give 4.5, which rounds to 5.
int scaled(int units, double scale)
{
    return int(std::lround(units * scale));
}

// A borderless scroll box filling a page, its content sized to what was built in it.
QWidget *scrollBox(QWidget *parent)
{
    // Returns the content widget rather than the area. The area sits two parents up, because
    // setWidget puts the content inside the area's viewport.
    auto *box = new QScrollArea(parent);
    box->setFrameShape(QFrame::NoFrame);
    // With resizing off, the content keeps the size fitToContent gives it, and the area scrolls
    // when that size is larger than the page.
    box->setWidgetResizable(false);
    auto *content = new QWidget;
    box->setWidget(content);
    return content;
}

void fitToContent(QWidget *content)
{
    // Adds a 4 pixel margin past the lowest and rightmost child. Children reaching (300,180) give
    // a 304 by 184 content.
    const QPoint corner = content->childrenRect().bottomRight();
    content->resize(corner.x() + 4, corner.y() + 4);
}

} // namespace

// --- ed_tabs -------------------------------------------------------------------------------------

ed_tabs::ed_tabs(const my_tabs &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
                 const QString &substitutions)
    : my_editor(container, record, host), m_pages(new QTabWidget(container))
{
    m_pages->setGeometry(rect);
    m_pages->setTabPosition(QTabWidget::East);
    QFont tahoma(QStringLiteral("Tahoma"));
    // The sign of the base height is dropped, and the size is kept at least 1 pixel. A height of
    // -13 at scale 1.5 gives 19.5, which rounds to 20.
    tahoma.setPixelSize(std::max(1, scaled(std::abs(host.baseFontHeight()), host.formScale())));
    m_pages->setFont(tahoma);
    for (std::size_t page = 0; page < item.children().size(); ++page) {
        QWidget *content = scrollBox(m_pages);
        // A page with no caption at its index gets an empty tab text, because QList::value returns
        // a default string.
        m_pages->addTab(content->parentWidget()->parentWidget(), item.captions.value(qsizetype(page)));
        // Each page has its own editor, so focusFirst and pageOf can work on one page only.
        auto pageEditor = std::make_unique<my_editor>(content, record, host);
        EditorBuilder::build(*item.children()[page], *pageEditor, content, 0, substitutions, 0);
        fitToContent(content);
        addChild(std::move(pageEditor));
    }
    m_pages->show();
    // While showPage switches the page, m_quietly holds back the focus move, so the caller can
    // place the focus itself.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (!m_quietly)
            focusFirst();
    });
}

ed_tabs::~ed_tabs()
{
    // Deleting the tab widget also deletes the scroll boxes and every widget built in them, so the
    // page editors go first.
    removeChildren();
    delete m_pages;
}

bool ed_tabs::focusFirst()
{
    // The index is -1 when there are no tabs, and the size check keeps it inside children().
    const int shown = m_pages->currentIndex();
    return shown >= 0 && std::size_t(shown) < children().size() && children()[std::size_t(shown)]->focusFirst();
}

int ed_tabs::pageOf(const QString &name) const
{
    // Each page editor is asked for a screen position of the variable, and the first page that
    // reports one wins.
    for (std::size_t page = 0; page < children().size(); ++page)
        if (children()[page]->screenPosition(name))
            return int(page);
    return -1;
}

void ed_tabs::showPage(int page)
{
    // A -1 from pageOf, or the page already in front, changes nothing and sends no currentChanged.
    if (page < 0 || page == m_pages->currentIndex())
        return;
    // currentChanged reaches the lambda during setCurrentIndex, so the flag has to be set around
    // that call.
    m_quietly = true;
    m_pages->setCurrentIndex(page);
    m_quietly = false;
}

void ed_tabs::refresh(const QString &name)
{
    // A refreshed editor takes the focus when it can: on its own page, shown first.
    if (!record().is_read_only(name))
        showPage(pageOf(name));
    my_editor::refresh(name);
}

bool ed_tabs::setCaret(const QString &name, int position)
{
    // Unlike refresh, placing a caret brings the page forward even for a read-only variable.
    showPage(pageOf(name));
    return my_editor::setCaret(name, position);
}

// --- ed_list -------------------------------------------------------------------------------------

ed_list::ed_list(const my_list &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
                 const QString &substitutions)
    : my_editor(container, record, host), m_item(item), m_substitutions(substitutions), m_rect(rect)
{
    // A description may ask for no rows, or rows of no height: one row, at least a line high.
    m_rows = std::max(1, item.rows.evaluate());
    // Rows are stacked at this pixel height, scaled from form units.
    m_rowHeight = std::max(1, scaled(item.rowHeight().evaluate(), host.formScale()));

    // The bar sits 2 pixels right of the list and 3 pixels inside its top and bottom, and is at
    // least 16 high. A list with top 100 and height 200 gives a bar at 103 that is 194 high, an
    // upper green bar at 100 and a lower one at 298.
    const int barX = rect.right() + 2;
    const int barTop = rect.top() + 3;
    const int barHeight = std::max(16, rect.height() - 6);
    m_scrollBar = new QScrollBar(Qt::Vertical, container);
    m_scrollBar->setGeometry(barX, barTop, 16, barHeight);
    // The bar's value is the first occurrence shown. It ranges over 1 to the host's limit and
    // pages by the row count.
    m_scrollBar->setRange(1, std::max(1, host.listEditorLimit()));
    m_scrollBar->setPageStep(m_rows);
    // The filter catches a right click on the bar for searching.
    m_scrollBar->installEventFilter(this);
    // When showFrom sets the value itself, signals are blocked, and this check also skips a
    // rebuild for a value already shown.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_first)
            showFrom(value);
    });
    m_scrollBar->show();

    const auto greenBar = [&](int y) {
        auto *bar = new QWidget(container);
        bar->setGeometry(barX, y, 16, 2);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, Qt::green);
        bar->setPalette(palette);
        bar->installEventFilter(this);
        return bar;
    };
    m_upper = greenBar(barTop - 3);
    m_lower = greenBar(barTop + barHeight + 1);
    buildRows();
}

ed_list::~ed_list()
{
    // Filters are removed before the widgets are deleted, so eventFilter is not entered on a
    // half-destroyed list. A QPointer is null when its widget is already gone.
    for (QWidget *watched : {static_cast<QWidget *>(m_scrollBar.data()), m_upper.data(), m_lower.data()})
        if (watched)
            watched->removeEventFilter(this);
    // Row editors live in the panels, so they are removed before the panels are deleted.
    removeChildren();
    for (const QPointer<QWidget> &panel : m_panels)
        delete panel.data();
    delete m_scrollBar.data();
    delete m_upper.data();
    delete m_lower.data();
}

// Row r uses occurrence m_first + r: a first of 5 with 3 rows gives 5, 6 and 7. The row editors
// are added to this list directly, not to per-row editors.
void ed_list::buildRows()
{
    removeChildren();
    for (const QPointer<QWidget> &panel : m_panels)
        delete panel.data();
    m_panels.clear();
    for (int row = 0; row < m_rows; ++row) {
        auto *panel = new QWidget(container());
        panel->setGeometry(m_rect.left(), m_rect.top() + row * m_rowHeight, m_rect.width(), m_rowHeight);
        const QString substitutions =
            FormSubstitution::extended(m_substitutions, m_item.placeholder, QString::number(m_first + row));
        for (const auto &child : m_item.children())
            EditorBuilder::build(*child, *this, panel, 0, substitutions, 0);
        panel->show();
        m_panels << panel;
    }
    showBars();
}

void ed_list::showFrom(int occurrence)
{
    // The occurrence is held in 1 to the limit, and a limit below 1 counts as 1.
    const int first = std::clamp(occurrence, 1, std::max(1, host().listEditorLimit()));
    // The focus is read before buildRows destroys the focused row, and afterwards it goes to the
    // first new row.
    const bool hadFocus = hasFocus();
    m_first = first;
    {
        // The blocker stops setValue from calling showFrom again through valueChanged.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(first);
    }
    buildRows();
    if (hadFocus)
        focusFirst();
}

// The names have the substitutions applied but still hold the list's placeholder.
QStringList ed_list::templateNames() const
{
    QStringList names;
    for (const auto &child : m_item.children())
        for (const my_formular *item : child->items())
            if (!item->variable().isEmpty())
                names << FormSubstitution::apply(item->variable(), m_substitutions);
    return names;
}

int ed_list::firstOccurrence() const
{
    int first = 0;
    for (const QString &name : templateNames()) {
        // Takes the smallest positive result over all template variables. A variable the record
        // does not hold gives 0 and is skipped.
        const int found = record().first_occurrence(QString(name).replace(m_item.placeholder, QStringLiteral("?")));
        if (found > 0 && (first == 0 || found < first))
            first = found;
    }
    return first;
}

int ed_list::lastOccurrence() const
{
    int last = 0;
    for (const QString &name : templateNames())
        last = std::max(last, record().last_occurrence(QString(name).replace(m_item.placeholder, QStringLiteral("?"))));
    return last;
}

void ed_list::showBars()
{
    // The upper bar shows when the record holds an occurrence before the first shown one. The
    // lower bar shows when it holds one after the last row, m_first + m_rows - 1: a first of 1
    // with 3 rows and a last occurrence of 5 shows the lower bar.
    const int first = firstOccurrence();
    if (QWidget *upper = m_upper)
        upper->setVisible(first > 0 && first < m_first);
    if (QWidget *lower = m_lower)
        lower->setVisible(lastOccurrence() > m_first + m_rows - 1);
}

bool ed_list::searchFrom(const QString &text)
{
    // The text is wrapped in stars so it may match anywhere, and both sides are upper-cased to
    // ignore case: "ab" becomes "*AB*".
    const QString pattern = u'*' + text.toUpper() + u'*';
    const QStringList names = templateNames();
    // Starting after the first shown occurrence lets a repeated search move on to the next hit.
    // The search ends at the last occurrence the record holds.
    for (int occurrence = m_first + 1; occurrence <= lastOccurrence(); ++occurrence) {
        for (const QString &name : names) {
            const QString value = record().get_value(QString(name).replace(m_item.placeholder, QString::number(occurrence)));
            if (NamePatterns::matchesWildcard(pattern, value.toUpper())) {
                showFrom(occurrence);
                return true;
            }
        }
    }
    return false;
}

void ed_list::refresh(const QString &name)
{
    my_editor::refresh(name);
    // A changed value may add or remove occurrences, so the bars are checked again.
    showBars();
}

bool ed_list::wheel(int notches)
{
    // The focused row gets the wheel first.
    if (my_editor::wheel(notches))
        return true;
    if (notches == 0)
        return false;
    // One occurrence a wheel event, whatever the notches: back for a positive count.
    showFrom(m_first + (notches > 0 ? -1 : 1));
    return true;
}

bool ed_list::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses are handled; every other event goes on to the watched widget.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == m_upper) {
        // The upper bar goes to occurrence 1, not to firstOccurrence.
        showFrom(1);
        return true;
    }
    if (watched == m_lower) {
        // The last occurrence becomes the top row, and when there are none the list shows
        // occurrence 1.
        showFrom(std::max(1, lastOccurrence()));
        return true;
    }
    // A left click falls through to the scroll bar's own handling.
    if (watched == m_scrollBar && mouse->button() == Qt::RightButton) {
        bool ok = false;
        const QString text = QInputDialog::getText(m_scrollBar, QStringLiteral("Wyszukaj tekst"),
                                                   QStringLiteral("Dozwolone znaki wzorca \"*\" i \"?\""), QLineEdit::Normal,
                                                   QString(), &ok);
        if (ok && !text.isEmpty())
            searchFrom(text);
        // The press is consumed even when the dialog is cancelled, so the scroll bar never sees
        // the right click.
        return true;
    }
    return false;
}
