#pragma once

#include <QString>
#include <QStringList>

// The tokens of a form description. The lexer works over the description's lines and remembers,
// with every token, the line it starts on, because every parser message shows that line.
namespace FormLanguage {

// The 32 keywords in their fixed order; the element loop of a block runs over On to Dictionary.
enum class Keyword {
    None = 0,
    Begin, End, Procedure, On, List, Tabs, Form, Dynamic,
    Label, No, Text, Panel, Field, Memo, Multiline, Markers,
    Number, Spin, Date, Combo, Table, Check, Button, Speed,
    Menu, Dictionary, Mask, Of, Signed, Default, Password, Limit,
};

// The keyword spelt `word` (upper case), or None.
Keyword keywordFor(const QString &word);
// The keyword's spelling, upper case.
QString keywordText(Keyword keyword);

struct Token {
    enum class Type { Keyword, Number, String, LeftParenthesis, RightParenthesis, Plus, Minus, Star, Slash, Comma, Invalid, EndOfFile };

    Type type = Type::EndOfFile;
    Keyword keyword = Keyword::None;
    int number = 0;  // Number: the value, held at the largest int
    QString value;   // String: its characters, every piece joined
    // What a message shows as the token: a keyword or another word in upper case, anything else
    // as written in the line; empty at the end of the file.
    QString text;
    int line = 0;    // 1-based; the last line at the end of the file

    bool is(Keyword k) const { return type == Type::Keyword && keyword == k; }
    bool operator==(const Token &) const = default;
};

class Lexer
{
public:
    explicit Lexer(QStringList lines);

    // The next token; the end of the file over and over once reached.
    Token next();

    // The text of a 1-based line, empty outside the description.
    QString lineText(int line) const;
    int lineCount() const { return int(m_lines.size()); }

private:
    bool skipBlanksAndComments();
    Token word();
    Token number();
    Token string();
    Token single(Token::Type type);
    Token invalid(qsizetype from, qsizetype to);
    // Reads one string piece at the current column into `value`; false when the characters there
    // make no piece. Sets `unclosed` for an apostrophe piece that runs off the end of the line.
    bool piece(QString &value, bool &unclosed);

    QStringList m_lines;
    int m_line = 0;        // 0-based index of the current line
    qsizetype m_column = 0;
};

// Every token of a text up to and including the end of the file (split into lines as the parser
// does), for tests and tools.
QList<Token> tokens(const QString &text);
// A description's text split into lines at CR LF, LF or CR.
QStringList splitLines(const QString &text);

} // namespace FormLanguage
