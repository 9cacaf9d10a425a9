// The browser's geometry on a panel 100 pixels high with cells 27 pixels high (30 with the gap):
// five cells, (100 - 1) div 30 + 2.
#include "browse/BrowserModel.h"

#include <gtest/gtest.h>

namespace {

// Entries k00, k01, … in order.
class ListSource : public LMserwer
{
public:
    explicit ListSource(int count) : m_count(count) {}
    std::optional<QString> first() override { return keyAt(0); }
    std::optional<QString> last() override { return keyAt(m_count - 1); }
    std::optional<QString> next(const QString &key) override { return keyAt(indexOf(key) + 1); }
    std::optional<QString> previous(const QString &key) override
    {
        const int index = indexOf(key);
        return index < 0 ? std::nullopt : keyAt(index - 1);
    }
    std::optional<QStringList> lines(const QString &key) override { return QStringList{key}; }
    void action(const QString &key, const QString &action) override { actions << key + u' ' + action; }

    QStringList actions;

private:
    std::optional<QString> keyAt(int index) const
    {
        if (index < 0 || index >= m_count)
            return std::nullopt;
        return QStringLiteral("k%1").arg(index, 2, 10, QChar(u'0'));
    }
    int indexOf(const QString &key) const
    {
        bool ok = false;
        const int index = key.mid(1).toInt(&ok);
        return ok && key.startsWith(u'k') && index < m_count ? index : -1;
    }
    int m_count;
};

// "k00@0 k01@30 …", blank cells as "-".
std::string layout(const BrowserModel &model)
{
    QStringList cells;
    for (const BrowserModel::Cell &cell : model.cells())
        cells << cell.key.value_or(QStringLiteral("-")) + u'@' + QString::number(cell.top);
    return cells.join(u' ').toStdString();
}

} // namespace

TEST(BrowserModel, HomeEndAndPages)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, false);
    EXPECT_EQ(model.cellCount(), 5);
    EXPECT_EQ(model.cellWidth(), 280);
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");

    model.page_down(); // the last cell becomes the first, at 3
    EXPECT_EQ(layout(model), "k04@3 k05@33 k06@63 k07@93 k08@123");
    model.page_up();
    EXPECT_EQ(layout(model), "k00@3 k01@33 k02@63 k03@93 k04@123");
    model.page_up(); // at the beginning: the first entry comes to rest at 16
    EXPECT_EQ(layout(model), "-@-14 k00@16 k01@46 k02@76 k03@106");

    model.end(); // from the bottom up, the last cell at 100 - 30 + 3
    EXPECT_EQ(layout(model), "k15@-47 k16@-17 k17@13 k18@43 k19@73");
    model.page_down(); // nothing after the end
    EXPECT_EQ(layout(model), "k19@3 -@33 -@63 -@93 -@123");
}

TEST(BrowserModel, ShortIndexEndsAtTheTop)
{
    ListSource source(3);
    BrowserModel model(source, 100, 300, 27, false);
    model.end();
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 -@90 -@120");
    ListSource empty(0);
    BrowserModel nothing(empty, 100, 300, 27, false);
    EXPECT_EQ(layout(nothing), "-@0 -@30 -@60 -@90 -@120");
}

TEST(BrowserModel, GoToShowsTheKeyInTheMiddle)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, false, QStringLiteral("k10"));
    EXPECT_EQ(model.selectedKey(), std::optional<QString>(QStringLiteral("k10")));
    EXPECT_TRUE(source.actions.isEmpty()); // the source is not told of the initial key
    EXPECT_EQ(layout(model), "k08@-24 k09@6 k10@36 k11@66 k12@96");
    model.go_to(QStringLiteral("k00")); // the beginning on screen: everything to the top
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    // The end on screen: more entries from above, then everything to the bottom.
    model.go_to(QStringLiteral("k19"));
    EXPECT_EQ(layout(model), "k15@-50 k16@-20 k17@10 k18@40 k19@70");
}

