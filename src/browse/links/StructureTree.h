#pragma once

#include <QList>
#include <QString>

#include <vector>

// One record of a structure: a volume below its multi-volume work, an article below its issue.
struct StructureNode {
    QString caption;
    QString number;    // the record's number in display form, as the structure names it
    qint64 value = 0;  // the record's number as the client counts records (0 when unknown)
    int parent = -1;   // index of the parent node; -1 for a top node
    int level = 1;     // 1 for a top node; one more than the parent's otherwise
};

// The records of a structure as a tree, nodes in the order they were added: a parent always comes
// before its children, and the children of a node keep their order.
class StructureTree
{
public:
    // Adds a node below `parent` (-1: at the top) and gives its index.
    int add(int parent, const QString &caption, const QString &number, qint64 value = 0);

    const std::vector<StructureNode> &nodes() const { return m_nodes; }
    const StructureNode &node(int index) const { return m_nodes[std::size_t(index)]; }
    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    void setValue(int index, qint64 value) { m_nodes[std::size_t(index)].value = value; }

    // The children of a node (-1: the top nodes), in order.
    std::vector<int> children(int parent) const;
    // The parent, its parent and so on up to the top node.
    std::vector<int> ancestors(int index) const;
    // The first node of the record with this display number; -1 when there is none.
    int find(const QString &number) const;

    // The structure text the server draws in the display line of a record: lines separated by CR,
    // each "indentation|number|caption". A line's level is the length of its indentation plus one,
    // and it belongs below the nearest earlier line of a smaller level: for well-formed text the
    // line one level up. A line that skips levels goes below that nearest shallower line all the
    // same (one level below it), and a line with no shallower line before it is a top node.
    // Empty lines are skipped; a line without a "|" is a caption of its own with no number.
    static StructureTree parse(const QString &text);

    // A caption as the tree shows it: the text up to its first CR; over 255 characters, the first
    // 252 and "...".
    static QString shortCaption(const QString &text);

private:
    std::vector<StructureNode> m_nodes;
};
