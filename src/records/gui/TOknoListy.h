#pragma once

#include "browse/CellLayout.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <vector>

class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

// The descriptions the list choice window is called with, read without any window.
namespace ListChoice {

// One row of the single choice: its value and the display lines drawn for it.
struct Entry {
    QString value;
    QStringList lines;
    bool operator==(const Entry &) const = default;
};

// Pieces separated by the character with code 1, read in pairs (value, display text) while the
// rest still holds a code-1 character: the last display text needs no separator after it, and a
// value with no display text after it is dropped. Display texts break into lines at CR (a CR LF
// pair counts as one break).
std::vector<Entry> parseSingle(const QString &description);

// One line of the hierarchical choice.
struct Node {
    QString value;
    QString caption;
    int depth = 0;   // the length of the line's indentation
    int parent = -1; // index of the node it hangs under, -1 at the top
    bool operator==(const Node &) const = default;
};

// CR-separated lines, each an indentation (any run of characters other than "|"), "|", the value,
// "|" and the caption (the rest of the line, "|" allowed). Empty lines and lines without a "|" are
// skipped; a line with a single "|" has an empty caption. Nodes come in the order of their lines.
std::vector<Node> parseTree(const QString &description);

// How many entries or nodes can be chosen decides whether a window is needed at all.
struct Decision {
    bool showWindow = false;
    QString value; // the result when no window is shown
};
Decision decideSingle(const std::vector<Entry> &entries, const QString &defaultValue);
Decision decideTree(const std::vector<Node> &nodes, const QString &defaultValue);

} // namespace ListChoice

// One row of the single choice: the display lines in the formatted display of a form's PANEL, on
// the row's background, or on that background without its red component while it is highlighted.
class ListChoiceRow : public QWidget
{
    Q_OBJECT
public:
    ListChoiceRow(const QStringList &lines, const QFont &font, int width, QWidget *parent);
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }
    QColor colour() const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CellLayout::Content m_content;
    std::vector<QImage> m_images;
    bool m_highlighted = false;
};

// The list choice window: a single choice among drawn rows ("Wybór z listy") or a hierarchical
// choice in a tree ("Wybór hierarchiczny"). Fixed border, client area 259 × 304, its top-left
// corner 10 pixels to the left of and above the mouse pointer, in Tahoma where the system has it.
class TOknoListy : public QDialog
{
    Q_OBJECT
public:
    // The single choice over the entries; rows in the list font when one is given.
    TOknoListy(const std::vector<ListChoice::Entry> &entries, QWidget *parent = nullptr,
               const QFont *listFont = nullptr);
    // The hierarchical choice over the nodes; the first node equal to a non-empty default is
    // selected, the first node when none is.
    TOknoListy(const std::vector<ListChoice::Node> &nodes, const QString &defaultValue,
               QWidget *parent = nullptr);

    // The value chosen, or the default, without a window when there is nothing or only one thing
    // to choose.
    static QString chooseSingle(const QString &description, const QString &defaultValue,
                                QWidget *parent = nullptr, const QFont *listFont = nullptr);
    static QString chooseTree(const QString &description, const QString &defaultValue,
                              QWidget *parent = nullptr);

    // The value chosen by a double click (empty before one).
    const QString &chosen() const { return m_chosen; }

    QScrollArea *scrollArea() const { return m_scroll; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    ListChoiceRow *row(int i) const { return m_rows.at(static_cast<std::size_t>(i)); }
    QTreeWidget *tree() const { return m_tree; }

private:
    void setUp(const QString &caption);
    void highlight(int row);
    void choose(const QString &value);
    void chooseNode(QTreeWidgetItem *item);

    std::vector<QString> m_values;
    std::vector<ListChoiceRow *> m_rows;
    int m_highlighted = -1;
    QScrollArea *m_scroll = nullptr;
    QTreeWidget *m_tree = nullptr;
    QString m_chosen;
};