TEST(BrowserModel, LinesAndWheelScrollByPixels)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, false);
    model.line_down();
    EXPECT_EQ(layout(model), "k00@-10 k01@20 k02@50 k03@80 k04@110");
    model.line_up();
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    // Up once more: 10 pixels of blank space come above the first entry, and no further.
    model.line_up();
    EXPECT_EQ(layout(model), "-@-20 k00@10 k01@40 k02@70 k03@100");
    model.line_up();
    EXPECT_EQ(layout(model), "-@-20 k00@10 k01@40 k02@70 k03@100");
    model.wheel(-2); // 40 pixels down: a cell's step, then 10 more; k04 comes into view
    EXPECT_EQ(layout(model), "k00@-30 k01@0 k02@30 k03@60 k04@90");
    model.wheel(2);
    EXPECT_EQ(layout(model), "-@-20 k00@10 k01@40 k02@70 k03@100");
    model.end();
    model.line_down(); // the end is in view
    const std::string atEnd = layout(model);
    model.scroll_down(200);
    EXPECT_EQ(layout(model), atEnd);
}

TEST(BrowserModel, DescendingTurnsTheSourceRound)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, true);
    EXPECT_EQ(layout(model), "k19@0 k18@30 k17@60 k16@90 k15@120");
}

TEST(BrowserModel, SelectionCellHeightAndResize)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, false);
    model.select_key(QStringLiteral("k02"));
    EXPECT_EQ(source.actions, QStringList{QStringLiteral("k02 !")});
    EXPECT_FALSE(model.set_cell_height(25));
    EXPECT_FALSE(model.set_cell_height(100));
    ASSERT_TRUE(model.set_cell_height(47)); // 50 a step: (99) div 50 + 2 = 3 cells
    EXPECT_EQ(layout(model), "k00@0 k01@50 k02@100");
    model.relayout(200, 400); // 199 div 50 + 2 = 5 cells from the first cell's key
    EXPECT_EQ(layout(model), "k00@0 k01@50 k02@100 k03@150 k04@200");
    EXPECT_EQ(model.cellWidth(), 380);
}

// The keyboard's current entry: the first wholly shown when none is, then entry by entry with the
// view following so that the current cell is wholly on screen, to the ends of the index and no
// further; the source hears "!" of each, as of a click.
TEST(BrowserModel, CurrentEntryMovesAndTheViewFollows)
{
    ListSource source(20);
    BrowserModel model(source, 100, 300, 27, false);
    model.select_previous();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k02")); // the last wholly shown
    model.select_key(std::nullopt);
    model.select_next();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k00"));
    model.select_next();
    model.select_next();
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120"); // k02 is wholly shown
    model.select_next();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k03"));
    EXPECT_EQ(layout(model), "k00@-17 k01@13 k02@43 k03@73 k04@103");
    for (int i = 0; i < 3; ++i)
        model.select_previous();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k00"));
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    model.select_previous(); // the beginning: nothing moves
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k00"));

    model.select_last();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k19"));
    EXPECT_EQ(layout(model), "k15@-47 k16@-17 k17@13 k18@43 k19@73");
    model.select_next(); // the end: nothing moves
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k19"));
    model.select_first();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k00"));
    EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    EXPECT_EQ(source.actions, (QStringList{QStringLiteral("k02 !"), QStringLiteral("k00 !"), QStringLiteral("k01 !"),
                                           QStringLiteral("k02 !"), QStringLiteral("k03 !"), QStringLiteral("k02 !"),
                                           QStringLiteral("k01 !"), QStringLiteral("k00 !"), QStringLiteral("k19 !"),
                                           QStringLiteral("k00 !")}));
}

