// The structure text read into a tree, and the captions the tree shows.
#include "browse/links/StructureTree.h"

#include <gtest/gtest.h>

namespace {

// Each node as its level in dots, number, "=" and caption, followed by the number of its parent.
QStringList described(const StructureTree &tree)
{
    QStringList out;
    // Levels start at 1, so a top node gets no dots; the parent is shown by its number, or a dash
    // when there is none.
    for (const StructureNode &node : tree.nodes())
        out << QString(node.level - 1, u'.') + node.number + u'=' + node.caption + u'<'
                   + (node.parent < 0 ? QStringLiteral("-") : tree.node(node.parent).number);
    return out;
}

// One parsing case: a name for failure output, the lines of structure text, and the expected
// descriptions.
struct ParseCase {
    const char *name;
    QStringList lines; // joined with CR
    QStringList nodes;
};

} // namespace

TEST(StructureTree, LevelsOfTheStructureText)
{
    // A line's depth is its count of leading spaces, the number sits between the first two bars,
    // and everything after the second bar is the caption.
    const ParseCase cases[] = {
        {"one level deeper is a child, a shorter indentation closes the deeper levels",
         {"|S1|Seria", " |T1|Tom 1", "  |A1|Artykuł 1", "  |A2|Artykuł 2", " |T2|Tom 2", "  |A3|Artykuł 3", "|S2|Druga"},
         {"S1=Seria<-", ".T1=Tom 1<S1", "..A1=Artykuł 1<T1", "..A2=Artykuł 2<T1", ".T2=Tom 2<S1", "..A3=Artykuł 3<T2",
          "S2=Druga<-"}},
        {"a shorter line closes two levels at once",
         {"|S|Seria", " |T|Tom", "  |A|Artykuł", " |U|Tom 2"},
         {"S=Seria<-", ".T=Tom<S", "..A=Artykuł<T", ".U=Tom 2<S"}},
        {"a line that skips a level goes below the nearest shallower line",
         {"|S|Seria", "   |A|Artykuł", " |T|Tom"},
         {"S=Seria<-", ".A=Artykuł<S", ".T=Tom<S"}},
        {"a first line indented has no parent and is a top node",
         {"  |A|Artykuł", "   |B|Bis", "|S|Seria"},
         {"A=Artykuł<-", ".B=Bis<A", "S=Seria<-"}},
        {"empty lines are skipped, a caption may hold bars, numbers are trimmed",
         {"|  5|Pięć", "", " | 6 |a|b", ""},
         {"5=Pięć<-", ".6=a|b<5"}},
        {"a line without bars is a caption without a number", {"tylko tekst"}, {"=tylko tekst<-"}},
        {"no text, no nodes", {}, {}},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(described(StructureTree::parse(c.lines.join(u'\r'))), c.nodes) << c.name;
}

TEST(StructureTree, LinesEndedByCarriageReturnAndLineFeed)
{
    // CR LF endings give the same nodes as bare CR, and the final line end adds no empty node.
    const StructureTree tree = StructureTree::parse(QStringLiteral("|1|A\r\n |2|B\r\n"));
    EXPECT_EQ(described(tree), (QStringList{"1=A<-", ".2=B<1"}));
}

TEST(StructureTree, ChildrenAncestorsAndFind)
{
    const StructureTree tree =
        StructureTree::parse(QStringList{"|S|Seria", " |T|Tom", "  |A|Artykuł", " |U|Tom 2"}.join(u'\r'));
    // children(-1) lists the top nodes; indices are positions in parse order.
    EXPECT_EQ(tree.children(-1), std::vector<int>{0});
    EXPECT_EQ(tree.children(0), (std::vector<int>{1, 3}));
    // ancestors runs from the parent up to the top.
    EXPECT_EQ(tree.ancestors(2), (std::vector<int>{1, 0}));
    EXPECT_TRUE(tree.ancestors(0).empty());
    EXPECT_EQ(tree.find(QStringLiteral("U")), 3);
    // find trims the number it is given before comparing.
    EXPECT_EQ(tree.find(QStringLiteral(" A ")), 2);
    EXPECT_EQ(tree.find(QStringLiteral("X")), -1);
}

// shortCaption keeps only the first line and, when that is longer than 255 characters, keeps 252
// and adds three dots, so 300 or 256 characters become 252 plus "..." while exactly 255 are kept
// whole.
TEST(StructureTree, CaptionsAreCutAfter255Characters)
{
    const QString x300(300, u'x');
    const QString y255(255, u'y');
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {x300, QString(252, u'x') + QStringLiteral("...")},
        {y255, y255},
        {QString(256, u'z'), QString(252, u'z') + QStringLiteral("...")},
        {QStringLiteral("Tytuł\rdruga linia"), QStringLiteral("Tytuł")},
        {x300 + QStringLiteral("\rreszta"), QString(252, u'x') + QStringLiteral("...")},
        {QString(), QString()},
    };
    // Cutting looks at the first line alone, so a long first line is cut even though a further
    // line follows, and an empty text stays empty.
    for (const auto &c : cases)
        EXPECT_EQ(StructureTree::shortCaption(c.text), c.shown) << c.text.size();
}
