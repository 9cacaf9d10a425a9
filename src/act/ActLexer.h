#pragma once

// The tokens of ACT, read line by line from a Source.
#include "act/ActSource.h"

#include <QString>

namespace Act {

struct Token
{
    enum class Type { Word, String, Not, NotEqual, Equal, Greater, Plus, LeftParenthesis, RightParenthesis, Comma, Error, End };
    Type type = Type::End;
    QString value; // a word upper-cased; a string's characters
    QString text;  // as written, for messages
    // Where it stands, for messages: the file, the line number and the whole line.
    SourceLine line;
};

class Lexer
{
public:
    explicit Lexer(Source &source);

    Token next();
    // The line the lexer is on, for messages about the end of the text.
    const SourceLine &currentLine() const { return m_line; }

private:
    bool nextLine();
    Token make(Token::Type type, qsizetype start);

    Source &m_source;
    SourceLine m_line;
    bool m_haveLine = false;
    bool m_atEnd = false;
    qsizetype m_column = 0;
};

} // namespace Act
