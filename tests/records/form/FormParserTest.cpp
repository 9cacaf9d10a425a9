/*
 * Tests how FormDescription::parseText reports errors in a form description and goes on after
 * them. OperandErrors checks only the first message for each place where an element can break.
 * Recovery checks every message and the tree that renderTree draws afterwards, which shows where
 * parsing resumes. The remaining tests cover a message's quoted source line, the rendering of
 * messages, and the limits on nesting and on expression length.
 */
#include "records/form/FormDescription.h"

#include <gtest/gtest.h>

namespace {

// Each message as "line: first text", which carries the message and the token.
QStringList shownMessages(const std::vector<FormMessage> &messages)
{
    // texts().first() carries the message with the token in brackets; later texts, such as the
    // quoted source line, are left out so that cases stay short.
    QStringList result;
    for (const FormMessage &m : messages)
        result.append(QString::number(m.line) + QStringLiteral(": ") + m.texts().first());
    return result;
}

// One case holds a description and the first message expected from it, written as line and text.
struct FirstMessageCase {
    const char *name;
    const char *text;
    const char *message;
};

// Names the case in gtest output instead of printing the struct's bytes.
void PrintTo(const FirstMessageCase &c, std::ostream *out)
{
    *out << c.name;
}

class OperandErrors : public testing::TestWithParam<FirstMessageCase> {};

} // namespace

// The first message a broken element gives, with the token the parser stood at.
TEST_P(OperandErrors, AreReported)
{
    // Each description ends right after the broken spot, so the messages that follow, such as a
    // missing END, are not checked here. The empty token in dynamic_end and tabs_end is the end of
    // the text, whose token text is empty.
    const ParsedForm form = FormDescription::parseText(QString::fromUtf8(GetParam().text));
    // This is an ASSERT so that first() below never runs on an empty list.
    ASSERT_FALSE(form.messages.empty());
    EXPECT_EQ(shownMessages(form.messages).first(), QString::fromUtf8(GetParam().message));
}

