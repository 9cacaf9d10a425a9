/*
 * Reads the "|"-separated pairs in one pass, appending each item to the current list: the top
 * level, or the children of the submenu opened last.
 */
#include "records/editors/MenuDefinition.h"

#include <QStringList>

namespace MenuDefinition {

std::vector<MenuEntry> parse(const QString &definition)
{
    const QStringList parts = definition.split(u'|');
    std::vector<MenuEntry> top;
    std::vector<MenuEntry> *current = &top;
    // A trailing unpaired part is ignored. `current` points into top's last element, and every
    // append to top either goes through current == &top or reassigns current right after, so it
    // never dangles.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &event = parts[i];
        const QString &caption = parts[i + 1];
        if (!event.isEmpty()) {
            current->push_back({event, caption, {}});
        } else if (!caption.isEmpty()) {
            top.push_back({QString(), caption, {}});
            current = &top.back().children;
        } else if (current != &top) {
            current = &top;
        } else {
            break;
        }
    }
    return top;
}

} // namespace MenuDefinition
