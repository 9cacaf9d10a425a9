// Feeds arbitrary text, as the description a form program gives the list choice window ("DL"
// and "DT"), to the readers of the single and the hierarchical choice and to the decision whether
// a window is needed. Every entry and node must come from the text, every node must hang under an
// earlier one that is shallower, and a choice made without a window must be the default or one of
// the values that can be chosen.
#include "FuzzSupport.h"

#include "records/gui/TOknoListy.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString description = FuzzSupport::text(data, size);
    const QString defaultValue = description.left(3);

    const std::vector<ListChoice::Entry> entries = ListChoice::parseSingle(description);
    // Pairs separated by code 1: never more entries than half the pieces.
    require(qsizetype(entries.size()) <= description.count(QChar(1)) / 2 + 1);
    QStringList values;
    for (const ListChoice::Entry &entry : entries) {
        require(description.contains(entry.value));
        require(!entry.value.contains(QChar(1)));
        for (const QString &line : entry.lines)
            require(!line.contains(u'\r') && !line.contains(QChar(1)));
        values << entry.value;
    }
    const ListChoice::Decision single = ListChoice::decideSingle(entries, defaultValue);
    if (!single.showWindow)
        require(single.value == defaultValue || values.contains(single.value));
    require(single.showWindow == (entries.size() > 1));

    const std::vector<ListChoice::Node> nodes = ListChoice::parseTree(description);
    QStringList choosable;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ListChoice::Node &node = nodes[i];
        require(node.depth >= 0);
        require(node.parent < int(i));
        if (node.parent >= 0)
            require(nodes[std::size_t(node.parent)].depth < node.depth);
        require(!node.value.contains(u'|') && !node.value.contains(u'\r'));
        require(!node.caption.contains(u'\r'));
        if (!node.value.isEmpty())
            choosable << node.value;
    }
    const ListChoice::Decision tree = ListChoice::decideTree(nodes, defaultValue);
    if (!tree.showWindow)
        require(tree.value == defaultValue || choosable.contains(tree.value));
    return 0;
}