// The bracketed token is shown as the lexer produced it. Keywords and unknown words are
// upper-cased, so x appears as X, strings keep their quotes, and the end of text shows as nothing.
// Since the comparison is exact, any change to a message's wording breaks these cases.
INSTANTIATE_TEST_SUITE_P(Cases, OperandErrors, testing::Values(
    FirstMessageCase{"form_variable", "BEGIN FORM 5", "1: Spodziewana nazwa pola [jest: 5]"},
    FirstMessageCase{"form_mask", "BEGIN FORM 'v' 'x'", "1: Spodziewane słowo MASK [jest: 'x']"},
    FirstMessageCase{"form_name", "BEGIN FORM 'v' MASK ON", "1: Spodziewana nazwa podformularza [jest: ON]"},
    FirstMessageCase{"form_bitmap", "BEGIN FORM 'v' MASK 'Sub' SPEED ON", "1: Spodziewana nazwa bitmapy [jest: ON]"},
    FirstMessageCase{"dynamic_variable", "BEGIN DYNAMIC ON", "1: Spodziewana nazwa pola [jest: ON]"},
    FirstMessageCase{"dynamic_of", "BEGIN DYNAMIC 'v' MASK", "1: Spodziewane słowo OF [jest: MASK]"},
    FirstMessageCase{"dynamic_control", "BEGIN DYNAMIC 'v' OF ON", "1: Spodziewana zmienna sterująca [jest: ON]"},
    FirstMessageCase{"dynamic_end", "BEGIN DYNAMIC 'v' OF '#' ON 0, 0, 10, 10 'A' BEGIN END",
                     "1: Do DYNAMIC brakuje END [jest: ]"},
    FirstMessageCase{"list_placeholder", "BEGIN LIST ON", "1: Spodziewana zmienna listy [jest: ON]"},
    FirstMessageCase{"list_of", "BEGIN LIST '#' 3", "1: Spodziewane OF [jest: 3]"},
    FirstMessageCase{"table_placeholder", "BEGIN TABLE ON", "1: Spodziewana zmienna wierszy [jest: ON]"},
    FirstMessageCase{"table_of", "BEGIN TABLE '#' 3", "1: Spodziewane OF [jest: 3]"},
    FirstMessageCase{"table_mask", "BEGIN TABLE '#' OF 3 'x'", "1: Spodziewane słowo MASK [jest: 'x']"},
    FirstMessageCase{"table_columns", "BEGIN TABLE '#' OF 3 MASK ON", "1: Spodziewana specyfikacja kolumn tabeli [jest: ON]"},
    FirstMessageCase{"tabs_end", "BEGIN TABS ON 0, 0, 10, 10 'A' BEGIN END", "1: Spodziewany END [jest: ]"},
    FirstMessageCase{"label_text", "BEGIN LABEL 5", "1: Spodziewany łancuch [jest: 5]"},
    FirstMessageCase{"numbered_label_text", "BEGIN NO 5", "1: Spodziewany łancuch [jest: 5]"},
    FirstMessageCase{"text_variable", "BEGIN TEXT 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"panel_variable", "BEGIN PANEL 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"field_variable", "BEGIN FIELD 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"memo_variable", "BEGIN MEMO 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"markers_variable", "BEGIN MARKERS 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"number_variable", "BEGIN NUMBER 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"spin_variable", "BEGIN SPIN 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"date_variable", "BEGIN DATE 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"combo_variable", "BEGIN COMBO 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"check_variable", "BEGIN CHECK 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"button_name", "BEGIN BUTTON 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"speed_name", "BEGIN SPEED 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"menu_name", "BEGIN MENU 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"dictionary_variable", "BEGIN DICTIONARY 5", "1: Spodziewany identyfikator pola [jest: 5]"},
    FirstMessageCase{"field_mask", "BEGIN FIELD 'v' MASK ON", "1: Spodziewana maska edycji [jest: ON]"},
    FirstMessageCase{"field_limit", "BEGIN FIELD 'v' LIMIT ON", "1: Brak wartości dla LIMIT [jest: ON]"},
    FirstMessageCase{"memo_limit", "BEGIN MEMO 'v' MULTILINE LIMIT 'x'", "1: Brak wartości dla LIMIT [jest: 'x']"},
    FirstMessageCase{"markers_mask", "BEGIN MARKERS 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"markers_definition", "BEGIN MARKERS 'v' MASK ON", "1: Spodziewana specyfikacja znaczników [jest: ON]"},
    FirstMessageCase{"number_mask", "BEGIN NUMBER 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"spin_mask", "BEGIN SPIN 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"combo_mask", "BEGIN COMBO 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"combo_values", "BEGIN COMBO 'v' MASK ON", "1: Spodziewana lista dozwolonych wartości [jest: ON]"},
    FirstMessageCase{"check_mask", "BEGIN CHECK 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"check_caption", "BEGIN CHECK 'v' MASK ON", "1: Spodziewany napis [jest: ON]"},
    FirstMessageCase{"button_mask", "BEGIN BUTTON 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"button_caption", "BEGIN BUTTON 'v' MASK DEFAULT", "1: Spodziewany napis [jest: DEFAULT]"},
    FirstMessageCase{"speed_mask", "BEGIN SPEED 'v' 5", "1: Spodziewane słowo MASK [jest: 5]"},
    FirstMessageCase{"speed_caption", "BEGIN SPEED 'v' MASK ON", "1: Spodziewany napis [jest: ON]"},
    FirstMessageCase{"menu_mask_or_label", "BEGIN MENU 'v' ON", "1: Spodziewane słowo MASK lub LABEL [jest: ON]"},
    FirstMessageCase{"menu_caption", "BEGIN MENU 'v' LABEL ON", "1: Spodziewany napis [jest: ON]"},
    FirstMessageCase{"menu_picture", "BEGIN MENU 'v' MASK ON", "1: Spodziewana nazwa pliku graficznego [jest: ON]"},
    FirstMessageCase{"on", "BEGIN LABEL 'a' 1", "1: Spodziewany ON [jest: 1]"},
    FirstMessageCase{"comma", "BEGIN LABEL 'a' ON 1 2", "1: Spodziewany przecinek [jest: 2]"},
    FirstMessageCase{"broken_factor", "BEGIN LABEL 'a' ON x", "1: Błędne wyrażenie [jest: X]"},
    FirstMessageCase{"closing_parenthesis", "BEGIN LABEL 'a' ON (1 + 2, 3", "1: Brak nawiasu zamykającego [jest: ,]"},
    FirstMessageCase{"joined_string", "BEGIN LABEL 'a' + 1", "1: Spodziewany łańcuch [jest: 1]"},
    FirstMessageCase{"begin", "END", "1: Spodziewany BEGIN [jest: END]"},
    FirstMessageCase{"multiline", "BEGIN MULTILINE END", "1: Błędny element opisu MULTILINE [jest: MULTILINE]"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

namespace {

// One case holds a description, every message expected in order as line and text, and the tree
// drawn from the root, with each level indented two more spaces.
struct RecoveryCase {
    const char *name;
    const char *text;
    QStringList messages;
    const char *tree;
};

void PrintTo(const RecoveryCase &c, std::ostream *out)
{
    *out << c.name;
}

class Recovery : public testing::TestWithParam<RecoveryCase> {};

} // namespace

// Every message in order, and what was built: parsing goes on from the token that did not fit.
TEST_P(Recovery, GoesOn)
{
    // keyword_with_a_digit reads as the lexer splits it: LABEL2 becomes LABEL followed by the
    // number 2. The label wants a string, builds nothing, and leaves the 2 unconsumed, and that 2
    // then ends the block.
    const ParsedForm form = FormDescription::parseText(QString::fromUtf8(GetParam().text));
    // Both lists are joined into one string each, so a mismatch prints the full expected and
    // actual sequences rather than only a differing size.
    EXPECT_EQ(shownMessages(form.messages).join(u'\n').toStdString(), GetParam().messages.join(u'\n').toStdString());
    // In every case below a root is left, even for an empty description or one without BEGIN.
    ASSERT_TRUE(form.root);
    EXPECT_EQ(FormDescription::renderTree(*form.root).toStdString(), std::string(GetParam().tree));
}

// A token that begins no element ends the current block with a missing-END message. After the
// outermost block, one "Pominięty fragment opisu" message names the first leftover token, and no
// element after the break is built. A missing or broken operand takes its default instead and the
// element is still built. In division_by_zero, for example, 5 / 0 is reported at the comma that
// ends it and the label's left becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, Recovery, testing::Values(
    RecoveryCase{"sound", "BEGIN LABEL 'Tytuł:' ON 5, 10 END", {}, "my_formular (0, 0)\n  my_label (5, 10)\n"},
    RecoveryCase{"no_begin", "LABEL 'x' ON 1, 2",
                 {"1: Spodziewany BEGIN [jest: LABEL]", "1: Pominięty fragment opisu [jest: LABEL]"},
                 "my_formular (0, 0)\n"},
    RecoveryCase{"empty_description", "", {"1: Spodziewany BEGIN [jest: ]"}, "my_formular (0, 0)\n"},
    RecoveryCase{"missing_end", "BEGIN\nLABEL 'a' ON 1, 2\n", {"2: Spodziewany END [jest: ]"},
                 "my_formular (0, 0)\n  my_label (1, 2)\n"},
    RecoveryCase{"text_after_the_end", "BEGIN LABEL 'a' ON 1, 2 END\nLABEL 'b' ON 3, 4",
                 {"2: Pominięty fragment opisu [jest: LABEL]"}, "my_formular (0, 0)\n  my_label (1, 2)\n"},
    RecoveryCase{"multiline_is_skipped", "BEGIN\nMULTILINE\nLABEL 'a' ON 1, 2\nEND",
                 {"2: Błędny element opisu MULTILINE [jest: MULTILINE]"}, "my_formular (0, 0)\n  my_label (1, 2)\n"},
    // A word that is no keyword begins no element: the block ends there.
    RecoveryCase{"unknown_word_ends_the_block", "BEGIN\nFILED 'x' ON 1, 2\nLABEL 'a' ON 1, 2\nEND",
                 {"2: Spodziewany END [jest: FILED]", "2: Pominięty fragment opisu [jest: FILED]"}, "my_formular (0, 0)\n"},
    RecoveryCase{"procedure_begins_no_element", "BEGIN PROCEDURE END",
                 {"1: Spodziewany END [jest: PROCEDURE]", "1: Pominięty fragment opisu [jest: PROCEDURE]"},
                 "my_formular (0, 0)\n"},
    RecoveryCase{"keyword_with_a_digit", "BEGIN LABEL2 'a' ON 1, 2 END",
                 {"1: Spodziewany łancuch [jest: 2]", "1: Spodziewany END [jest: 2]", "1: Pominięty fragment opisu [jest: 2]"},
                 "my_formular (0, 0)\n"},
    RecoveryCase{"lower_case_keywords", "begin field 'a' on 1, 2 end", {}, "my_formular (0, 0)\n  my_lineedit 'a' (1, 2, 200)\n"},
    // A missing ON still builds the element, at the defaults; the operands left over end the block.
    RecoveryCase{"missing_on", "BEGIN\nLABEL 'a' 5, 10\nEND",
                 {"2: Spodziewany ON [jest: 5]", "2: Spodziewany END [jest: 5]", "2: Pominięty fragment opisu [jest: 5]"},
                 "my_formular (0, 0)\n  my_label (0, 0)\n"},
    // The message shows the line of the token the parser stood at.
    RecoveryCase{"missing_comma", "BEGIN\nFIELD 'a' ON 5\nLABEL 'b' ON 1, 2\nEND",
                 {"3: Spodziewany przecinek [jest: LABEL]"},
                 "my_formular (0, 0)\n  my_lineedit 'a' (5, 0, 200)\n  my_label (1, 2)\n"},
    // Width and height may be left out; left and top may not.
    RecoveryCase{"width_and_height_left_out", "BEGIN MEMO 'm' ON 1, 2 MEMO 'n' ON 3, 4, 5 MEMO 'o' ON 6 END",
                 {"1: Spodziewany przecinek [jest: END]"},
                 "my_formular (0, 0)\n  my_memo 'm' (1, 2, 200, 100)\n  my_memo 'n' (3, 4, 5, 100)\n  my_memo 'o' (6, 0, 200, 100)\n"},
    RecoveryCase{"broken_operand_takes_its_default", "BEGIN\nFIELD 'a' ON 5, , 300\nEND", {"2: Błędne wyrażenie [jest: ,]"},
                 "my_formular (0, 0)\n  my_lineedit 'a' (5, 0, 300)\n"},
    // After a broken factor the expression goes on: "*" is taken as its operator.
    RecoveryCase{"broken_width_and_height", "BEGIN MEMO 'm' ON 1, 2, *, ) END",
                 {"1: Błędne wyrażenie [jest: *]", "1: Błędne wyrażenie [jest: )]", "1: Spodziewany END [jest: )]",
                  "1: Pominięty fragment opisu [jest: )]"},
                 "my_formular (0, 0)\n  my_memo 'm' (1, 2, 200, 100)\n"},
    RecoveryCase{"expression_error_reported_once", "BEGIN MEMO 'm' ON (1 + , 2, 3, 4 END", {"1: Błędne wyrażenie [jest: ,]"},
                 "my_formular (0, 0)\n  my_memo 'm' (0, 2, 3, 4)\n"},
    RecoveryCase{"missing_parenthesis", "BEGIN MEMO 'm' ON (1 + 2, 2, 3, 4 END",
                 {"1: Brak nawiasu zamykającego [jest: ,]"}, "my_formular (0, 0)\n  my_memo 'm' (0, 2, 3, 4)\n"},
    // The element is not built and nothing is consumed: ON begins a group, which wants a block.
    RecoveryCase{"label_without_text", "BEGIN\nLABEL ON 1, 2\nLABEL 'b' ON 3, 4\nEND",
                 {"2: Spodziewany łancuch [jest: ON]", "3: Spodziewany BEGIN [jest: LABEL]"},
                 "my_formular (0, 0)\n  my_formular (1, 2)\n  my_label (3, 4)\n"},
    RecoveryCase{"field_limit_without_number", "BEGIN FIELD 'a' LIMIT PASSWORD ON 1, 2 END",
                 {"1: Brak wartości dla LIMIT [jest: PASSWORD]", "1: Spodziewany END [jest: PASSWORD]",
                  "1: Pominięty fragment opisu [jest: PASSWORD]"},
                 "my_formular (0, 0)\n"},
    RecoveryCase{"joined_string_cut_short", "BEGIN LABEL 'a' + ON 1, 2 END", {"1: Spodziewany łańcuch [jest: ON]"},
                 "my_formular (0, 0)\n  my_label (1, 2)\n"},
    RecoveryCase{"tabs_without_end", "BEGIN\nTABS ON 0, 0, 50, 60 'A' BEGIN END\nLABEL 'x' ON 1, 2\nEND",
                 {"3: Spodziewany END [jest: LABEL]"},
                 "my_formular (0, 0)\n  my_tabs (0, 0, 50, 60)\n    my_formular (0, 0)\n  my_label (1, 2)\n"},
    RecoveryCase{"dynamic_without_end", "BEGIN\nDYNAMIC 'd' OF '#' ON 0, 0, 50, 60\nLABEL 'x' ON 1, 2\nEND",
                 {"3: Do DYNAMIC brakuje END [jest: LABEL]"},
                 "my_formular (0, 0)\n  my_dynamic 'd' (0, 0, 50, 60)\n  my_label (1, 2)\n"},
    RecoveryCase{"group_without_block", "BEGIN ON 1, 2 LABEL 'x' ON 3, 4 END", {"1: Spodziewany BEGIN [jest: LABEL]"},
                 "my_formular (0, 0)\n  my_formular (1, 2)\n  my_label (3, 4)\n"},
    RecoveryCase{"unclosed_string", "BEGIN\nLABEL 'a ON 1, 2\nEND",
                 {"2: Spodziewany łancuch [jest: 'a ON 1, 2]", "2: Spodziewany END [jest: 'a ON 1, 2]",
                  "2: Pominięty fragment opisu [jest: 'a ON 1, 2]"}, "my_formular (0, 0)\n"},
    RecoveryCase{"several_errors_in_turn", "BEGIN\nFIELD 'a' ON 1 , x\nCHECK 'c' MASK ON 1, 2\nDATE 'd' ON 3, 4\nEND",
                 {"2: Błędne wyrażenie [jest: X]", "2: Spodziewany END [jest: X]", "2: Pominięty fragment opisu [jest: X]"},
                 "my_formular (0, 0)\n  my_lineedit 'a' (1, 0, 200)\n"},
    RecoveryCase{"caption_missing_then_next_element", "BEGIN\nCHECK 'c' MASK\nDATE 'd' ON 3, 4\nEND",
                 {"3: Spodziewany napis [jest: DATE]"}, "my_formular (0, 0)\n  my_date 'd' (3, 4, 200)\n"},
    RecoveryCase{"division_by_zero", "BEGIN LABEL 'a' ON 5 / 0, 7 END", {"1: Błędne wyrażenie [jest: ,]"},
                 "my_formular (0, 0)\n  my_label (0, 7)\n"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(FormMessage, ShowsTheMessageAndTheLine)
{
    // The second text quotes the whole source line of the token, leading blanks and the comment
    // included, without the CR LF. The line is that of the 2 standing where a comma was expected.
    const ParsedForm form = FormDescription::parseText(QStringLiteral("BEGIN\r\n  FIELD 'a' ON 1 2 ; komentarz\r\nEND"));
    ASSERT_FALSE(form.messages.empty());
    EXPECT_EQ(form.messages[0].texts(),
              (QStringList{QStringLiteral("Spodziewany przecinek [jest: 2]"),
                           QStringLiteral("Linia: \"  FIELD 'a' ON 1 2 ; komentarz\"")}));
    EXPECT_EQ(form.messages[0].line, 2);
}

TEST(FormMessage, RenderedInOrder)
{
    // renderMessages writes every text of every message on its own line, each prefixed with its
    // message's line. The two messages of a text without BEGIN therefore give four lines.
    const ParsedForm form = FormDescription::parseText(QStringLiteral("LABEL"));
    EXPECT_EQ(FormDescription::renderMessages(form.messages),
              QStringLiteral("line 1: Spodziewany BEGIN [jest: LABEL]\nline 1: Linia: \"LABEL\"\n"
                             "line 1: Pominięty fragment opisu [jest: LABEL]\nline 1: Linia: \"LABEL\"\n"));
}

// Nesting far beyond any real form is cut off with messages, not by running out of stack.
TEST(FormParser, DeepNestingIsCutOff)
{
    // Unclosed parentheses alone would give "Brak nawiasu zamykającego", as in the
    // missing_parenthesis case. Here the first message is a broken expression instead, which is
    // what the cut at depth produces.
    QString text = QStringLiteral("BEGIN LABEL 'a' ON ") + QString(100000, u'(') + QStringLiteral("1, 2 END");
    ParsedForm form = FormDescription::parseText(text);
    EXPECT_FALSE(form.messages.empty());
    EXPECT_EQ(form.messages[0].message, QStringLiteral("Błędne wyrażenie"));

    // Five thousand groups are opened with ON 0, 0 BEGIN and never closed; the parse must still
    // end with a root and at least one message.
    QString blocks = QStringLiteral("BEGIN ");
    for (int i = 0; i < 5000; ++i)
        blocks += QStringLiteral("ON 0, 0 BEGIN ");
    form = FormDescription::parseText(blocks);
    EXPECT_FALSE(form.messages.empty());
    ASSERT_TRUE(form.root);

    // Sums that hold the height symbol are not folded into a number, so 469 written 1001 times
    // would build 1000 unfolded sums. The parser cuts this with exactly one broken-expression
    // message.
    QString chain = QStringLiteral("BEGIN LABEL 'a' ON 469");
    for (int i = 0; i < 1000; ++i)
        chain += QStringLiteral(" + 469");
    form = FormDescription::parseText(chain + QStringLiteral(", 2 END"));
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0].message, QStringLiteral("Błędne wyrażenie"));
    // The label's left is 0, the value a broken operand takes, not the 469469 that 1001 times 469
    // would give.
    EXPECT_EQ(form.root->children().at(0)->position().left, 0);
}
