/*
 * Sorts the description's formats into selectable presentation items and tree formats for the
 * links window, and keeps the index of the current item.
 */
#include "app/katalog/rules/ViewMenu.h"

namespace {
const QLatin1String kPresentation("prezentacja");
const QLatin1String kTree("drzewo");
} // namespace

ViewMenu ViewMenu::build(const QList<vesk_format> &formats, const std::optional<QString> &rememberedCaption)
{
    ViewMenu menu;
    for (const vesk_format &format : formats) {
        // Types are matched exactly; a format of any other type is dropped.
        if (format.type == kPresentation)
            menu.m_items.append({format.name, format.id});
        else if (format.type == kTree)
            menu.m_linkFormats.append(format);
    }
    // Without presentation formats, m_current stays -1, so currentFormatId gives nullopt and
    // currentCaption gives empty.
    if (menu.m_items.isEmpty())
        return menu;
    menu.m_current = 0;
    if (rememberedCaption) {
        for (qsizetype i = 0; i < menu.m_items.size(); ++i) {
            // Unlike the tab captions, the remembered caption is compared case-sensitively.
            if (menu.m_items[i].caption == *rememberedCaption) {
                menu.m_current = int(i);
                break;
            }
        }
    }
    return menu;
}

std::optional<qint16> ViewMenu::currentFormatId() const
{
    if (m_current < 0)
        return std::nullopt;
    return m_items[m_current].formatId;
}

QString ViewMenu::currentCaption() const
{
    return m_current < 0 ? QString() : m_items[m_current].caption;
}

void ViewMenu::select(int item)
{
    if (item >= 0 && item < m_items.size())
        m_current = item;
}
