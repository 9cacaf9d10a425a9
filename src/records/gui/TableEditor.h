#pragma once

#include "records/gui/my_editor.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

class my_table;

// TABLE: a grid with a header row of captions and n further rows, row r always showing occurrence
// r of each column's variable (the column template with the placeholder replaced by r). Editing a
// cell starts from the record's value, stores every change with Changed, and reports Entered when
// it starts and Left when another cell is chosen, when the focus leaves the grid, or when the host
// asks for pending input (before a verify or a save). A cell of a read-only variable cannot be chosen
// and is painted grey, its value wrapped over the lines the cell has, the last one ending with
// "..." when the rest does not fit.
class ed_table : public my_editor
{
    Q_OBJECT
public:
    ed_table(const my_table &item, QWidget *container, my_record &record, EditorHost &host, const QRect &rect,
             const QString &substitutions);
    ~ed_table() override;

    QTableWidget *grid() const { return m_grid; }
    // The variable of a cell (row and column from 0).
    QString variableAt(int row, int column) const;
    bool isReadOnly(int row, int column) const;

    void refresh(const QString &name) override;
    bool focusFirst() override;
    QList<QWidget *> controls() const override;
    bool hasFocus() const override;
    // The cell last edited is left (its EXIT programs run), as if another cell were chosen.
    void store() override;

    // The lines a read-only cell draws: as many whole words a line as fit the width, as many lines as
    // fit the height, the last one cut back by whole words to end with "..." when text is left over.
    static QStringList wrappedLines(const QString &text, const QFontMetrics &metrics, int width, int height);

private:
    friend class TableCellDelegate;
    void startEditing(int row, int column);
    void edited(int row, int column, const QString &value);
    void chosen(int row, int column);
    void leaveEditedCell();

    QPointer<QTableWidget> m_grid;
    QStringList m_templates;
    QString m_placeholder;
    int m_editedRow = -1;
    int m_editedColumn = -1;
};

// Draws the read-only cells and gives every other cell a line editor bound to its variable.
class TableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TableCellDelegate(ed_table &table) : QStyledItemDelegate(table.grid()), m_table(table) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ed_table &m_table;
};
