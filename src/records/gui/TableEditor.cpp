/*
 * Shows a record's variables as a grid: the cell at row r and column c holds the variable named by
 * column c's template, with the placeholder replaced by r+1. The constructor builds the items from
 * the record. TableCellDelegate gives each editable cell a line editor and paints the read-only
 * ones. The ed_table methods the delegate calls report Entered, Changed and Left to the host.
 * m_editedRow and m_editedColumn mark the cell that has had Entered but no Left yet, with -1
 * meaning none.
 */
#include "records/gui/TableEditor.h"

#include "records/form/FormItems.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {

const QColor kReadOnlyGrey(224, 224, 224);

// Rounds form units times the scale to the nearest pixel, with halves going away from zero: 15 at
// scale 0.5 gives 8, and 20 at 1.25 gives 25.
int scaled(int units, double scale)
{
    return int(std::lround(units * scale));
}

} // namespace

ed_table::ed_table(const my_table &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
                   const QString &substitutions)
    : my_editor(container, record, host), m_grid(new QTableWidget(container)),
      m_placeholder(item.placeholder)
{
    const double scale = host.formScale();
    const QList<TableColumn> columns = item.columns();
    const int rows = std::max(0, item.rows.evaluate());
    m_grid->setGeometry(rect);
    QFont font = container->font();
    // The base height is taken by its absolute value and never drops below one pixel: -12 at scale
    // 1.5 gives 18.
    font.setPixelSize(std::max(1, scaled(std::abs(host.baseFontHeight()), scale)));
    font.setBold(true);
    m_grid->setFont(font);
    m_grid->setRowCount(rows);
    m_grid->setColumnCount(int(columns.size()));
    m_grid->verticalHeader()->hide();
    m_grid->setShowGrid(true);
    m_grid->setItemDelegate(new TableCellDelegate(*this));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);

    QStringList captions;
    for (int column = 0; column < columns.size(); ++column) {
        captions << columns[column].caption;
        m_templates << FormSubstitution::apply(columns[column].variableTemplate, substitutions);
        m_grid->setColumnWidth(column, scaled(columns[column].width, scale));
    }
    m_grid->setHorizontalHeaderLabels(captions);
    // Every row (the header's too) shares the grid's height, but none is lower than a line.
    const int rowHeight = std::max(scaled(20, scale), rows >= 0 ? m_grid->viewport()->height() / (rows + 1) : 0);
    // With a viewport 200 pixels high and 4 rows, the header and each row get 40 pixels; at scale
    // 1 none gets less than 20.
    m_grid->horizontalHeader()->setFixedHeight(rowHeight);
    for (int row = 0; row < rows; ++row)
        m_grid->setRowHeight(row, rowHeight);

    int currentRow = -1;
    int currentColumn = -1;
    for (int column = 0; column < columns.size(); ++column) {
        for (int row = 0; row < rows; ++row) {
            const QString name = variableAt(row, column);
            auto *cell = new QTableWidgetItem(record.get_value(name));
            if (isReadOnly(row, column))
                cell->setFlags(Qt::ItemIsEnabled);
            m_grid->setItem(row, column, cell);
            host.editorEvent(EditorHost::Event::Built, record, name);
            // The first editable cell in column order becomes current: if column 0 is read-only in
            // every row, the cursor starts at row 0 of column 1.
            if (currentRow < 0 && !isReadOnly(row, column)) {
                currentRow = row;
                currentColumn = column;
            }
        }
    }
    if (currentRow >= 0)
        m_grid->setCurrentCell(currentRow, currentColumn);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) { chosen(row, column); });
    // The focus going elsewhere (not into the cell's own line editor) leaves the cell too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // m_grid is checked too, because the QPointer is null once the grid is gone, while focus
        // changes still arrive here. A popup taking the focus does not count as leaving the cell.
        if (m_editedRow >= 0 && now && m_grid && now != m_grid && !m_grid->isAncestorOf(now) && !QApplication::activePopupWidget())
            leaveEditedCell();
    });
    m_grid->show();
}

ed_table::~ed_table()
{
    // The grid's signals to this object are cut before it is deleted, so a current-cell change
    // during its destruction cannot reach chosen. If the container already deleted the grid, the
    // pointer is null and nothing is deleted here.
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    delete m_grid.data();
}

QString ed_table::variableAt(int row, int column) const
{
    // Row numbers start at 1 in names: with a template "X#" and the placeholder "#", row 0 gives
    // "X1".
    return QString(m_templates.value(column)).replace(m_placeholder, QString::number(row + 1));
}

