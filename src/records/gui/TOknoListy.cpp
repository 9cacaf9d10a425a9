/*
 * Asks the user to pick one value from a flat list or a tree and returns it. A description string
 * is parsed first: list entries are split at kSeparator, and tree nodes come from lines whose
 * first '|' gives their depth. A decide function then settles whether a window is needed at all:
 * with no choosable value the default comes back, and with exactly one that value comes back, both
 * without showing anything. Otherwise a fixed-size modal dialog opens beside the pointer, showing
 * ListChoiceRow widgets or a QTreeWidget. A double-click accepts a value, and cancelling returns
 * the default.
 */
#include "records/gui/TOknoListy.h"

#include "browse/DisplayMarkup.h"
#include "browse/gui/CellPainting.h"
#include "browse/gui/PictureCache.h"

#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTreeWidget>

namespace ListChoice {

namespace {

constexpr QChar kSeparator(1);

// Lines broken at CR; the LF of a CR LF pair goes with its CR.
QStringList splitAtCr(const QString &text)
{
    // A lone LF with no CR before it stays inside its line. For example "a\r\nb" first splits into
    // "a" and "\nb", and the loop then trims this to "a" and "b".
    QStringList lines = text.split(u'\r');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].startsWith(u'\n'))
            lines[i].remove(0, 1);
    return lines;
}

} // namespace

