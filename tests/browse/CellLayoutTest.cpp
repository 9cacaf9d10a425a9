#include "browse/CellLayout.h"

#include "support/MarkupText.h"

#include <gtest/gtest.h>

using namespace CellLayout;
using DisplayMarkup::Picture;

namespace {

const auto m = markup;

// Six pixels a character at a 10-pixel font, in proportion at other heights; bold is one wider.
class FakeMeasurer : public TextMeasurer
{
public:
    int width(const QString &text, const Font &font) const override
    {
        return int(text.size()) * ((6 * font.pixelHeight) / 10 + (font.bold ? 1 : 0));
    }
};

// A picture's size is written in its file name: "20x30.bmp"; inline pictures are 16 × 16.
class FakePictures : public PictureSizer
{
public:
    QSize size(const Picture &p, bool) override
    {
        if (p.source == Picture::Source::Inline)
            return {16, 16};
        const QStringList wh = p.fileName.section(u'.', 0, 0).split(u'x');
        return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    }
};

// A 200-pixel cell with a 16-pixel scroll bar and a 10-pixel font: the right limit is 178, a line
// is 13 pixels high.
Content lay(const QStringList &lines)
{
    FakeMeasurer measurer;
    FakePictures pictures;
    return layOut(DisplayMarkup::parse(lines), Metrics{200, 16, 10}, measurer, pictures);
}

struct Placed {
    Item::Kind kind;
    QRect rect;
    QString text; // the text of a run, or the action of a picture or check mark
};

std::vector<Placed> placed(const Content &content)
{
    std::vector<Placed> out;
    for (const Item &item : content.items)
        out.push_back({item.kind, item.rect,
                       item.kind == Item::Kind::Text || item.kind == Item::Kind::Link ? item.text : item.action});
    return out;
}

struct LayoutCase {
    const char *name;
    QStringList lines;
    std::vector<Placed> expected;
};

void PrintTo(const LayoutCase &c, std::ostream *out)
{
    *out << c.name;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

constexpr auto T = Item::Kind::Text;
constexpr auto L = Item::Kind::Link;
constexpr auto P = Item::Kind::Picture;
constexpr auto C = Item::Kind::CheckMark;

} // namespace

TEST_P(Layout, PlacesItemsWhereTheRulesPutThem)
{
    const std::vector<Placed> got = placed(lay(GetParam().lines));
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, GetParam().expected[i].kind);
        EXPECT_EQ(got[i].rect, GetParam().expected[i].rect);
        EXPECT_EQ(got[i].text, GetParam().expected[i].text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Layout, testing::Values(
    LayoutCase{"one_run", {m("Pan Tadeusz")}, {{T, QRect(2, 1, 66, 13), QStringLiteral("Pan Tadeusz")}}},
    // Lines run on without a break of their own.
    LayoutCase{"lines_run_on", {m("ab"), m("cd")},
               {{T, QRect(2, 1, 12, 13), QStringLiteral("ab")}, {T, QRect(14, 1, 12, 13), QStringLiteral("cd")}}},
    // 29 characters (174 pixels) fit before 178; the blank at the break is dropped.
    LayoutCase{"wraps_at_a_blank", {m("aaaa bbbb cccc dddd eeee ffff gggg")},
               {{T, QRect(2, 1, 174, 13), QStringLiteral("aaaa bbbb cccc dddd eeee ffff")},
                {T, QRect(2, 14, 24, 13), QStringLiteral("gggg")}}},
    // Not even the first word fits after the earlier run: the line is broken first.
    LayoutCase{"breaks_before_a_word_that_does_not_fit", {m("xxxxxxxxxxxxxxxxxxxxxxxxxx"), m("yyyyyyyy")},
               {{T, QRect(2, 1, 156, 13), QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxx")},
                {T, QRect(2, 14, 48, 13), QStringLiteral("yyyyyyyy")}}},
    // A word wider than the line is cut after its last character that fits (29 of 40).
    LayoutCase{"cuts_a_word_wider_than_the_line", {m("abcdefghijabcdefghijabcdefghijabcdefghij")},
               {{T, QRect(2, 1, 174, 13), QStringLiteral("abcdefghijabcdefghijabcdefghi")},
                {T, QRect(2, 14, 66, 13), QStringLiteral("jabcdefghij")}}},
    LayoutCase{"line_break_and_margin", {m("a{/}b{X30}c{/}d{X0}e")},
               {{T, QRect(2, 1, 6, 13), QStringLiteral("a")}, {T, QRect(2, 14, 6, 13), QStringLiteral("b")},
                {T, QRect(20, 14, 6, 13), QStringLiteral("c")}, {T, QRect(20, 27, 6, 13), QStringLiteral("d")},
                {T, QRect(2, 27, 6, 13), QStringLiteral("e")}}},
    LayoutCase{"line_top", {m("{Y50}a")}, {{T, QRect(2, 50, 6, 13), QStringLiteral("a")}}},
    // Twice the size: 20-pixel letters (12 pixels wide) on 26-pixel lines.
    LayoutCase{"size_factor", {m("{H2}ab{/}c")},
               {{T, QRect(2, 1, 24, 26), QStringLiteral("ab")}, {T, QRect(2, 27, 12, 26), QStringLiteral("c")}}},
    LayoutCase{"link", {m("a {Lzapytanie x||Autor}")},
               {{T, QRect(2, 1, 12, 13), QStringLiteral("a ")}, {L, QRect(14, 1, 30, 13), QStringLiteral("Autor")}}},
    // Pictures in a row from the right edge, each pushing the text's limit to its left less 3.
    LayoutCase{"pictures_in_a_row_narrow_the_text", {m("{B20x30.bmp}{BJPGokladka||10x10.bmp}aaaa bbbb cccc dddd eeee ffff")},
               {{P, QRect(158, 0, 20, 30), QStringLiteral("20x30.bmp")}, {P, QRect(145, 0, 10, 10), QStringLiteral("JPGokladka")},
                {T, QRect(2, 1, 114, 13), QStringLiteral("aaaa bbbb cccc dddd")},
                {T, QRect(2, 14, 54, 13), QStringLiteral("eeee ffff")}}},
    // "AH" starts a row below the earlier pictures; "AV" a column left of them.
    LayoutCase{"new_row_and_new_column", {m("{B20x30.bmp}{AH}{B10x10.bmp}{AV}{B5x5.bmp}")},
               {{P, QRect(158, 0, 20, 30), QStringLiteral("20x30.bmp")}, {P, QRect(168, 33, 10, 10), QStringLiteral("10x10.bmp")},
                {P, QRect(150, 0, 5, 5), QStringLiteral("5x5.bmp")}}},
    // Stacked pictures go down the right limit from the current line; a line break skips below them.
    LayoutCase{"stacked_pictures", {m("{AL}{B20x30.bmp}{I}{?kolekcja|7||9x9.bmp}a{/}b")},
               {{P, QRect(158, 1, 20, 30), QStringLiteral("20x30.bmp")}, {P, QRect(162, 33, 16, 16), QString()},
                {C, QRect(169, 0, 9, 9), QStringLiteral("kolekcja|7")},
                {T, QRect(2, 1, 6, 13), QStringLiteral("a")}, {T, QRect(2, 51, 6, 13), QStringLiteral("b")}}}));

TEST(CellLayout, KeepsColourStyleBackgroundAndHints)
{
    const Content content = lay({m("{RY}{CR}{SB}a{S}{C$123456}b{BOPERACJAdrukuj karty|x||1x1.bmp}")});
    EXPECT_EQ(content.background, DisplayMarkup::kYellow);
    ASSERT_EQ(content.items.size(), 3u);
    EXPECT_EQ(content.items[0].colour, DisplayMarkup::kRed);
    EXPECT_EQ(content.items[0].font, (Font{10, true, false}));
    EXPECT_EQ(content.items[0].rect.width(), 7);
    EXPECT_EQ(content.items[1].colour, 0x123456u);
    EXPECT_EQ(content.items[1].font, (Font{10, false, false}));
    EXPECT_EQ(content.items[2].hint, QStringLiteral("drukuj karty"));
    EXPECT_EQ(content.height, 14);
}

TEST(CellLayout, SelectedCellLosesTheRedComponent)
{
    EXPECT_EQ(selectedColour(DisplayMarkup::kWhite), 0xFFFF00u);
    EXPECT_EQ(selectedColour(DisplayMarkup::kYellow), 0x00FF00u);
}

TEST(CellLayout, AnUnloadablePictureIsEmpty)
{
    const Content content = lay({m("{Bbrak.bmp}a")});
    ASSERT_EQ(content.items.size(), 2u);
    EXPECT_EQ(content.items[0].rect, QRect(178, 0, 0, 0));
    EXPECT_EQ(content.items[1].rect, QRect(2, 1, 6, 13));
}

// What a screen reader reads of a cell: the runs in order, lines joined by a blank, a colour change
// inside a word keeps the word whole, a picture's hint in its place, check marks left out.
TEST(CellLayout, ReadableTextIsTheCellsRunsInOrder)
{
    EXPECT_EQ(readableText(lay({m("Pan Tadeusz{/}Mickiewicz, {CR}Adam{C} 1834")})), QStringLiteral("Pan Tadeusz Mickiewicz, Adam 1834"));
    EXPECT_EQ(readableText(lay({m("Ty{CR}tuł")})), QStringLiteral("Tytuł"));
    EXPECT_EQ(readableText(lay({m("a{BOPERACJAdrukuj karty|x||1x1.bmp}{?kolekcja|7||9x9.bmp}b")})), QStringLiteral("a drukuj karty b"));
    EXPECT_EQ(readableText(Content{}), QString());
}
