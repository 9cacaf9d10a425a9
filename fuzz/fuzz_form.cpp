// Feeds arbitrary text, as a server might send it for a form, to the form description parser, then
// walks what it built: positions at two heights of the tab, the tree and the messages as text,
// every item's variable names and the definitions items read apart.
#include "net/WireText.h"
#include "records/form/FormDescription.h"

#include <cstdint>

namespace {

void walk(const my_formular &root)
{
    for (const my_formular *item : root.items()) {
        item->position(0);
        item->position(-7);
        if (const auto *number = dynamic_cast<const my_number *>(item))
            number->editMask();
        else if (const auto *markers = dynamic_cast<const my_markedit *>(item))
            markers->codes();
        else if (const auto *table = dynamic_cast<const my_table *>(item))
            table->rowHeight().evaluate();
        else if (const auto *list = dynamic_cast<const my_list *>(item))
            list->rowHeight().evaluate();
    }
    root.variableNames(QStringLiteral("#|1|@|?|"));
    FormDescription::renderTree(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    for (const QString &text : {QString::fromUtf8(bytes, qsizetype(size)), EscapedAnsi::decode(bytes, qsizetype(size))}) {
        const ParsedForm form = FormDescription::parseText(text);
        FormDescription::renderMessages(form.messages);
        if (form.root)
            walk(*form.root);
    }
    return 0;
}