// The description repeats value, separator, display lines, separator. For example "v1|x\ry|v2|z",
// with | standing for kSeparator, gives {v1, [x, y]} and {v2, [z]}. Text after the last separator,
// with no separator of its own, is dropped: "v1|x|w" yields only {v1, [x]}.
std::vector<Entry> parseSingle(const QString &description)
{
    std::vector<Entry> entries;
    QString rest = description;
    while (rest.contains(kSeparator)) {
        qsizetype at = rest.indexOf(kSeparator);
        Entry entry;
        entry.value = rest.left(at);
        rest = rest.mid(at + 1);
        at = rest.indexOf(kSeparator);
        entry.lines = splitAtCr(at < 0 ? rest : rest.left(at));
        rest = at < 0 ? QString() : rest.mid(at + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Lines without a '|' are skipped. The column of the first '|' is the depth. The value runs up to
// the second '|' and the caption follows it. With no second '|', the rest of the line is the value
// and the caption stays empty. For example " |a|Alpha" gives depth 1, value "a" and caption
// "Alpha".
std::vector<Node> parseTree(const QString &description)
{
    std::vector<Node> nodes;
    // The nodes still open for children, shallowest first.
    std::vector<int> open;
    for (const QString &line : splitAtCr(description)) {
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            continue;
        Node node;
        node.depth = static_cast<int>(bar);
        const qsizetype second = line.indexOf(u'|', bar + 1);
        node.value = second < 0 ? line.mid(bar + 1) : line.mid(bar + 1, second - bar - 1);
        if (second >= 0)
            node.caption = line.mid(second + 1);
        // A line hangs under the deepest open node that is shallower than it. A line indented more
        // than one level deeper than the line before it thus becomes that line's child, as if it
        // were indented by one level only; the lines after it find their parents by depth as usual.
        while (!open.empty() && nodes[static_cast<std::size_t>(open.back())].depth >= node.depth)
            open.pop_back();
        // A parent is always an earlier index into nodes, so the tree dialog's items vector
        // already holds it when the child is built.
        node.parent = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// With two or more entries the window is shown, and the default is kept only as the result of
// cancelling.
Decision decideSingle(const std::vector<Entry> &entries, const QString &defaultValue)
{
    if (entries.empty())
        return {false, defaultValue};
    if (entries.size() == 1)
        return {false, entries.front().value};
    return {true, defaultValue};
}

Decision decideTree(const std::vector<Node> &nodes, const QString &defaultValue)
{
    const Node *only = nullptr;
    int choosable = 0;
    // Nodes with an empty value are headings and cannot be chosen. The post-increment makes only
    // the first choosable node become only.
    for (const Node &node : nodes)
        if (!node.value.isEmpty() && choosable++ == 0)
            only = &node;
    if (choosable == 0)
        return {false, defaultValue};
    if (choosable == 1)
        return {false, only->value};
    return {true, defaultValue};
}

} // namespace ListChoice

namespace {

constexpr int kRowHeight = 40;
constexpr int kRowMargin = 21; // what the scroll area keeps beside the rows for its frame and bar
constexpr QSize kClientSize(259, 304);
constexpr int kTreeIndent = 19;

// The rows have no graphics folder to load from: only pictures sent inline are shown.
class InlinePictures : public CellLayout::PictureSizer
{
public:
    // Pictures that are not inline measure as a null image of size zero. They are still pushed, so
    // images stays in step with the picture items, one per measurement.
    QSize size(const DisplayMarkup::Picture &picture, bool) override
    {
        const QImage image = picture.source == DisplayMarkup::Picture::Source::Inline ? pictureFromData(picture.bytes)
                                                                                       : QImage();
        images.push_back(image);
        return image.size();
    }
    std::vector<QImage> images;
};

} // namespace

ListChoiceRow::ListChoiceRow(const QStringList &lines, const QFont &font, int width, QWidget *parent)
    : QWidget(parent)
{
    setFont(font);
    resize(width, kRowHeight);
    InlinePictures pictures;
    // The metrics pass the style's scroll bar extent and the cell font height, so the row lays out
    // like a panel cell of the given width.
    CellLayout::Metrics metrics{width, style()->pixelMetric(QStyle::PM_ScrollBarExtent), cellFontHeight(font)};
    metrics.panel = true;
    const QtTextMeasurer measurer(font);
    m_content = CellLayout::layOut(DisplayMarkup::parse(lines, DisplayMarkup::Dialect::Panel), metrics, measurer,
                                   pictures);
    // Pictures were measured in the order of their items.
    m_images.resize(m_content.items.size());
    auto picture = pictures.images.begin();
    for (std::size_t i = 0; i < m_content.items.size(); ++i)
        if (m_content.items[i].kind == CellLayout::Item::Kind::Picture && picture != pictures.images.end())
            m_images[i] = *picture++;
}

void ListChoiceRow::setHighlighted(bool highlighted)
{
    // Setting the same state again skips the repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QColor ListChoiceRow::colour() const
{
    // A highlighted row shows the selected variant of its own markup background, not one fixed
    // highlight colour.
    return cellColour(m_highlighted ? CellLayout::selectedColour(m_content.background) : m_content.background);
}

void ListChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour());
    paintItems(painter, m_content, m_images, {}, font());
}

void ListChoiceRow::mousePressEvent(QMouseEvent *event)
{
    // A single click only highlights the row. Only a double-click chooses it.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void ListChoiceRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

TOknoListy::TOknoListy(const std::vector<ListChoice::Entry> &entries, QWidget *parent, const QFont *listFont)
    : QDialog(parent)
{
    setUp(QStringLiteral("Wybór z listy"));
    m_scroll = new QScrollArea(this);
    m_scroll->setGeometry(QRect(QPoint(0, 0), kClientSize));
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows fill the scroll area less kRowMargin: 259 - 21 = 238 pixels wide.
    const int width = m_scroll->width() - kRowMargin;
    auto *rows = new QWidget;
    // Rows are stacked kRowHeight apart, so three entries need 120 pixels. The minimum of 1 keeps
    // an empty list from giving a zero-height widget.
    rows->resize(width, std::max(1, static_cast<int>(entries.size()) * kRowHeight));
    const QFont rowFont = listFont ? *listFont : font();
    for (const ListChoice::Entry &entry : entries) {
        const int index = static_cast<int>(m_rows.size());
        auto *row = new ListChoiceRow(entry.lines, rowFont, width, rows);
        row->move(0, index * kRowHeight);
        // index is captured by value. m_values grows in step with m_rows, so the same index finds
        // the row's value.
        connect(row, &ListChoiceRow::clicked, this, [this, index] { highlight(index); });
        connect(row, &ListChoiceRow::doubleClicked, this, [this, index] {
            highlight(index);
            choose(m_values[static_cast<std::size_t>(index)]);
        });
        m_rows.push_back(row);
        m_values.push_back(entry.value);
    }
    m_scroll->setWidget(rows);
}

TOknoListy::TOknoListy(const std::vector<ListChoice::Node> &nodes, const QString &defaultValue, QWidget *parent)
    : QDialog(parent)
{
    setUp(QStringLiteral("Wybór hierarchiczny"));
    m_tree = new QTreeWidget(this);
    m_tree->setGeometry(QRect(QPoint(0, 0), kClientSize));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setIndentation(kTreeIndent);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    std::vector<QTreeWidgetItem *> items;
    QTreeWidgetItem *selected = nullptr;
    for (const ListChoice::Node &node : nodes) {
        auto *item = node.parent < 0 ? new QTreeWidgetItem(m_tree)
                                     : new QTreeWidgetItem(items[static_cast<std::size_t>(node.parent)]);
        item->setText(0, node.caption);
        item->setData(0, Qt::UserRole, node.value);
        items.push_back(item);
        // The first node whose value equals a non-empty default is preselected. Failing that, the
        // first node in the tree is.
        if (!selected && !defaultValue.isEmpty() && node.value == defaultValue)
            selected = item;
    }
    m_tree->expandAll();
    if (!selected && !items.empty())
        selected = items.front();
    if (selected) {
        m_tree->setCurrentItem(selected);
        m_tree->scrollToItem(selected);
    }
    // Double-clicking a heading, whose value is empty, does nothing and leaves the dialog open.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { chooseNode(item); });
}

void TOknoListy::setUp(const QString &caption)
{
    setWindowTitle(caption);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        QFont tahoma = font();
        tahoma.setFamily(QStringLiteral("Tahoma"));
        setFont(tahoma);
    }
    setFixedSize(kClientSize);
    // The top-left corner just beside the pointer, kept on the pointer's screen.
    QPoint at = QCursor::pos() - QPoint(10, 10);
    if (const QScreen *screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - kClientSize.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - kClientSize.height())));
    }
    move(at);
}

