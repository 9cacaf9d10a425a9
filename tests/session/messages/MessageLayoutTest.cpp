/*
 * Tests MessageLayout, which turns a MessageRequest into a window layout: caption, icon, client
 * size, icon and label rectangles, and each button's rectangle, answer and default flag, plus the
 * first tab stop and the button grid helpers. Text size comes from a TextMeasurer. FakeMeasurer
 * gives fixed character metrics, so every expected number can be worked out by hand, and it
 * records the box width it was asked to wrap at. cases() holds those hand-worked layouts, with the
 * arithmetic in their comments, and one test checks them all. The remaining tests cover wrapping
 * height, line-end normalisation and the grid answer, caption and text helpers.
 */
#include "session/messages/MessageLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Layouts wrap text at half this width, 500, as the last check of the table test requires.
constexpr int kScreenWidth = 1000; // the text wraps at 500

// Every character is 7 pixels wide, every line 15 high; a line wider than the box wraps into as
// many lines as it needs, each as wide as the box.
class FakeMeasurer : public TextMeasurer
{
public:
    // Width is the widest line, capped at the box; height is 15 per line after wrapping. For
    // example, a 1400-pixel line in a 500 box gives (1400 + 499) / 500 = 3 lines, so 500 × 45.
    QSize measure(const QString &text, int boxWidth) const override
    {
        boxes.push_back(boxWidth);
        if (text.isEmpty())
            return {0, 0};
        int width = 0;
        int lines = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const int natural = static_cast<int>(line.size()) * 7;
            // Rounds up. max(1, ...) makes an empty line between newlines still take one line.
            const int wrapped = std::max(1, (natural + boxWidth - 1) / boxWidth);
            lines += wrapped;
            width = std::max(width, std::min(natural, boxWidth));
        }
        return {width, lines * 15};
    }

    // Mutable because measure is const; each call adds one entry.
    mutable std::vector<int> boxes;
};

struct ExpectedButton {
    const char *caption;
    int answer;
    QRect rect;
    bool isDefault;
};

struct Case {
    const char *name;
    MessageRequest request;
    const char *caption;
    Messages::Icon icon;
    QSize client;
    QRect label;
    std::vector<ExpectedButton> buttons;
    // Index of the button focused first. In these cases it is the default button's index, or 0
    // when there is none.
    int firstInTabOrder;
};

MessageRequest request(MessageRequest::Kind kind, const QString &text)
{
    MessageRequest r;
    r.kind = kind;
    r.text = text;
    return r;
}

MessageRequest threeWay(const QString &text, const QString &extra)
{
    MessageRequest r = request(MessageRequest::Kind::WarningQuestion, text);
    r.extraButton = extra;
    return r;
}

MessageRequest yesNo(const QString &text, int defaultAnswer, Messages::Icon icon)
{
    MessageRequest r = request(MessageRequest::Kind::Question, text);
    r.defaultAnswer = defaultAnswer;
    r.icon = icon;
    return r;
}

MessageRequest buttonGrid(const QString &text, const QList<QStringList> &rows, int width)
{
    MessageRequest r = request(MessageRequest::Kind::ButtonGrid, text);
    r.buttons = rows;
    r.buttonWidth = width;
    return r;
}

// 200 × 7 = 1400 pixels, which wraps into three lines of 500.
const QString kLong = QString(200, QLatin1Char('x')); // 1400 pixels: three lines of 500

