/*
 * Builds the main window's tabs: one for each index cursor, then the local collection. It also
 * tracks the active tab and whether each tab's browser exists. show and refreshAfterChange both
 * change browserCreated, so their answers depend on earlier calls on the same object.
 */
#include "app/katalog/rules/TabSheets.h"

#include "session/catalogue/DescriptionLoader.h"
#include "app/katalog/rules/MainWindowTexts.h"

TabSheets TabSheets::build(const QList<vesk_order> &cursors, const std::optional<QString> &rememberedCaption)
{
    TabSheets tabs;
    for (qsizetype i = 0; i < cursors.size(); ++i) {
        // Only the first cursor with the remote-collection index code is kept.
        if (cursors[i].indexCode == DescriptionLoader::kRemoteCollectionIndex && tabs.m_remoteTab < 0)
            tabs.m_remoteTab = int(i);
        tabs.m_sheets.append({my_sheet::Index, cursors[i].label, int(i), {}, false});
    }
    // Without cursors there is no local-collection tab either, and m_active stays -1.
    if (tabs.m_sheets.isEmpty())
        return tabs;
    // This tab is always last, which localCollectionTab relies on, and it starts with its browser
    // marked as made.
    tabs.m_sheets.append({my_sheet::LocalCollection, MainWindowText::localCollectionTab.toString(), -1, {}, true});

    // The first tab is active unless a remembered caption matches; a caption matching nothing
    // leaves it there.
    tabs.m_active = 0;
    if (rememberedCaption) {
        for (qsizetype i = 0; i < tabs.m_sheets.size(); ++i) {
            if (tabs.m_sheets[i].caption.compare(*rememberedCaption, Qt::CaseInsensitive) == 0) {
                tabs.m_active = int(i);
                break;
            }
        }
    }
    return tabs;
}

QString TabSheets::activeCaption() const
{
    return m_active < 0 ? QString() : m_sheets[m_active].caption;
}

void TabSheets::setStartKey(int tab, const QString &key)
{
    if (tab >= 0 && tab < count())
        m_sheets[tab].startKey = key;
}

TabSheets::Showing TabSheets::show(int tab, const QString &goToKey)
{
    // A tab out of range gives a default Showing and leaves the active tab unchanged.
    if (tab < 0 || tab >= count())
        return {};
    m_active = tab;
    my_sheet &sheet = m_sheets[tab];
    if (sheet.browserCreated)
        return {false, Start::AtRecord, goToKey};
    sheet.browserCreated = true;
    // The start key takes precedence over the "Idź do" key, but only when the browser is first
    // made.
    if (!sheet.startKey.isEmpty())
        return {true, Start::AtStartKey, sheet.startKey};
    if (!goToKey.isEmpty())
        return {true, Start::AtRecord, goToKey};
    return {true, Start::AtBeginning, {}};
}

TabSheets::Refresh TabSheets::refreshAfterChange()
{
    Refresh refresh;
    for (int tab = 0; tab < count(); ++tab) {
        my_sheet &sheet = m_sheets[tab];
        if (!sheet.browserCreated)
            continue;
        // A tab whose browser was never made appears in neither list.
        if (tab == m_active || sheet.kind == my_sheet::LocalCollection) {
            refresh.refreshed.append(tab);
        } else {
            sheet.browserCreated = false;
            refresh.dropped.append(tab);
        }
    }
    return refresh;
}
