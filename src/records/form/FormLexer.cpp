/*
 * Turns the lines of a form description into tokens, one per call of Lexer::next, and maps keyword
 * spellings to the Keyword enum through a table kept in the enum's order. The lexer keeps a line
 * index and a column and moves them forward as each token is cut. Blanks, semicolon comments and
 * brace comments are skipped first. Words are upper-cased before lookup, numbers are clamped, and
 * strings are read as runs of pieces through ScriptStrings::readPiece. tokens() and splitLines()
 * split a text the same way the parser does.
 */
#include "records/form/FormLexer.h"

#include "records/form/ScriptStrings.h"


#include <QRegularExpression>

#include <array>
#include <climits>

namespace FormLanguage {

namespace {

// Index i holds the spelling of Keyword(i), so this table must stay in the enum's order; entry 0
// pairs with None and keywordFor skips it.
constexpr std::array<const char *, 33> kKeywords = {
    "",
    "BEGIN", "END", "PROCEDURE", "ON", "LIST", "TABS", "FORM", "DYNAMIC",
    "LABEL", "NO", "TEXT", "PANEL", "FIELD", "MEMO", "MULTILINE", "MARKERS",
    "NUMBER", "SPIN", "DATE", "COMBO", "TABLE", "CHECK", "BUTTON", "SPEED",
    "MENU", "DICTIONARY", "MASK", "OF", "SIGNED", "DEFAULT", "PASSWORD", "LIMIT",
};

// Letters and underscore only, with no digits, so a word like A1 lexes as the word A followed by
// the number 1.
bool isWordCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

Keyword keywordFor(const QString &word)
{
    // The comparison is case-sensitive, so callers pass upper-case text, as word() does.
    for (std::size_t i = 1; i < kKeywords.size(); ++i)
        if (word == QLatin1String(kKeywords[i]))
            return Keyword(i);
    return Keyword::None;
}

QString keywordText(Keyword keyword)
{
    return QString::fromLatin1(kKeywords[std::size_t(keyword)]);
}

Lexer::Lexer(QStringList lines) : m_lines(std::move(lines)) {}

QString Lexer::lineText(int line) const
{
    return line >= 1 && line <= m_lines.size() ? m_lines[line - 1] : QString();
}

bool Lexer::skipBlanksAndComments()
{
    // Declared outside both loops so a brace comment carries over line ends; an unclosed brace
    // swallows the rest of the text and the call returns false.
    bool inBraces = false;
    while (m_line < m_lines.size()) {
        const QString &line = m_lines[m_line];
        while (m_column < line.size()) {
            const QChar c = line[m_column];
            if (inBraces) {
                ++m_column;
                if (c == u'}')
                    inBraces = false;
            } else if (c == u' ' || c == u'\t') {
                ++m_column;
            } else if (c == u';') {
                m_column = line.size();
            } else if (c == u'{') {
                inBraces = true;
                ++m_column;
            } else {
                // Stops on the first significant character and leaves m_line and m_column on it
                // for next().
                return true;
            }
        }
        ++m_line;
        m_column = 0;
    }
    return false;
}

Token Lexer::next()
{
    if (!skipBlanksAndComments()) {
        Token end;
        end.line = std::max(1, int(m_lines.size()));
        return end;
    }
    const QChar c = m_lines[m_line][m_column];
    if (isWordCharacter(c))
        return word();
    if (isDigit(c))
        return number();
    if (c == u'\'' || c == u'\\')
        return string();
    switch (c.unicode()) {
    case u'(':
        return single(Token::Type::LeftParenthesis);
    case u')':
        return single(Token::Type::RightParenthesis);
    case u'+':
        return single(Token::Type::Plus);
    case u'-':
        return single(Token::Type::Minus);
    case u'*':
        return single(Token::Type::Star);
    case u'/':
        return single(Token::Type::Slash);
    case u',':
        return single(Token::Type::Comma);
    default:
        // Any other character becomes a one-character Invalid token, so every call moves forward.
        return invalid(m_column, m_column + 1);
    }
}

Token Lexer::single(Token::Type type)
{
    Token token;
    token.type = type;
    token.text = m_lines[m_line].mid(m_column, 1);
    token.line = m_line + 1;
    ++m_column;
    return token;
}

Token Lexer::invalid(qsizetype from, qsizetype to)
{
    Token token;
    token.type = Token::Type::Invalid;
    token.text = m_lines[m_line].mid(from, to - from);
    token.line = m_line + 1;
    m_column = to;
    return token;
}

Token Lexer::word()
{
    const QString &line = m_lines[m_line];
    const qsizetype start = m_column;
    while (m_column < line.size() && isWordCharacter(line[m_column]))
        ++m_column;
    Token token;
    // Upper-casing makes keyword lookup case-insensitive; a word that is no keyword still becomes
    // a token, typed Invalid.
    token.text = line.mid(start, m_column - start).toUpper();
    token.line = m_line + 1;
    token.keyword = keywordFor(token.text);
    token.type = token.keyword == Keyword::None ? Token::Type::Invalid : Token::Type::Keyword;
    return token;
}

Token Lexer::number()
{
    const QString &line = m_lines[m_line];
    const qsizetype start = m_column;
    qint64 value = 0;
    while (m_column < line.size() && isDigit(line[m_column])) {
        // Clamping at each step keeps value*10+9 inside qint64; 99999999999 gives 2147483647,
        // while text keeps every digit written.
        value = std::min<qint64>(value * 10 + (line[m_column].unicode() - u'0'), INT_MAX);
        ++m_column;
    }
    Token token;
    token.type = Token::Type::Number;
    token.number = int(value);
    token.text = line.mid(start, m_column - start);
    token.line = m_line + 1;
    return token;
}

bool Lexer::piece(QString &value, bool &unclosed)
{
    return ScriptStrings::readPiece(m_lines[m_line], m_column, value, unclosed);
}

Token Lexer::string()
{
    const qsizetype start = m_column;
    QString value;
    bool unclosed = false;
    int pieces = 0;
    // Adjacent pieces with nothing between them join into one string: 'it''s' is read as two
    // pieces and gives its.
    while (piece(value, unclosed))
        ++pieces;
    if (unclosed)
        return invalid(start, m_lines[m_line].size());
    if (pieces == 0) // a backslash without digits, or a code beyond the characters we hold
        return invalid(start, start + 1);
    Token token;
    token.type = Token::Type::String;
    token.value = value;
    token.text = m_lines[m_line].mid(start, m_column - start);
    token.line = m_line + 1;
    return token;
}

QStringList splitLines(const QString &text)
{
    // CR LF comes first in the alternation, so it counts as one break rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line rather than starting an empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<Token> tokens(const QString &text)
{
    Lexer lexer(splitLines(text));
    QList<Token> result;
    // The do-while always yields at least the EndOfFile token, e.g. an empty text gives just that
    // one token.
    do
        result.append(lexer.next());
    while (result.last().type != Token::Type::EndOfFile);
    return result;
}

} // namespace FormLanguage
