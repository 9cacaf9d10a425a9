/*
 * Checks TabSheets, which turns the description's cursors into tab sheets with a local-collection
 * tab at the end. It keeps the active tab across a rebuild by its caption. show() tells the window
 * whether a tab's browser must be made and where that browser starts. refreshAfterChange() says
 * which browsers are refreshed and which are dropped. cursors() and captions() are small helpers
 * for building input and reading the tab order.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "app/katalog/rules/TabSheets.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each label becomes a cursor with index code 21; the remote-collection test appends a cursor of
// its own.
QList<vesk_order> cursors(const QStringList &labels)
{
    QList<vesk_order> list;
    for (const QString &label : labels) {
        vesk_order cursor;
        cursor.label = label;
        cursor.indexCode = 21;
        list << cursor;
    }
    return list;
}

QStringList captions(const TabSheets &tabs)
{
    QStringList list;
    for (const my_sheet &sheet : tabs.sheets())
        list << sheet.caption;
    return list;
}

const QStringList kThree{QStringLiteral("Autor"), QStringLiteral("Tytuł"), QStringLiteral("Hasło przedmiotowe")};

} // namespace

TEST(TabSheets, ThreeCursorsGiveFourTabsTheLastTheLocalCollection)
{
    // Three cursors give three index tabs plus Kolekcja lokalna at position 3. That tab has cursor
    // -1 and a browser made at once. The first tab is active and there is no remote tab.
    const TabSheets tabs = TabSheets::build(cursors(kThree));
    EXPECT_EQ(captions(tabs), kThree + QStringList{QStringLiteral("Kolekcja lokalna")});
    EXPECT_EQ(tabs.sheet(0).kind, my_sheet::Index);
    EXPECT_EQ(tabs.sheet(2).cursor, 2);
    EXPECT_EQ(tabs.sheet(3).kind, my_sheet::LocalCollection);
    EXPECT_EQ(tabs.sheet(3).cursor, -1);
    EXPECT_TRUE(tabs.sheet(3).browserCreated); // made at once
    EXPECT_FALSE(tabs.sheet(0).browserCreated);
    EXPECT_EQ(tabs.localCollectionTab(), 3);
    EXPECT_EQ(tabs.active(), 0);
    EXPECT_EQ(tabs.remoteCollectionTab(), -1);
}

TEST(TabSheets, NoCursorsGiveNoTabs)
{
    // With no cursors even the local-collection tab is missing, so both indexes are -1 and the
    // active caption is empty.
    const TabSheets tabs = TabSheets::build({});
    EXPECT_TRUE(tabs.isEmpty());
    EXPECT_EQ(tabs.active(), -1);
    EXPECT_EQ(tabs.localCollectionTab(), -1);
    EXPECT_TRUE(tabs.activeCaption().isEmpty());
}

TEST(TabSheets, TheRememberedTabStaysActiveAfterALogin)
{
    TabSheets before = TabSheets::build(cursors(kThree));
    // Showing tab 1 makes it active, so its caption is what a later rebuild is given to remember.
    before.show(1, {});
    EXPECT_EQ(before.activeCaption(), QStringLiteral("Tytuł"));

    EXPECT_EQ(TabSheets::build(cursors(kThree), before.activeCaption()).active(), 1);
    // Compared ignoring case, as captions may come back in another character set's case.
    EXPECT_EQ(TabSheets::build(cursors(kThree), QStringLiteral("TYTUŁ")).active(), 1);
    // The local collection's own caption is remembered as well, bringing back tab 3.
    EXPECT_EQ(TabSheets::build(cursors(kThree), QStringLiteral("Kolekcja lokalna")).active(), 3);
    // A caption that is gone: the first tab.
    EXPECT_EQ(TabSheets::build(cursors({QStringLiteral("Autor"), QStringLiteral("Sygnatura")}), before.activeCaption())
                  .active(),
              0);
}

TEST(TabSheets, TheRemoteCollectionCursorHasItsTab)
{
    // A cursor with the loader's remote-collection label and index gets a tab at its place in the
    // list, 3, so there are five tabs with the local collection last.
    QList<vesk_order> list = cursors(kThree);
    vesk_order remote;
    remote.label = DescriptionLoader::remoteCollectionLabel();
    remote.indexCode = DescriptionLoader::kRemoteCollectionIndex;
    list << remote;
    const TabSheets tabs = TabSheets::build(list);
    EXPECT_EQ(tabs.count(), 5);
    EXPECT_EQ(tabs.remoteCollectionTab(), 3);
    EXPECT_EQ(tabs.sheet(3).caption, QStringLiteral("Kolekcja zdalna"));
}

TEST(TabSheets, ABrowserIsMadeWhenItsTabIsFirstShown)
{
    TabSheets tabs = TabSheets::build(cursors(kThree));

    // The first show of a tab asks for a browser. With no key it starts at the beginning; with a
    // key it starts at that record.
    TabSheets::Showing first = tabs.show(0, {});
    EXPECT_TRUE(first.createBrowser);
    EXPECT_EQ(first.start, TabSheets::Start::AtBeginning);

    TabSheets::Showing withRecord = tabs.show(1, QStringLiteral("K25"));
    EXPECT_TRUE(withRecord.createBrowser);
    EXPECT_EQ(withRecord.start, TabSheets::Start::AtRecord);
    EXPECT_EQ(withRecord.key, QStringLiteral("K25"));

    // A start key set beforehand wins over the key passed to show().
    tabs.setStartKey(2, QStringLiteral("Mickiewicz"));
    TabSheets::Showing withStart = tabs.show(2, QStringLiteral("K25"));
    EXPECT_EQ(withStart.start, TabSheets::Start::AtStartKey);
    EXPECT_EQ(withStart.key, QStringLiteral("Mickiewicz"));

    // Shown again: the browser is there and goes to the "Idź do" record.
    TabSheets::Showing again = tabs.show(0, QStringLiteral("K26"));
    // A second show of tab 0 makes no browser but still moves to the given record, and makes tab 0
    // active.
    EXPECT_FALSE(again.createBrowser);
    EXPECT_EQ(again.start, TabSheets::Start::AtRecord);
    EXPECT_EQ(again.key, QStringLiteral("K26"));
    EXPECT_EQ(tabs.active(), 0);

    // The local collection's browser exists from the start.
    EXPECT_FALSE(tabs.show(3, {}).createBrowser);
    EXPECT_EQ(tabs.active(), 3);
}

TEST(TabSheets, RefreshingDropsTheBrowsersOfInactiveTabs)
{
    TabSheets tabs = TabSheets::build(cursors(kThree));
    tabs.show(0, {});
    tabs.show(2, {});
    tabs.show(1, {});

    // After showing tabs 0, 2 and then 1, the refresh keeps the active tab 1 and the local
    // collection's tab 3. It drops the browsers of 0 and 2, which are made again on their next
    // show.
    const TabSheets::Refresh refresh = tabs.refreshAfterChange();
    EXPECT_EQ(refresh.refreshed, (QList<int>{1, 3}));
    EXPECT_EQ(refresh.dropped, (QList<int>{0, 2}));
    EXPECT_FALSE(tabs.sheet(0).browserCreated);
    EXPECT_TRUE(tabs.sheet(1).browserCreated);
    EXPECT_TRUE(tabs.show(0, {}).createBrowser);
}
