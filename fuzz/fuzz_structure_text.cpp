// Feeds arbitrary text to the readers of the structure texts a server sends: the structure of a
// record's volumes and articles, the rows of a record drawn in a tree format, and the reader
// indexes named in the server's parameter string. Every tree read must hang together: a parent
// before its children, a level one below its parent's.
#include "browse/links/StructureTree.h"
#include "browse/links/TreeRowLines.h"
#include "browse/picker/PickerRules.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void readStructure(const QString &text)
{
    const StructureTree tree = StructureTree::parse(text);
    int topNodes = 0;
    for (int i = 0; i < tree.size(); ++i) {
        const StructureNode &node = tree.node(i);
        check(node.parent >= -1 && node.parent < i);
        check(node.level == (node.parent < 0 ? 1 : tree.node(node.parent).level + 1));
        check(!node.number.contains(u'|'));
        if (node.parent < 0)
            ++topNodes;
    }
    check(int(tree.children(-1).size()) == topNodes);
    if (!tree.isEmpty()) {
        const int last = tree.size() - 1;
        check(int(tree.ancestors(last).size()) == tree.node(last).level - 1);
        const QString &number = tree.node(last).number;
        if (!number.isEmpty()) {
            const int found = tree.find(number);
            check(found >= 0 && found <= last && tree.node(found).number == number);
        }
    }
    check(StructureTree::shortCaption(text).size() <= 255);
}

void readTreeRows(const QStringList &lines)
{
    const std::vector<TreeRow> rows = TreeRowLines::parse(lines);
    check(rows.size() <= std::size_t(lines.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TreeRow &row = rows[i];
        check(row.parent >= -1 && row.parent < int(i));
        check(row.depth == (row.parent < 0 ? 0 : rows[std::size_t(row.parent)].depth + 1));
    }
}

void readReaders(const QString &structure)
{
    for (const vesk_order &cursor : PickerRules::readerCursors(structure, nullptr))
        check(cursor.indexCode == PickerRules::kReaderIndexCode && cursor.selector == PickerRules::kReaderFormat &&
              cursor.restriction.isEmpty() && cursor.client == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    readStructure(text);
    readTreeRows(text.split(u'\r'));
    readTreeRows(text.split(u'\n'));
    readReaders(PickerRules::structureTextOf(text));
    readReaders(text);
    return 0;
}
