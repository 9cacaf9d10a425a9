/*
 * Splits the lines a Source yields into tokens, one per call to next. The lexer keeps the current
 * line and a column into it, and pulls the next line when the column runs past the end. Text
 * between "{" and "}" is skipped as a comment. Words come back upper-cased in value. Quoted pieces
 * and backslash codes are read through ScriptStrings. Once the source is exhausted, every call
 * returns an End token that carries the last line read.
 */
#include "act/ActLexer.h"

#include "records/form/ScriptStrings.h"

namespace Act {

namespace {

bool isWordStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isWordCharacter(QChar c)
{
    return isWordStart(c) || isDigit(c);
}

} // namespace

Lexer::Lexer(Source &source) : m_source(source) {}

// At the end of the source m_line is left alone, so the End token and currentLine still point at
// the last real line.
bool Lexer::nextLine()
{
    std::optional<SourceLine> line = m_source.next();
    if (!line) {
        m_atEnd = true;
        return false;
    }
    m_line = std::move(*line);
    m_haveLine = true;
    m_column = 0;
    return true;
}

// Takes the text from start up to the current column, so m_column must already be past the token.
Token Lexer::make(Token::Type type, qsizetype start)
{
    Token token;
    token.type = type;
    token.text = m_line.text.mid(start, m_column - start);
    token.value = token.text;
    token.line = m_line;
    return token;
}

Token Lexer::next()
{
    if (!m_haveLine && !m_atEnd)
        nextLine();
    // inComment is local, but one call can cross lines, so a comment running over several lines is
    // skipped whole. An unclosed "{" consumes the rest of the text, and the call returns End.
    bool inComment = false;
    while (!m_atEnd) {
        const QString &line = m_line.text;
        // An empty line lands here at once.
        if (m_column >= line.size()) {
            nextLine();
            continue;
        }
        const QChar c = line[m_column];
        if (inComment) {
            if (c == u'}')
                inComment = false;
            ++m_column;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++m_column;
            continue;
        }
        if (c == u'{') {
            inComment = true;
            ++m_column;
            continue;
        }
        const qsizetype start = m_column;
        if (isWordStart(c)) {
            while (m_column < line.size() && isWordCharacter(line[m_column]))
                ++m_column;
            Token word = make(Token::Type::Word, start);
            // Keywords and names compare case-insensitively through value, while text keeps the
            // spelling: "Pole" gives value "POLE".
            word.value = word.text.toUpper();
            return word;
        }
        if (c == u'\'' || c == u'\\') {
            QString value;
            bool unclosed = false;
            int pieces = 0;
            // Pieces read one after another land in the same value, so adjacent quoted parts and
            // backslash codes make one String token.
            while (ScriptStrings::readPiece(m_line.text, m_column, value, unclosed))
                ++pieces;
            if (unclosed) {
                // The rest of the line becomes one Error token, and lexing resumes on the next
                // line.
                m_column = line.size();
                return make(Token::Type::Error, start);
            }
            if (pieces == 0) { // a backslash without a code it can stand for
                // The error covers the backslash and any digits after it: "\12a" gives the error
                // "\12", and lexing resumes at "a".
                m_column = start + 1;
                while (m_column < line.size() && isDigit(line[m_column]))
                    ++m_column;
                return make(Token::Type::Error, start);
            }
            Token string = make(Token::Type::String, start);
            string.value = value;
            return string;
        }
        // Stepping past the single character first makes each token below exactly one character
        // long.
        ++m_column;
        switch (c.unicode()) {
        case u'!': return make(Token::Type::Not, start);
        case u'#': return make(Token::Type::NotEqual, start);
        case u'=': return make(Token::Type::Equal, start);
        case u'>': return make(Token::Type::Greater, start);
        case u'+': return make(Token::Type::Plus, start);
        case u'(': return make(Token::Type::LeftParenthesis, start);
        case u')': return make(Token::Type::RightParenthesis, start);
        case u',': return make(Token::Type::Comma, start);
        default: break;
        }
        // Anything else is an error. A number or a word with letters outside A-Z is taken whole,
        // so that "x = 25" or "żółw = ''" is one error and not one a character.
        if (c.isLetterOrNumber())
            while (m_column < line.size() && (line[m_column].isLetterOrNumber() || line[m_column] == u'_'))
                ++m_column;
        return make(Token::Type::Error, start);
    }
    // The End token has empty text and value.
    Token end;
    end.type = Token::Type::End;
    end.line = m_line;
    return end;
}

} // namespace Act