std::vector<Case> cases()
{
    using K = MessageRequest::Kind;
    using I = Messages::Icon;
    // Grid answers start at 3 and go on row by row over the widest row's column count. In the
    // four-button grid, "Pomiń" at row 1, column 0 gets 3 + 3 = 6. A leading "*" is dropped from
    // the caption and makes that button the default.
    return {
        // 12 characters: 84 × 15. Width max(84 + 82, 88 + 24) = 166; height 16 + 32 + 30 + 26 = 104.
        {"error", request(K::Error, QStringLiteral("Brak danych.")), "Błąd!", I::Error, {166, 104}, {66, 16, 84, 15},
         {{"Akceptacja", 1, {43, 64, 80, 24}, false}}, 0},
        {"warning", request(K::Warning, QStringLiteral("Brak danych.")), "Komunikat", I::Warning, {166, 104}, {66, 16, 84, 15},
         {{"Akceptacja", 1, {43, 64, 80, 24}, false}}, 0},
        {"information", request(K::Information, QStringLiteral("Brak danych.")), "Komunikat", I::Information, {166, 104},
         {66, 16, 84, 15}, {{"Akceptacja", 1, {43, 64, 80, 24}, false}}, 0},
        // Three columns: width max(105 + 82, 3 × 88 + 24) = 288; buttons from (288 − 240 − 16) / 2 = 16.
        {"warning question", threeWay(QStringLiteral("Zapisać zmiany?"), QStringLiteral("Zrezygnuj")), "Ostrzeżenie!",
         I::Warning, {288, 104}, {66, 16, 105, 15},
         {{"Tak", 6, {16, 64, 80, 24}, false}, {"Nie", 7, {104, 64, 80, 24}, false}, {"Zrezygnuj", 2, {192, 64, 80, 24}, false}},
         0},
        // Two columns: width max(98 + 82, 2 × 88 + 24) = 200; buttons from (200 − 160 − 8) / 2 = 16.
        {"question, default yes", yesNo(QStringLiteral("Usunąć rekord?"), 6, I::Question), "Pytanie", I::Question,
         {200, 104}, {66, 16, 98, 15}, {{"Tak", 6, {16, 64, 80, 24}, true}, {"Nie", 7, {104, 64, 80, 24}, false}}, 0},
        {"question, default no, error icon", yesNo(QStringLiteral("Usunąć rekord?"), 7, I::Error), "Pytanie", I::Error,
         {200, 104}, {66, 16, 98, 15}, {{"Tak", 6, {16, 64, 80, 24}, false}, {"Nie", 7, {104, 64, 80, 24}, true}}, 1},
        // Columns from the longest row (3), two rows: width max(98 + 82, 3 × 158 + 24) = 498;
        // height 16 + 32 + 2 × 30 + 26 = 134; row 0 at 134 − 40 − 30 = 64, row 1 at 94.
        {"grid with rows of different lengths",
         buttonGrid(QStringLiteral("Import|Wybierz rekord"),
              {{QStringLiteral("Pierwszy"), QStringLiteral("Drugi"), QStringLiteral("Trzeci")}, {QStringLiteral("Pomiń")}}, 150),
         "Import", I::Question, {498, 134}, {66, 16, 98, 15},
         {{"Pierwszy", 3, {16, 64, 150, 24}, false},
          {"Drugi", 4, {174, 64, 150, 24}, false},
          {"Trzeci", 5, {332, 64, 150, 24}, false},
          {"Pomiń", 6, {16, 94, 150, 24}, false}},
         0},
        // Width 0 means 80; a "*" caption is the default. Width max(66 + 16, 2 × 88 + 24) = 200.
        {"grid with a marked button, default width",
         buttonGrid(QStringLiteral("Wybór|"), {{QStringLiteral("A"), QStringLiteral("*B")}}, 0), "Wybór", I::Question, {200, 104},
         {66, 16, 0, 0}, {{"A", 3, {16, 64, 80, 24}, false}, {"B", 4, {104, 64, 80, 24}, true}}, 1},
        // No text: still 32 pixels of text height. Width max(0 + 82, 112) = 112.
        {"empty text", request(K::Error, QString()), "Błąd!", I::Error, {112, 104}, {66, 16, 0, 0},
         {{"Akceptacja", 1, {16, 64, 80, 24}, false}}, 0},
        // Wraps at half the screen: 500 × 45. Width 582; height 16 + 45 + 30 + 26 = 117; buttons
        // from (582 − 168) / 2 = 207, at 117 − 40 = 77.
        {"long text wraps", yesNo(kLong, 7, I::Question), "Pytanie", I::Question, {582, 117}, {66, 16, 500, 45},
         {{"Tak", 6, {207, 77, 80, 24}, false}, {"Nie", 7, {295, 77, 80, 24}, true}}, 1},
    };
}

