// The rows of a tree format: levels opened by "+", leaves by "-", closed by "/".
#include "browse/links/TreeRowLines.h"

#include <gtest/gtest.h>

namespace {

// Each row written as depth, caption and value, parents shown by depth in row order.
QStringList described(const std::vector<TreeRow> &rows)
{
    // Depth becomes that many leading dots, so a row at depth 2 with caption C and value 3 reads
    // "..C=3". The parent index is not part of the string and is checked in the second test.
    QStringList out;
    for (const TreeRow &row : rows)
        out << QString(row.depth, u'.') + row.caption + u'=' + row.value;
    return out;
}

// One table entry: a label streamed into the failure message, the input lines, and the rows
// expected from described.
struct Case {
    const char *name;
    QStringList lines;
    QStringList rows;
};

} // namespace

TEST(TreeRowLines, LevelsLeavesAndClosings)
{
    const Case cases[] = {
        {"a level with a leaf, closed, then a top-level leaf",
         {"+A|1", "-B|2", "/", "-C|3"},
         {"A=1", ".B=2", "C=3"}},
        {"no bar: the whole rest is the caption and the value is empty",
         {"-Brak egzemplarzy"},
         {"Brak egzemplarzy="}},
        {"only the first bar separates; the value keeps the others",
         {"-Sygn. 1|20000001|x"},
         {"Sygn. 1=20000001|x"}},
        {"empty lines and other marks are skipped; a stray closing at the top is harmless",
         {"", "/", "*X|9", "+A|1", "+B|2", "-C|3", "/", "-D|4", "/", "-E|5"},
         {"A=1", ".B=2", "..C=3", ".D=4", "E=5"}},
        {"an unclosed level holds everything after it",
         {"+A|", "-B|2", "-C|3"},
         {"A=", ".B=2", ".C=3"}},
    };
    // The case name is streamed into each failure, so a failing entry can be told apart in the
    // output.
    for (const Case &c : cases)
        EXPECT_EQ(described(TreeRowLines::parse(c.lines)), c.rows) << c.name;
}

TEST(TreeRowLines, ParentsPointBackToTheirRows)
{
    // Parents are indices into the returned vector, and a top-level row has -1. The "/" closes B,
    // so D goes back under A at index 0 and not under B at index 1.
    const std::vector<TreeRow> rows = TreeRowLines::parse({"+A|1", "+B|2", "-C|3", "/", "-D|4"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].parent, -1);
    EXPECT_EQ(rows[1].parent, 0);
    EXPECT_EQ(rows[2].parent, 1);
    EXPECT_EQ(rows[3].parent, 0);
}
