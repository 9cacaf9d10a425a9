/*
 * Keeps a structure as a flat vector of nodes, each holding its parent's index and its depth.
 * Nodes enter only through `add`, which takes the index of an existing node as the parent, so a
 * parent always has a lower index than its children. `children`, `ancestors` and `find` scan that
 * vector. `parse` turns the server's indented structure text into nodes with a stack of open
 * levels, and `shortCaption` trims a caption for display.
 */
#include "browse/links/StructureTree.h"

namespace {

constexpr qsizetype kLongestCaption = 255;
constexpr qsizetype kCutCaption = 252;

} // namespace

int StructureTree::add(int parent, const QString &caption, const QString &number, qint64 value)
{
    StructureNode node;
    node.caption = caption;
    node.number = number;
    node.value = value;
    node.parent = parent;
    // Precondition: `parent` is -1 or the index of a node already added; it is used to index the
    // vector directly.
    node.level = parent < 0 ? 1 : m_nodes[std::size_t(parent)].level + 1;
    m_nodes.push_back(std::move(node));
    // The new node's index is its position, so the indexes of earlier nodes never change.
    return int(m_nodes.size()) - 1;
}

std::vector<int> StructureTree::children(int parent) const
{
    std::vector<int> out;
    // Each call scans all nodes; the result keeps the order in which the children were added.
    for (int i = 0; i < size(); ++i)
        if (m_nodes[std::size_t(i)].parent == parent)
            out.push_back(i);
    return out;
}

std::vector<int> StructureTree::ancestors(int index) const
{
    std::vector<int> out;
    if (index < 0 || index >= size())
        return out;
    // The walk always ends, because each parent index is lower than its child's and the top node
    // has -1.
    for (int at = node(index).parent; at >= 0; at = node(at).parent)
        out.push_back(at);
    return out;
}

int StructureTree::find(const QString &number) const
{
    // Only the query is trimmed; stored numbers are compared as they were stored.
    const QString wanted = number.trimmed();
    for (int i = 0; i < size(); ++i)
        if (m_nodes[std::size_t(i)].number == wanted)
            return i;
    return -1;
}

StructureTree StructureTree::parse(const QString &text)
{
    StructureTree tree;
    // The last node of each written level seen so far, shallowest first: the candidates for the
    // parent of the next line. Deeper entries are dropped as soon as a shallower line comes.
    struct Open {
        int writtenLevel;
        int node;
    };
    std::vector<Open> open;
    // Lines are split on CR, and one LF is stripped at either end, so both CR LF and LF CR line
    // ends are accepted.
    const QStringList lines = text.split(u'\r');
    tree.m_nodes.reserve(std::size_t(lines.size()));
    for (QString line : lines) {
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.startsWith(u'\n'))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        const qsizetype firstBar = line.indexOf(u'|');
        const qsizetype secondBar = firstBar < 0 ? -1 : line.indexOf(u'|', firstBar + 1);
        int writtenLevel = 1;
        QString number;
        QString caption;
        if (firstBar < 0) {
            caption = line;
        } else {
            // The level is the position of the first bar plus one: "|5|x" is level 1 and "  |7|y"
            // is level 3.
            writtenLevel = int(firstBar) + 1;
            if (secondBar < 0) {
                // Without a second bar the rest of the line is the number, and the caption stays
                // empty.
                number = line.mid(firstBar + 1).trimmed();
            } else {
                number = line.mid(firstBar + 1, secondBar - firstBar - 1).trimmed();
                caption = line.mid(secondBar + 1);
            }
        }
        // Example: written levels 1, 2, 4, 2 place the 4 below the 2 (one tree level down), and
        // the last 2 pops both the 4 and the earlier 2, so it goes below the 1.
        while (!open.empty() && open.back().writtenLevel >= writtenLevel)
            open.pop_back();
        const int parent = open.empty() ? -1 : open.back().node;
        const int added = tree.add(parent, caption, number);
        open.push_back({writtenLevel, added});
    }
    return tree;
}

QString StructureTree::shortCaption(const QString &text)
{
    const qsizetype cr = text.indexOf(u'\r');
    const QString first = cr < 0 ? text : text.left(cr);
    // Example: a first line of 300 characters becomes its first 252 characters plus "...", 255 in
    // all.
    if (first.size() > kLongestCaption)
        return first.left(kCutCaption) + QStringLiteral("...");
    return first;
}
