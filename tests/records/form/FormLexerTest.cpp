/*
 * Tests the form language's lexer through tokens, keywordFor, keywordText and splitLines. shown
 * turns each token into a short text, so a whole token list compares as one QStringList. The cases
 * pin down several things: how words, digits and punctuation split; how comments vanish; how
 * several pieces join into one string; that each list ends with EOF; and which line each token
 * keeps.
 */
#include "records/form/FormLexer.h"

#include <gtest/gtest.h>

using namespace FormLanguage;

namespace {

// A token written compactly: the type, then what it carries.
QString shown(const Token &t)
{
    // Strings show their value, which is the joined and decoded content without quotes, while
    // invalid tokens show their raw text. Punctuation falls to the default and shows its text as
    // written.
    switch (t.type) {
    case Token::Type::Keyword: return QStringLiteral("K:") + t.text;
    case Token::Type::Number: return QStringLiteral("N:") + QString::number(t.number);
    case Token::Type::String: return QStringLiteral("S:") + t.value;
    case Token::Type::Invalid: return QStringLiteral("?:") + t.text;
    case Token::Type::EndOfFile: return QStringLiteral("EOF");
    default: return t.text;
    }
}

QStringList shownTokens(const QString &text)
{
    QStringList result;
    for (const Token &t : tokens(text))
        result.append(shown(t));
    return result;
}

// One parameter holds the input and the expected shown tokens, EOF included; the name labels the
// instance through PrintTo and the name generator.
struct LexerCase {
    const char *name;
    const char *text; // UTF-8
    QStringList expected;
};

void PrintTo(const LexerCase &c, std::ostream *out)
{
    *out << c.name;
}

class Lexing : public testing::TestWithParam<LexerCase> {};

} // namespace