bool ed_table::isReadOnly(int row, int column) const
{
    return record().is_read_only(variableAt(row, column));
}

void ed_table::startEditing(int row, int column)
{
    m_editedRow = row;
    m_editedColumn = column;
    host().editorEvent(EditorHost::Event::Entered, record(), variableAt(row, column));
}

void ed_table::edited(int row, int column, const QString &value)
{
    const QString name = variableAt(row, column);
    // Each keystroke is stored in the record at once, so the item's text is only a copy kept in
    // step with it.
    record().set_value(name, value);
    if (QTableWidgetItem *cell = m_grid->item(row, column)) {
        const QSignalBlocker blocker(m_grid);
        cell->setText(value);
    }
    host().editorEvent(EditorHost::Event::Changed, record(), name);
}

void ed_table::chosen(int row, int column)
{
    // Nothing is being edited, or the move stays on the edited cell, so no Left is sent.
    if (m_editedRow < 0 || (row == m_editedRow && column == m_editedColumn))
        return;
    leaveEditedCell();
}

void ed_table::leaveEditedCell()
{
    if (m_editedRow < 0)
        return;
    const QString name = variableAt(m_editedRow, m_editedColumn);
    // The mark is cleared before Left is sent, so a focus or cell change caused while the host
    // handles Left finds nothing to leave and sends no second Left.
    m_editedRow = m_editedColumn = -1;
    host().editorEvent(EditorHost::Event::Left, record(), name);
}

void ed_table::store()
{
    leaveEditedCell();
}

void ed_table::refresh(const QString &name)
{
    for (int column = 0; column < m_grid->columnCount(); ++column)
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (variableAt(row, column) == name) {
                const QSignalBlocker blocker(m_grid);
                m_grid->item(row, column)->setText(record().get_value(name));
                m_grid->item(row, column)->setFlags(isReadOnly(row, column)
                                                        ? Qt::ItemIsEnabled
                                                        : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
}

bool ed_table::focusFirst()
{
    QTableWidget *grid = m_grid;
    // Returns false when the grid is gone, disabled or hidden, so the parent's focusFirst moves on
    // to its next child.
    if (!grid || !grid->isEnabled() || !grid->isVisible())
        return false;
    grid->setFocus(Qt::OtherFocusReason);
    return true;
}

QList<QWidget *> ed_table::controls() const
{
    return {m_grid.data()};
}

bool ed_table::hasFocus() const
{
    return m_grid && (m_grid->hasFocus() || m_grid->isAncestorOf(QApplication::focusWidget()));
}

QStringList ed_table::wrappedLines(const QString &text, const QFontMetrics &metrics, int width, int height)
{
    const int fitting = std::max(1, height / std::max(1, metrics.height()));
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size() && lines.size() < fitting) {
        // A line always takes its first word, even one wider than the width; further words join
        // only while the line still fits.
        QString line = words[next++];
        while (next < words.size() && metrics.horizontalAdvance(line + u' ' + words[next]) <= width)
            line += u' ' + words[next++];
        lines << line;
    }
    if (next < words.size() && !lines.isEmpty()) {
        // Text is left over: the last line drops whole words until it fits with "...".
        QStringList last = lines.last().split(u' ');
        // At least one word stays: with room for one line of "alpha beta gamma", and a width that
        // holds "alpha beta" but not "alpha beta...", the line becomes "alpha...".
        while (last.size() > 1 && metrics.horizontalAdvance(last.join(u' ') + QStringLiteral("...")) > width)
            last.removeLast();
        lines.last() = last.join(u' ') + QStringLiteral("...");
    }
    return lines;
}

// --- TableCellDelegate ----------------------------------------------------------------------------

QWidget *TableCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    const int row = index.row();
    const int column = index.column();
    m_table.startEditing(row, column);
    // textEdited fires only for the user's typing, not for setEditorData's setText, so loading the
    // value stores nothing.
    connect(edit, &QLineEdit::textEdited, &m_table, [this, row, column](const QString &text) { m_table.edited(row, column, text); });
    return edit;
}

void TableCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(m_table.record().get_value(m_table.variableAt(index.row(), index.column())));
}

void TableCellDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Every change is stored as it is typed.
}

void TableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_table.isReadOnly(index.row(), index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, kReadOnlyGrey);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const QStringList lines = ed_table::wrappedLines(index.data().toString(), metrics, option.rect.width(), option.rect.height());
    for (int line = 0; line < lines.size(); ++line)
        painter->drawText(option.rect.left(), option.rect.top() + line * metrics.height() + metrics.ascent(), lines[line]);
    painter->restore();
}