TEST(MessageLayoutTest, EachFormLaysOutAsComputedByHand)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        FakeMeasurer measurer;
        const MessageWindowLayout layout = MessageLayout::layout(c.request, measurer, kScreenWidth);
        EXPECT_EQ(layout.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.client, c.client);
        EXPECT_EQ(layout.iconRect, QRect(16, 16, 32, 32));
        EXPECT_EQ(layout.labelRect, c.label);
        ASSERT_EQ(layout.buttons.size(), static_cast<qsizetype>(c.buttons.size()));
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(c.buttons[i].caption);
            const MessageWindowLayout::Button &button = layout.buttons.at(static_cast<qsizetype>(i));
            EXPECT_EQ(button.caption, QString::fromUtf8(c.buttons[i].caption));
            EXPECT_EQ(button.answer, c.buttons[i].answer);
            EXPECT_EQ(button.rect, c.buttons[i].rect);
            EXPECT_EQ(button.isDefault, c.buttons[i].isDefault);
        }
        EXPECT_EQ(layout.firstInTabOrder, c.firstInTabOrder);
        // Each layout measures its text exactly once, in a box half the screen wide.
        ASSERT_EQ(measurer.boxes.size(), 1u);
        EXPECT_EQ(measurer.boxes.front(), kScreenWidth / 2);
    }
}

TEST(MessageLayoutTest, LongTextGrowsOnlyAsHighAsItNeeds)
{
    FakeMeasurer measurer;
    // 71 × 7 = 497 fits on one line; 72 × 7 = 504 wraps into two lines of box width 500.
    const MessageRequest oneLine = request(MessageRequest::Kind::Error, QString(71, QLatin1Char('y'))); // 497 px
    const MessageRequest twoLines = request(MessageRequest::Kind::Error, QString(72, QLatin1Char('y'))); // 504 px
    const MessageWindowLayout first = MessageLayout::layout(oneLine, measurer, kScreenWidth);
    const MessageWindowLayout second = MessageLayout::layout(twoLines, measurer, kScreenWidth);
    // One or two lines of 15 stay under the icon's 32, so the height is still 104.
    EXPECT_EQ(first.client, QSize(497 + 82, 104));
    // Two lines of 15 are still below the icon's 32; the width stops at half the screen.
    EXPECT_EQ(second.client, QSize(500 + 82, 104));
    const MessageWindowLayout three = MessageLayout::layout(request(MessageRequest::Kind::Error, kLong), measurer, kScreenWidth);
    // Three lines make 45, above 32, so the client grows to 16 + 45 + 30 + 26 = 117.
    EXPECT_EQ(three.client.height(), 16 + 45 + 30 + 26);
}

TEST(MessageLayoutTest, LineEndsBecomePlainNewLines)
{
    FakeMeasurer measurer;
    const MessageWindowLayout layout =
        MessageLayout::layout(request(MessageRequest::Kind::Error, QStringLiteral("raz\r\ndwa\rtrzy")), measurer, kScreenWidth);
    // Both \r\n and a lone \r become \n. The label is 28 × 45: the widest line, "trzy", is 4 × 7,
    // and three lines × 15 make 45.
    EXPECT_EQ(layout.message, QStringLiteral("raz\ndwa\ntrzy"));
    EXPECT_EQ(layout.labelRect.size(), QSize(28, 45));
}