TEST_P(Lexing, GivesTheTokens)
{
    EXPECT_EQ(shownTokens(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Lexing, testing::Values(
    LexerCase{"keywords_in_any_case", "begin Field END", {"K:BEGIN", "K:FIELD", "K:END", "EOF"}},
    LexerCase{"every_keyword",
              "BEGIN END PROCEDURE ON LIST TABS FORM DYNAMIC LABEL NO TEXT PANEL FIELD MEMO MULTILINE MARKERS "
              "NUMBER SPIN DATE COMBO TABLE CHECK BUTTON SPEED MENU DICTIONARY MASK OF SIGNED DEFAULT PASSWORD LIMIT",
              {"K:BEGIN", "K:END", "K:PROCEDURE", "K:ON", "K:LIST", "K:TABS", "K:FORM", "K:DYNAMIC", "K:LABEL", "K:NO",
               "K:TEXT", "K:PANEL", "K:FIELD", "K:MEMO", "K:MULTILINE", "K:MARKERS", "K:NUMBER", "K:SPIN", "K:DATE",
               "K:COMBO", "K:TABLE", "K:CHECK", "K:BUTTON", "K:SPEED", "K:MENU", "K:DICTIONARY", "K:MASK", "K:OF",
               "K:SIGNED", "K:DEFAULT", "K:PASSWORD", "K:LIMIT", "EOF"}},
    // Digits end a word: a keyword with a digit in it is no keyword.
    LexerCase{"digit_ends_a_word", "BEG1N FIELD2", {"?:BEG", "N:1", "?:N", "K:FIELD", "N:2", "EOF"}},
    LexerCase{"underscore_belongs_to_words", "FIELD_A _", {"?:FIELD_A", "?:_", "EOF"}},
    LexerCase{"unknown_word", "Pole", {"?:POLE", "EOF"}},
    LexerCase{"numbers", "0 469 0469 12abc", {"N:0", "N:469", "N:469", "N:12", "?:ABC", "EOF"}},
    LexerCase{"huge_number_held", "99999999999999", {"N:2147483647", "EOF"}},
    LexerCase{"punctuation", "(),+-*/", {"(", ")", ",", "+", "-", "*", "/", "EOF"}},
    LexerCase{"other_characters_are_invalid", "a.b ł =", {"?:A", "?:.", "?:B", "?:ł", "?:=", "EOF"}},
    LexerCase{"blanks_and_tabs", "\tON\t 5 ,\t6", {"K:ON", "N:5", ",", "N:6", "EOF"}},
    LexerCase{"line_comment", "BEGIN ; END LABEL\nEND", {"K:BEGIN", "K:END", "EOF"}},
    LexerCase{"brace_comment_over_lines", "BEGIN { to\n jest ; 'komentarz\n} END", {"K:BEGIN", "K:END", "EOF"}},
    LexerCase{"unclosed_brace_comment_runs_to_the_end", "BEGIN { END", {"K:BEGIN", "EOF"}},
    LexerCase{"string", "'Tytuł:'", {"S:Tytuł:", "EOF"}},
    LexerCase{"string_of_three_pieces", "'Tytuł'\\13\\10'cd.'", {"S:Tytuł\r\ncd.", "EOF"}},
    LexerCase{"apostrophe_as_a_code", "'it'\\39's'", {"S:it's", "EOF"}},
    LexerCase{"adjacent_apostrophe_pieces", "'a''b'", {"S:ab", "EOF"}},
    LexerCase{"code_alone", "\\65", {"S:A", "EOF"}},
    // Codes below 256 are Windows-1250 bytes.
    LexerCase{"code_in_the_code_page", "\\185\\179", {"S:ął", "EOF"}},
    LexerCase{"code_beyond_the_code_page", "\\8364", {"S:€", "EOF"}},
    LexerCase{"empty_string", "''", {"S:", "EOF"}},
    LexerCase{"blank_ends_a_string", "'a' 'b'", {"S:a", "S:b", "EOF"}},
    LexerCase{"plus_is_its_own_token", "'a'+'b'", {"S:a", "+", "S:b", "EOF"}},
    LexerCase{"unclosed_string_is_invalid_to_the_line_end", "LABEL 'abc ON 1\nEND",
              {"K:LABEL", "?:'abc ON 1", "K:END", "EOF"}},
    LexerCase{"unclosed_later_piece", "'a'\\10'b", {"?:'a'\\10'b", "EOF"}},
    LexerCase{"backslash_without_digits", "\\x", {"?:\\", "?:X", "EOF"}},
    LexerCase{"string_ends_before_a_bare_backslash", "'a'\\", {"S:a", "?:\\", "EOF"}},
    LexerCase{"empty_text", "", {"EOF"}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(Lexer, TokensKeepTheirLines)
{
    const QList<Token> all = tokens(QStringLiteral("BEGIN\r\n  LABEL 'x'\r\n{\r\n}\r\nEND\r\n"));
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].line, 1);
    EXPECT_EQ(all[1].line, 2);
    EXPECT_EQ(all[2].line, 2);
    // A string token's text keeps the quotes as written; the decoded content is what shown prints
    // from its value.
    EXPECT_EQ(all[2].text, QStringLiteral("'x'"));
    EXPECT_EQ(all[3].line, 5);
    EXPECT_EQ(all[4].line, 5); // the end of the file stands on the last line
    EXPECT_EQ(all[4].text, QString());
}

TEST(Lexer, KeywordNumbers)
{
    // These four numbers match the positions of the same words in the every_keyword case, counting
    // BEGIN as 1, so reordering the keyword list changes them.
    EXPECT_EQ(int(keywordFor(QStringLiteral("BEGIN"))), 1);
    EXPECT_EQ(int(keywordFor(QStringLiteral("ON"))), 4);
    EXPECT_EQ(int(keywordFor(QStringLiteral("DICTIONARY"))), 26);
    EXPECT_EQ(int(keywordFor(QStringLiteral("LIMIT"))), 32);
    EXPECT_EQ(keywordFor(QStringLiteral("begin")), Keyword::None); // the lexer upper-cases first
    EXPECT_EQ(keywordText(Keyword::Multiline), QStringLiteral("MULTILINE"));
}

TEST(Lexer, LineBreaks)
{
    // CR LF, LF and a lone CR each end a line. A final break adds no empty line, while an empty
    // text still gives one empty line.
    EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(splitLines(QString()), QStringList{QString()});
}