// A current entry scrolled off the screen: the next key goes on from it, the view comes back.
TEST(BrowserModel, CurrentEntryOffScreenIsBroughtBack)
{
    ListSource source(40);
    BrowserModel model(source, 100, 300, 27, false);
    model.select_next();
    model.page_down();
    model.page_down();
    EXPECT_EQ(model.cells().front().key, QStringLiteral("k08"));
    model.select_next(); // k00 is not on screen: the first wholly shown becomes current
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k08"));
    model.go_to(QStringLiteral("k30"));
    model.select_key(QStringLiteral("k05"));
    model.home();
    model.page_down(); // k04 at the top, k05 below it
    model.select_previous();
    EXPECT_EQ(model.selectedKey(), QStringLiteral("k04"));
}

namespace {

// Entries k00 … k19 from which entries can be removed, as records deleted on the server; the
// source places a removed key between its neighbours, as an index does.
class ShrinkingSource : public LMserwer
{
public:
    ShrinkingSource()
    {
        for (int i = 0; i < 20; ++i)
            keys << QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0'));
    }
    std::optional<QString> first() override { return at(0); }
    std::optional<QString> last() override { return at(keys.size() - 1); }
    std::optional<QString> next(const QString &key) override
    {
        return keys.contains(key) ? at(keys.indexOf(key) + 1) : std::nullopt;
    }
    std::optional<QString> previous(const QString &key) override
    {
        return keys.contains(key) ? at(keys.indexOf(key) - 1) : std::nullopt;
    }
    std::optional<QStringList> lines(const QString &key) override
    {
        return keys.contains(key) ? std::optional<QStringList>(QStringList{key}) : std::nullopt;
    }
    void action(const QString &key, const QString &action) override { actions << key + u' ' + action; }
    std::optional<QString> nearest(const QString &key) override
    {
        if (!placing)
            return std::nullopt;
        for (const QString &each : keys)
            if (each > key)
                return each;
        return last();
    }

    QStringList keys;
    QStringList actions;
    bool placing = true;

private:
    std::optional<QString> at(qsizetype index) const
    {
        return index >= 0 && index < keys.size() ? std::optional<QString>(keys[index]) : std::nullopt;
    }
};

} // namespace

TEST(BrowserModel, AfterDeletionTheBrowserSettlesOnTheNearestEntryThatExists)
{
    {
        // Nothing gone: the cells stay as they are.
        ShrinkingSource source;
        BrowserModel model(source, 100, 300, 27, false);
        EXPECT_FALSE(model.settle());
        EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    }
    {
        // The selected entry gone: the next one on screen takes its place and the selection.
        ShrinkingSource source;
        BrowserModel model(source, 100, 300, 27, false);
        model.select_key(QStringLiteral("k01"));
        source.keys.removeAll(QStringLiteral("k01"));
        source.actions.clear();
        EXPECT_TRUE(model.settle());
        EXPECT_EQ(model.selectedKey(), QStringLiteral("k02"));
        EXPECT_EQ(source.actions, QStringList{QStringLiteral("k02 !")});
        EXPECT_EQ(layout(model), "k00@0 k02@30 k03@60 k04@90 k05@120");
    }
    {
        // Every entry on screen gone: where the source places them, not a blank page.
        ShrinkingSource source;
        BrowserModel model(source, 100, 300, 27, false, QStringLiteral("k10"));
        for (int i = 6; i <= 14; ++i)
            source.keys.removeAll(QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0')));
        EXPECT_TRUE(model.settle());
        EXPECT_EQ(model.selectedKey(), QStringLiteral("k15"));
        EXPECT_EQ(layout(model), "k04@-24 k05@6 k15@36 k16@66 k17@96");
    }
    {
        // A source that cannot place them: the beginning of the index.
        ShrinkingSource source;
        source.placing = false;
        BrowserModel model(source, 100, 300, 27, false, QStringLiteral("k10"));
        for (int i = 6; i <= 14; ++i)
            source.keys.removeAll(QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0')));
        EXPECT_TRUE(model.settle());
        EXPECT_FALSE(model.selectedKey());
        EXPECT_EQ(layout(model), "k00@0 k01@30 k02@60 k03@90 k04@120");
    }
}