TEST(MessageLayoutTest, GridAnswersCountRowByRow)
{
    // The first argument is the column count, then row and column, giving 3 + row × columns +
    // column. For example (2, 2, 1) gives 3 + 4 + 1 = 8.
    EXPECT_EQ(MessageLayout::gridAnswer(3, 0, 0), 3);
    EXPECT_EQ(MessageLayout::gridAnswer(3, 0, 2), 5);
    EXPECT_EQ(MessageLayout::gridAnswer(3, 1, 0), 6);
    EXPECT_EQ(MessageLayout::gridAnswer(2, 2, 1), 8);
}

TEST(MessageLayoutTest, GridAnswerGivesBackTheCaption)
{
    const QList<QStringList> rows = {{QStringLiteral("A"), QStringLiteral("*B"), QStringLiteral("C")}, {QStringLiteral("D")}};
    // The column count is the length of the longest row.
    EXPECT_EQ(MessageLayout::gridColumns(rows), 3);
    // gridCaption reverses gridAnswer with 3 columns. Answer 7 is row 1, column 1, past "D", so
    // empty. Answer 9 is row 2, which does not exist. Answers below 3 name no cell.
    EXPECT_EQ(MessageLayout::gridCaption(rows, 3), QStringLiteral("A"));
    EXPECT_EQ(MessageLayout::gridCaption(rows, 4), QStringLiteral("*B")); // as the caller gave it
    EXPECT_EQ(MessageLayout::gridCaption(rows, 5), QStringLiteral("C"));
    EXPECT_EQ(MessageLayout::gridCaption(rows, 6), QStringLiteral("D"));
    EXPECT_EQ(MessageLayout::gridCaption(rows, 7), QString()); // an empty cell
    EXPECT_EQ(MessageLayout::gridCaption(rows, 9), QString()); // past the last row
    EXPECT_EQ(MessageLayout::gridCaption(rows, 2), QString()); // closed
    EXPECT_EQ(MessageLayout::gridCaption(rows, 1), QString());
    EXPECT_EQ(MessageLayout::gridCaption({}, 3), QString());
}

TEST(MessageLayoutTest, GridTextSplitsAtTheFirstBar)
{
    using Split = QPair<QString, QString>;
    // Splits only at the first bar. Without a bar the caption is empty and the whole text is the
    // message.
    EXPECT_EQ(MessageLayout::splitCaption(QStringLiteral("Tytuł|treść|z kreską")),
              Split(QStringLiteral("Tytuł"), QStringLiteral("treść|z kreską")));
    EXPECT_EQ(MessageLayout::splitCaption(QStringLiteral("|treść")), Split(QString(), QStringLiteral("treść")));
    EXPECT_EQ(MessageLayout::splitCaption(QStringLiteral("Tytuł|")), Split(QStringLiteral("Tytuł"), QString()));
    EXPECT_EQ(MessageLayout::splitCaption(QStringLiteral("bez kreski")), Split(QString(), QStringLiteral("bez kreski")));
}

TEST(MessageLayoutTest, GridMessageIsTheTextAfterTheBar)
{
    FakeMeasurer measurer;
    const MessageWindowLayout layout = MessageLayout::layout(
        buttonGrid(QStringLiteral("Import|Rekord 12\r\njuż istnieje"), {{QStringLiteral("Zastąp")}}, 150), measurer, kScreenWidth);
    // The caption comes from before the bar; the message comes from after it, with line ends
    // normalised.
    EXPECT_EQ(layout.caption, QStringLiteral("Import"));
    EXPECT_EQ(layout.message, QStringLiteral("Rekord 12\njuż istnieje"));
}

TEST(MessageLayoutTest, GridWithoutButtons)
{
    FakeMeasurer measurer;
    const MessageWindowLayout layout = MessageLayout::layout(buttonGrid(QStringLiteral("Pusto|"), {}, 0), measurer, kScreenWidth);
    EXPECT_TRUE(layout.buttons.isEmpty());
    EXPECT_EQ(layout.rows, 0);
    // With no buttons there are no rows, so the height is 16 + 32 + 26 = 74. The width is 82:
    // empty text measures 0.
    EXPECT_EQ(layout.client, QSize(82, 16 + 32 + 26));
}

} // namespace
