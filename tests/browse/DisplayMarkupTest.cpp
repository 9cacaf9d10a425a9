#include "browse/DisplayMarkup.h"

#include "support/MarkupText.h"

#include <gtest/gtest.h>

using namespace DisplayMarkup;

namespace {

const auto m = markup;

struct MarkupCase {
    const char *name;
    QStringList lines;
    std::vector<Element> elements;
};

void PrintTo(const MarkupCase &c, std::ostream *out)
{
    *out << c.name;
}

class Markup : public testing::TestWithParam<MarkupCase> {};

} // namespace

TEST_P(Markup, ReadsTheCommands)
{
    EXPECT_TRUE(parse(GetParam().lines) == GetParam().elements);
}

INSTANTIATE_TEST_SUITE_P(Cases, Markup, testing::Values(
    MarkupCase{"plain_text", {QStringLiteral("Pan Tadeusz")}, {Text{QStringLiteral("Pan Tadeusz")}}},
    // Lines run on; only the command breaks them.
    MarkupCase{"lines_do_not_break", {QStringLiteral("a"), QStringLiteral("b")}, {Text{QStringLiteral("a")}, Text{QStringLiteral("b")}}},
    MarkupCase{"break_between_texts", {m("Autor{/}Tytuł")}, {Text{QStringLiteral("Autor")}, LineBreak{}, Text{QStringLiteral("Tytuł")}}},
    MarkupCase{"command_ends_at_the_line_end", {m("x{/")}, {Text{QStringLiteral("x")}, LineBreak{}}},
    MarkupCase{"colours", {m("{C0}{CB}{CG}{CL}{CR}{CY}{C$FF00FF}{CX}{RB}")},
               {TextColour{kBlack}, TextColour{kBlue}, TextColour{kGreen}, TextColour{kLime}, TextColour{kRed},
                TextColour{kYellow}, TextColour{0xFF00FF}, Background{kBlue}}},
    MarkupCase{"styles", {m("{SB}{SI}{SBI}{S}{SxB}")},
               {Style{true, false}, Style{false, true}, Style{true, true}, Style{false, false}, Style{true, false}}},
    MarkupCase{"size_margin_top_and_picture_modes", {m("{H1.5}{X30}{Y40}{AH}{AV}{AL}{Hx}{AQ}")},
               {SizeFactor{1.5}, Margin{30}, LineTop{40}, PictureMode{PictureMode::Mode::Row},
                PictureMode{PictureMode::Mode::Column}, PictureMode{PictureMode::Mode::Stack}}},
    MarkupCase{"pictures_from_files", {m("{BOPERACJA druk|x||druk.bmp}{Bokladka.png}")},
               {Picture{Picture::Source::File, QStringLiteral("OPERACJA druk|x"), QStringLiteral("druk.bmp"), {}},
                Picture{Picture::Source::File, QStringLiteral("okladka.png"), QStringLiteral("okladka.png"), {}}}},
    MarkupCase{"links", {m("{Lakcja||pokaż}{Lkolekcja|12}{Lhttp://x}")},
               {Link{QStringLiteral("akcja"), QStringLiteral("pokaż")}, Link{QStringLiteral("kolekcja|12"), QStringLiteral("12")},
                Link{QStringLiteral("http://x"), QStringLiteral("http://x")}}},
    MarkupCase{"check_mark", {m("{?kolekcja|5||kolekcja.bmp}")},
               {CheckMark{QStringLiteral("kolekcja|5"), QStringLiteral("kolekcja.bmp")}}},
    MarkupCase{"unknown_and_empty_commands", {m("{Zco{}a{")}, {Text{QStringLiteral("a")}}},
    // The inline data's escapes: 00, "|", then hexadecimal pairs up to the next ESC, which goes.
    MarkupCase{"inline_picture", {m("{Izdjecie||{1{5ab{H414243{z}")},
               {Picture{Picture::Source::Inline, QStringLiteral("zdjecie"), {}, QByteArray("\0|abABCz", 8)}}},
    // Base64 data, after two characters, an identifier, "||" and two more characters.
    MarkupCase{"base64_picture", {m("{JxyID7||abSlBFRw==}")},
               {Picture{Picture::Source::Inline, QStringLiteral("RIZIID7"), {}, QByteArray("JPEG")}}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(InlineData, EveryEscape)
{
    const QByteArray data = QByteArray("\x1b" "1" "\x1b" "2" "\x1b" "3" "\x1b" "4" "\x1b" "5" "x\x1b" "Hff00\x1b" "\x1b" "9", 20);
    EXPECT_EQ(unescapeInlineData(data).toHex(' '), QByteArray::fromHex("00 1a 1b 0d 7c 78 ff 00").toHex(' '));
    EXPECT_EQ(unescapeInlineData(QByteArray("ab\x1b", 3)), QByteArray("ab\x1b", 3)); // a lone ESC at the end stays
}

// Unknown escapes stand for nothing; a hexadecimal run ends its bytes at a character that is no
// digit, or at a digit without its pair.
TEST(InlineData, MalformedEscapesAndRuns)
{
    EXPECT_EQ(unescapeInlineData(QByteArray("a\x1b" "9b")), QByteArray("ab"));
    EXPECT_EQ(unescapeInlineData(QByteArray("\x1b" "H4142434\x1b" "z")), QByteArray("ABCz"));
    EXPECT_EQ(unescapeInlineData(QByteArray("\x1b" "H41zz42\x1b" "!")), QByteArray("A!"));
    EXPECT_EQ(unescapeInlineData(QByteArray("\x1b" "H4")), QByteArray());
    EXPECT_EQ(unescapeInlineData(QByteArray("\x1b" "H")), QByteArray());
}

TEST(DisplayLine, ByIndexCode)
{
    const std::pair<int, int> cases[] = {{1, 7}, {129, 7}, {2, 6}, {18, 6}, {4, 5}, {6, 14}, {9, 4}, {15, 9},
                                         {19, 8}, {99, 3}, {80, 12}, {81, 10}, {5, 0}, {100, 0}};
    for (const auto &[code, line] : cases)
        EXPECT_EQ(displayLineOf(code), line) << code;
}

// A form's PANEL reads the same markup but for three things: no check marks, no identified
// pictures, and inline data without hexadecimal runs.
TEST(DisplayMarkupPanel, LeavesOutCheckMarksIdentifiedPicturesAndHexRuns)
{
    using namespace DisplayMarkup;
    const QStringList lines{QStringLiteral("a\x1b?AKCJA||ptaszek.bmp\x1a"
                                           "b\x1bJ12ID||34QUJD\x1a"
                                           "\x1bIobraz||x\x1b" "1y\x1bH4142\x1b\x1a")};
    const std::vector<Element> panel = parse(lines, Dialect::Panel);
    ASSERT_EQ(panel.size(), 3u);
    EXPECT_EQ(panel[0], Element(Text{QStringLiteral("a")}));
    EXPECT_EQ(panel[1], Element(Text{QStringLiteral("b")}));
    // ESC "1" is a zero byte; ESC "H" starts nothing here (both go), the digits stand as written,
    // and a last ESC with nothing after it is kept.
    EXPECT_EQ(std::get<Picture>(panel[2]).bytes, QByteArray("x\0y4142\x1b", 8));

    const std::vector<Element> index = parse(lines);
    EXPECT_EQ(std::get<Picture>(index.back()).bytes, QByteArray("x\0yAB", 5));
    EXPECT_EQ(index.size(), 5u);
}
