/*
 * Picks the menu catalogue to open at start-up: the first one at a handed-over address and port,
 * or the remembered one, confirmed first when asked.
 */
#include "session/StartupChoice.h"

#include "session/CatalogueMenu.h"

namespace StartupChoice {

const KatalogItem *forHandOver(const CatalogueMenu &menu, const QString &address, int port)
{
    return menu.firstItemAt(address, port);
}

const KatalogItem *forLastCatalogue(const CatalogueMenu &menu, const QString &lastSection, bool ask,
                                    const std::function<bool(const QString &question)> &confirm)
{
    // An empty remembered section skips the lookup and falls to the menu's first entry; without a
    // confirm callback the last catalogue opens unasked.
    if (const KatalogItem *last = lastSection.isEmpty() ? nullptr : menu.itemBySection(lastSection)) {
        if (!ask || !confirm)
            return last;
        return confirm(reopenQuestion(*last)) ? last : nullptr;
    }
    return menu.firstEntryItem();
}

QString reopenQuestion(const KatalogItem &item)
{
    return QStringLiteral("Czy połączyć z \"") + item.windowCaption() + QStringLiteral("\"?");
}

} // namespace StartupChoice