void TOknoListy::highlight(int row)
{
    // A value of m_highlighted outside the rows means nothing is highlighted yet, so nothing is
    // cleared.
    if (m_highlighted >= 0 && m_highlighted < rowCount())
        m_rows[static_cast<std::size_t>(m_highlighted)]->setHighlighted(false);
    m_highlighted = row;
    m_rows[static_cast<std::size_t>(row)]->setHighlighted(true);
}

void TOknoListy::choose(const QString &value)
{
    m_chosen = value;
    accept();
}

void TOknoListy::chooseNode(QTreeWidgetItem *item)
{
    const QString value = item ? item->data(0, Qt::UserRole).toString() : QString();
    // An empty value, such as a heading or no item, never accepts the dialog.
    if (!value.isEmpty())
        choose(value);
}

QString TOknoListy::chooseSingle(const QString &description, const QString &defaultValue, QWidget *parent,
                                 const QFont *listFont)
{
    const std::vector<ListChoice::Entry> entries = ListChoice::parseSingle(description);
    const ListChoice::Decision decision = ListChoice::decideSingle(entries, defaultValue);
    if (!decision.showWindow)
        return decision.value;
    TOknoListy window(entries, parent, listFont);
    // Closing or cancelling the dialog returns the default, not an empty string.
    return window.exec() == QDialog::Accepted ? window.chosen() : defaultValue;
}

QString TOknoListy::chooseTree(const QString &description, const QString &defaultValue, QWidget *parent)
{
    const std::vector<ListChoice::Node> nodes = ListChoice::parseTree(description);
    const ListChoice::Decision decision = ListChoice::decideTree(nodes, defaultValue);
    if (!decision.showWindow)
        return decision.value;
    TOknoListy window(nodes, defaultValue, parent);
    return window.exec() == QDialog::Accepted ? window.chosen() : defaultValue;
}
