/*
 * Compiles ACT script text into a Program of nested Instruction lists, and splits event files into
 * sections that each get their own compiled program. The Compiler reads tokens from a Lexer over a
 * Source, one token ahead in m_token, and parses by recursive descent: PROCEDURE blocks, then
 * BEGIN, the statements, and END. Expressions become flat postfix lists for a stack machine, while
 * WHILE and IF keep their condition, body and else parts as nested lists. Variables are numbered
 * from 1 in order of first mention, starting with LP, HEADER and REKORD, then the host names.
 * Every error is counted and reported through the sink while parsing goes on, but any error makes
 * the result null.
 */
#include "act/ActCompiler.h"

#include "act/ActLexer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace Act {

namespace {

// Indexed by Builtin code: an entry's position is the code builtinCode returns for its name, and
// its count is how many comma-separated arguments builtinCall reads and the CallBuiltin
// instruction consumes.
constexpr std::array<BuiltinInfo, kBuiltinCount> kBuiltins = {{
    {"HEAD", 2}, {"TAIL", 2}, {"SEP", 3}, {"PR", 2}, {"TA", 2}, {"REVERSE", 1}, {"UP", 1}, {"LO", 1},
    {"MATCHES", 2}, {"POSITION", 2}, {"SUCC", 1}, {"ADD", 2}, {"MUL", 2}, {"DIV", 3}, {"GT", 2}, {"GE", 2},
    {"ASCII", 1}, {"CHR", 1}, {"REPLACE", 3}, {"TRIM", 1}, {"AGREGATE", 2}, {"FORM", 2}, {"RFORM", 2}, {"DATE", 1},
    {"TIME", 1}, {"DAYS", 2}, {"RANDOM", 1}, {"SORT", 2}, {"OMIT", 1}, {"SUBFIELD", 2}, {"MARKER", 1}, {"MAK", 1},
    {"URI", 1}, {"UTF8", 1}, {"SELECT", 3}, {"LIMITED", 4}, {"FIRST", 2}, {"FIND", 2}, {"NEXT", 3}, {"LAST", 2},
    {"EXTERNAL", 1}, {"REFERENCES", 1}, {"REFS", 2}, {"CFG", 1},
}};

// None covers every word outside this set, including built-in and variable names.
enum class Keyword {
    None, Begin, End, Ok, Procedure, While, EndDo, If, Else, EndIf, Print, Trace, Pozycja, Skip, Back, Or,
    Grupa, Edytowalne, Open, Pierwotne, Pole,
};

// Only Word tokens can be keywords, and the match is on the token's exact value, so any spelling
// not in the table gives None.
Keyword keywordOf(const Token &token)
{
    static const QHash<QString, Keyword> keywords = {
        {QStringLiteral("BEGIN"), Keyword::Begin}, {QStringLiteral("END"), Keyword::End},
        {QStringLiteral("OK"), Keyword::Ok}, {QStringLiteral("PROCEDURE"), Keyword::Procedure},
        {QStringLiteral("WHILE"), Keyword::While}, {QStringLiteral("ENDDO"), Keyword::EndDo},
        {QStringLiteral("IF"), Keyword::If}, {QStringLiteral("ELSE"), Keyword::Else},
        {QStringLiteral("ENDIF"), Keyword::EndIf}, {QStringLiteral("PRINT"), Keyword::Print},
        {QStringLiteral("TRACE"), Keyword::Trace}, {QStringLiteral("POZYCJA"), Keyword::Pozycja},
        {QStringLiteral("SKIP"), Keyword::Skip}, {QStringLiteral("BACK"), Keyword::Back},
        {QStringLiteral("OR"), Keyword::Or}, {QStringLiteral("GRUPA"), Keyword::Grupa},
        {QStringLiteral("EDYTOWALNE"), Keyword::Edytowalne}, {QStringLiteral("OPEN"), Keyword::Open},
        {QStringLiteral("PIERWOTNE"), Keyword::Pierwotne}, {QStringLiteral("POLE"), Keyword::Pole},
    };
    if (token.type != Token::Type::Word)
        return Keyword::None;
    return keywords.value(token.value, Keyword::None);
}

// Sets only op, text and number; every other field keeps the value a default-constructed
// Instruction has.
Instruction simple(Op op, QString text = QString(), int number = 0)
{
    Instruction instruction;
    instruction.op = op;
    instruction.text = std::move(text);
    instruction.number = number;
    return instruction;
}

class Compiler
{
public:
    // LP, HEADER and REKORD are registered first, so they take numbers 1 to 3. Host names follow,
    // uppercased, and each gets a slot even when repeated, though a repeated name resolves to its
    // first number. hostVariables lets markGrowingInPlace tell script variables from host ones.
    Compiler(Source &source, const QStringList &hostNames, const QString &fileName, const MessageSink &sink)
        : m_lexer(source), m_fileName(fileName), m_sink(sink)
    {
        for (const char *name : {"LP", "HEADER", "REKORD"})
            variable(QString::fromLatin1(name));
        for (const QString &name : hostNames)
            addVariable(name.toUpper());
        m_program->hostVariables = int(hostNames.size());
    }

    // Returns the program only when no error was counted. With listing, the variable table is
    // printed in number order even when compilation failed.
    std::shared_ptr<const Program> compile(bool listing)
    {
        advance();
        while (keywordOf(m_token) == Keyword::Procedure)
            subprogram();
        if (keywordOf(m_token) == Keyword::Begin)
            advance();
        else
            error(QStringLiteral("Spodziewany BEGIN"));
        m_program->main = statements();
        // The closing END is not passed: nothing after it belongs to the script.
        if (keywordOf(m_token) != Keyword::End)
            error(QStringLiteral("Spodziewany END"));
        if (listing) {
            m_sink(QStringLiteral("** ") + m_fileName + QStringLiteral(" **"));
            for (qsizetype i = 0; i < m_program->variableNames.size(); ++i)
                m_sink(QString::number(i + 1) + QStringLiteral(": ") + m_program->variableNames[i]);
        }
        if (m_errors > 0)
            return nullptr;
        return m_program;
    }

private:
    // Records where the token being left came from before reading the next one, so
    // closeParenthesis can limit its recovery to the line of the last token read.
    void advance()
    {
        m_previousLine = m_token.line.number;
        m_previousFile = m_token.line.file;
        m_token = m_lexer.next();
    }

    // Every call raises m_errors and so nulls the result, even when nothing is printed. At end of
    // text the lexer's current line is quoted instead of the token's line, and a line with neither
    // file nor number falls back to the script's file name.
    void error(const QString &message)
    {
        ++m_errors;
        if (m_abandoned) // the rest of the text is not read; what is unclosed now says nothing new
            return;
        const SourceLine &line = m_token.type == Token::Type::End ? m_lexer.currentLine() : m_token.line;
        const QString file = line.file.isEmpty() && line.number == 0 ? m_fileName : line.file;
        m_sink(file + QStringLiteral(": ") + message + QStringLiteral(" [jest: ") + m_token.text + u']');
        m_sink(QStringLiteral("Linia ") + QString::number(line.number) + QStringLiteral(": \"") + line.text + u'"');
    }

    // Consumes every remaining token, so all parsing loops see End and stop. Later errors still
    // count but are not printed.
    void abandon()
    {
        m_abandoned = true;
        while (m_token.type != Token::Type::End)
            advance();
    }

    // Always appends, so each call yields a new 1-based number equal to the list's new size. The
    // name map keeps the first number when a name repeats.
    int addVariable(const QString &name)
    {
        m_program->variableNames.append(name);
        const int number = int(m_program->variableNames.size());
        if (!m_variables.contains(name))
            m_variables.insert(name, number);
        return number;
    }

    // Returns the number a name already has, or assigns the next one. With two host names, the
    // script's first new name gets 6.
    int variable(const QString &name)
    {
        const auto found = m_variables.constFind(name);
        return found != m_variables.constEnd() ? *found : addVariable(name);
    }

    // A plain word that is neither a keyword nor a built-in names either a variable or a
    // subprogram.
    bool isVariableWord(const Token &token) const
    {
        return token.type == Token::Type::Word && keywordOf(token) == Keyword::None && builtinCode(token.value) < 0;
    }

    // Called with PROCEDURE as the current token. When the name is missing, number stays 0: the
    // body is still parsed, so its errors are reported, and then it is dropped.
    void subprogram()
    {
        advance();
        Instructions body;
        int number = 0;
        if (isVariableWord(m_token)) {
            number = variable(m_token.value);
            m_subprograms.insert(number); // from here on, its body included, the name is a call
            advance();
        } else {
            error(QStringLiteral("Spodziewana nazwa podprogramu"));
            if (m_token.type == Token::Type::Word && keywordOf(m_token) != Keyword::Begin)
                advance(); // a keyword or built-in written as the name
        }
        if (keywordOf(m_token) == Keyword::Begin)
            advance();
        else
            error(QStringLiteral("Spodziewany BEGIN (podprogram}"));
        body = statements();
        if (keywordOf(m_token) == Keyword::End)
            advance();
        else
            error(QStringLiteral("Spodziewany END"));
        if (number > 0)
            m_program->subprograms.emplace_back(number, std::move(body));
    }

    // Statement lists end at end of text or at END, ELSE, ENDIF or ENDDO. The caller then checks
    // whether the keyword found is the one it expects.
    static bool endsStatements(const Token &token)
    {
        if (token.type == Token::Type::End)
            return true;
        const Keyword keyword = keywordOf(token);
        return keyword == Keyword::End || keyword == Keyword::Else || keyword == Keyword::EndIf || keyword == Keyword::EndDo;
    }

    // m_blocks rises on entry and falls on exit, so it always holds the current block depth. After
    // abandon the loop ends at once, because the current token is End.
    Instructions statements()
    {
        Instructions list;
        if (++m_blocks > kDeepestBlocks) {
            // Hundreds of IF or WHILE inside each other: report once and read no further.
            error(QStringLiteral("Za głębokie zagnieżdżenie instrukcji"));
            abandon();
        }
        while (!endsStatements(m_token))
            statement(list);
        --m_blocks;
        return list;
    }

    // Called with the keyword or variable name as the current token. Without "=" nothing is added
    // and the current token is left for the next statement, so callers can compare list sizes to
    // see whether anything was emitted.
    void expectAssignment(const QString &message, Op op, Instructions &list)
    {
        advance();
        if (m_token.type != Token::Type::Equal) {
            error(message);
            return;
        }
        advance();
        expression(list);
        list.push_back(simple(op));
    }

    void statement(Instructions &list)
    {
        switch (keywordOf(m_token)) {
        // The condition goes into loop.condition and the body into loop.body, so the whole loop
        // stays a single instruction in the outer list.
        case Keyword::While: {
            advance();
            Instruction loop = simple(Op::While);
            expression(loop.condition);
            loop.body = statements();
            if (keywordOf(m_token) == Keyword::EndDo)
                advance();
            else
                error(QStringLiteral("Spodziewane ENDDO"));
            list.push_back(std::move(loop));
            return;
        }
        case Keyword::If: {
            advance();
            Instruction branch = simple(Op::If);
            expression(branch.condition);
            branch.body = statements();
            // ELSE is optional; IF ... ENDIF leaves elsePart empty.
            if (keywordOf(m_token) == Keyword::Else) {
                advance();
                branch.elsePart = statements();
            }
            if (keywordOf(m_token) == Keyword::EndIf)
                advance();
            else
                error(QStringLiteral("Spodziewane ENDIF"));
            list.push_back(std::move(branch));
            return;
        }
        case Keyword::Print: argumentStatement(Op::Print, list); return;
        case Keyword::Trace: argumentStatement(Op::Trace, list); return;
        case Keyword::Open: argumentStatement(Op::Open, list); return;
        case Keyword::Grupa: argumentStatement(Op::EnterGroup, list); return;
        case Keyword::Pole: expectAssignment(QStringLiteral("Spodziewany znak przypisania polu wartości"), Op::SetValue, list); return;
        case Keyword::Edytowalne: expectAssignment(QStringLiteral("Spodziewany znak przypisania"), Op::SetReadOnly, list); return;
        case Keyword::Pozycja: expectAssignment(QStringLiteral("Spodziewany znak przypisania wartości"), Op::SetPosition, list); return;
        case Keyword::Skip: advance(); list.push_back(simple(Op::Skip)); return;
        case Keyword::Back: advance(); list.push_back(simple(Op::Back)); return;
        default: break;
        }
        // A word declared by PROCEDURE before this point compiles as a call; any other word is an
        // assignment target.
        if (isVariableWord(m_token)) {
            const int number = variable(m_token.value);
            if (m_subprograms.contains(number)) {
                advance();
                list.push_back(simple(Op::Call, QString(), number));
                return;
            }
            const std::size_t before = list.size();
            expectAssignment(QStringLiteral("Spodziewany znak przypisania"), Op::Assign, list);
            if (list.size() > before) { // else the "=" was missing and nothing was added
                // The Assign instruction carries the target's number, which is set only after the
                // expression has been parsed.
                list.back().number = number;
                markGrowingInPlace(list, before, number);
            }
            return;
        }
        // Anything else, including a value keyword such as OK at the start of a statement, is
        // reported and one token is skipped so parsing can continue.
        error(QStringLiteral("Błędna instrukcja ") + m_token.text);
        advance();
    }

    // "x = x + a + b": the first operand may give its value up to the sum, which then grows in
    // place, when every operator applied to the sum so far is "+" and nothing else reads x. Only a
    // variable of the script's own qualifies: should the run end inside the expression, x is left
    // without its value, and the host's variables are read after the run. The list from `from`
    // holds the expression and the assignment.
    void markGrowingInPlace(Instructions &list, std::size_t from, int number) const
    {
        // At least four instructions are needed: x, one operand, "+" and the assignment.
        if (number < kFirstHostVariable + m_program->hostVariables || list.size() - from < 4)
            return;
        Instruction &first = list[from];
        if (first.op != Op::Variable || first.number != number)
            return;
        int depth = 1; // values on the stack, the sum at the bottom
        bool added = false;
        // Simulates stack depth over every instruction except the final Assign. Depth 1 means the
        // sum is on top, so an operator met at depth 2 applies to the sum. For "x = x + a + b" (x,
        // a, +, b, +, =) depth runs 1, 2, 1, 2, 1, and both "+" reach the sum.
        for (std::size_t i = from + 1; i + 1 < list.size(); ++i) {
            const Instruction &instruction = list[i];
            switch (instruction.op) {
            case Op::Variable:
                if (instruction.number == number)
                    return;
                ++depth;
                break;
            case Op::String:
            case Op::Value:
            case Op::Initial:
            case Op::ReadOnly:
            case Op::Ok:
            case Op::Position:
            case Op::Group:
                ++depth;
                break;
            // A unary op at depth 1 would read the sum itself.
            case Op::Not:
            case Op::GroupTest:
                if (depth < 2)
                    return;
                break;
            // A call pops its arguments and pushes one result, so depth drops by the argument
            // count less one. At depth 3, a two-argument call leaves 2, but a three-argument call
            // would swallow the sum and leave 1.
            case Op::CallBuiltin:
                depth -= builtinInfo(instruction.builtin).arguments - 1;
                if (depth < 2)
                    return;
                break;
            case Op::Concat:
            case Op::Equal:
            case Op::NotEqual:
            case Op::Greater:
            case Op::Or:
                // At depth 2 the operator takes the sum as its left side, and only "+" keeps it a
                // sum. For example, "x = x + a = b" stops at the "=".
                if (depth < 2 || (depth == 2 && instruction.op != Op::Concat))
                    return;
                added = added || depth == 2;
                --depth;
                break;
            // Any other instruction ends the check without marking.
            default:
                return;
            }
        }
        // Depth 1 means everything has folded into the sum, and added requires at least one "+"
        // applied to it.
        if (depth == 1 && added && list.back().op == Op::Assign)
            first.moveOut = true;
    }

    // PRINT, TRACE, OPEN and GRUPA: "(" expression ")".
    void argumentStatement(Op op, Instructions &list)
    {
        // Without "(", a "*****" string is pushed so the op still finds its one argument, and the
        // token is left for the next statement.
        advance();
        if (m_token.type != Token::Type::LeftParenthesis) {
            error(QStringLiteral("Spodziewany  ("));
            list.push_back(simple(Op::String, QStringLiteral("*****")));
        } else {
            advance();
            expression(list);
            closeParenthesis();
        }
        list.push_back(simple(op));
    }

    // Writes to op only when returning true.
    static bool isOperator(const Token &token, Op *op)
    {
        switch (token.type) {
        case Token::Type::Plus: *op = Op::Concat; return true;
        case Token::Type::Equal: *op = Op::Equal; return true;
        case Token::Type::NotEqual: *op = Op::NotEqual; return true;
        case Token::Type::Greater: *op = Op::Greater; return true;
        default: break;
        }
        if (keywordOf(token) == Keyword::Or) {
            *op = Op::Or;
            return true;
        }
        return false;
    }

    // Operands and operators in the order they are applied: all operators bind alike, left to right.
    void expression(Instructions &list)
    {
        operand(list);
        Op op;
        // Each operator follows its right operand, so "a + b = c" compiles to a, b, +, c, = and
        // tests whether (a + b) equals c.
        while (isOperator(m_token, &op)) {
            advance();
            operand(list);
            list.push_back(simple(op));
        }
    }

    void operand(Instructions &list)
    {
        // m_depth counts nested operands through "!", "(" and built-in arguments. The pushed "***"
        // keeps the stack balanced for whatever instruction needs this operand.
        if (++m_depth > kDeepestNesting) {
            // Thousands of "(" or "!" in a row: report once and give up on this operand.
            error(QStringLiteral("Błędne wyrażenie ") + m_token.text);
            list.push_back(simple(Op::String, QStringLiteral("***")));
            abandon();
            --m_depth;
            return;
        }
        operandBody(list);
        --m_depth;
    }

    void operandBody(Instructions &list)
    {
        switch (m_token.type) {
        case Token::Type::String:
            list.push_back(simple(Op::String, m_token.value));
            advance();
            return;
        // "!" takes a single operand, not a whole expression, so "!a + b" negates only a.
        case Token::Type::Not:
            advance();
            operand(list);
            list.push_back(simple(Op::Not));
            return;
        case Token::Type::LeftParenthesis:
            advance();
            expression(list);
            closeParenthesis();
            return;
        case Token::Type::Word:
            word(list);
            return;
        default:
            break;
        }
        // An End token is not consumed, so the enclosing loops can still see it.
        badOperand(list, m_token.type != Token::Type::End);
    }

    // The "***" string fills the missing operand's slot on the stack.
    void badOperand(Instructions &list, bool skip)
    {
        error(QStringLiteral("Błędne wyrażenie ") + m_token.text);
        list.push_back(simple(Op::String, QStringLiteral("***")));
        if (skip)
            advance();
    }

    // Called on a Word token. Value keywords push their own ops, "GRUPA(...)" tests a group by an
    // expression, then built-ins are tried, and finally variables, which get a number on first use
    // even when they are only read.
    void word(Instructions &list)
    {
        switch (keywordOf(m_token)) {
        case Keyword::Pole: advance(); list.push_back(simple(Op::Value)); return;
        case Keyword::Pierwotne: advance(); list.push_back(simple(Op::Initial)); return;
        case Keyword::Edytowalne: advance(); list.push_back(simple(Op::ReadOnly)); return;
        case Keyword::Ok: advance(); list.push_back(simple(Op::Ok)); return;
        case Keyword::Pozycja: advance(); list.push_back(simple(Op::Position)); return;
        case Keyword::Grupa:
            advance();
            if (m_token.type == Token::Type::LeftParenthesis) {
                advance();
                expression(list);
                closeParenthesis();
                list.push_back(simple(Op::GroupTest));
            } else {
                list.push_back(simple(Op::Group));
            }
            return;
        case Keyword::None: break;
        default:
            // A keyword that starts or ends statements is left for the statement that follows.
            badOperand(list, false);
            return;
        }
        const int code = builtinCode(m_token.value);
        if (code >= 0) {
            builtinCall(Builtin(code), list);
            return;
        }
        list.push_back(simple(Op::Variable, QString(), variable(m_token.value)));
        advance();
    }

    // Without "(", the call is dropped and a "*****" string is pushed, so exactly one value still
    // results. Exactly the table's count of arguments is read: for SEP(a, b) the missing comma
    // after b is reported and one "***" is added, while surplus arguments are handled by
    // closeParenthesis.
    void builtinCall(Builtin builtin, Instructions &list)
    {
        advance();
        Instruction call = simple(Op::CallBuiltin);
        call.builtin = builtin;
        if (m_token.type != Token::Type::LeftParenthesis) {
            error(QStringLiteral("Spodziewany  ("));
            list.push_back(simple(Op::String, QStringLiteral("*****")));
            return;
        }
        advance();
        const int arguments = builtinInfo(builtin).arguments;
        int given = 0;
        for (; given < arguments; ++given) {
            if (given > 0) {
                if (m_token.type != Token::Type::Comma) {
                    error(QStringLiteral("Spodziewany przecinek"));
                    break;
                }
                advance();
            }
            expression(list);
        }
        for (; given < arguments; ++given) // stand-ins, so that the instructions stay balanced
            list.push_back(simple(Op::String, QStringLiteral("***")));
        closeParenthesis();
        list.push_back(std::move(call));
    }

    // Expects ")". Otherwise reports it and skips to the matching ")" while on the line of the last
    // token read, stopping before anything that starts or ends a statement.
    void closeParenthesis()
    {
        if (m_token.type == Token::Type::RightParenthesis) {
            advance();
            return;
        }
        error(QStringLiteral("Spodziewany )"));
        // The line of the last token read, not of the current token, so a ")" missing at the end
        // of a line makes the loop skip nothing on the next line.
        const int line = m_previousLine;
        const QString file = m_previousFile;
        int depth = 0;
        // Stops without consuming at end of text, on leaving that line, or at a statement keyword;
        // value keywords and OR may sit inside the skipped text. depth tracks inner "(", so in
        // "ADD(a b (c)) d" the ")" after c is passed over and the next one is consumed.
        while (m_token.type != Token::Type::End && m_token.line.number == line && m_token.line.file == file) {
            const Keyword keyword = keywordOf(m_token);
            if (keyword != Keyword::None && keyword != Keyword::Or && keyword != Keyword::Ok && keyword != Keyword::Pole &&
                keyword != Keyword::Pierwotne && keyword != Keyword::Edytowalne && keyword != Keyword::Pozycja &&
                keyword != Keyword::Grupa)
                return;
            if (m_token.type == Token::Type::LeftParenthesis) {
                ++depth;
            } else if (m_token.type == Token::Type::RightParenthesis) {
                if (depth-- == 0) {
                    advance();
                    return;
                }
            }
            advance();
        }
    }

    // Far deeper than any real script; deeper text would only exhaust the stack.
    static constexpr int kDeepestNesting = 200;
    static constexpr int kDeepestBlocks = 100;

    Lexer m_lexer;
    QString m_fileName;
    const MessageSink &m_sink;
    // The current token, one ahead of what has been parsed.
    Token m_token;
    std::shared_ptr<Program> m_program = std::make_shared<Program>();
    // Maps each name to the first number it was given; lookups use this map, while the Program's
    // name list holds every slot.
    QHash<QString, int> m_variables;
    // Numbers of the names declared by PROCEDURE so far.
    QSet<int> m_subprograms;
    // Any nonzero count makes compile return null.
    int m_errors = 0;
    // Current operand nesting depth and statement-block depth, checked against the two limits
    // above.
    int m_depth = 0;
    int m_blocks = 0;
    // Set by abandon; from then on error prints nothing.
    bool m_abandoned = false;
    int m_previousLine = 0;
    QString m_previousFile;
};

} // namespace

// The code must be one that builtinCode returned, because it indexes kBuiltins directly.
const BuiltinInfo &builtinInfo(Builtin builtin)
{
    return kBuiltins[std::size_t(builtin)];
}

// Built once, on first call, from kBuiltins. Names match exactly as written in the table, and -1
// marks a word that is not a built-in.
int builtinCode(const QString &name)
{
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> built;
        for (int i = 0; i < kBuiltinCount; ++i)
            built.insert(QString::fromLatin1(kBuiltins[std::size_t(i)].name), i);
        return built;
    }();
    return codes.value(name, -1);
}

const Instructions *Program::subprogram(int number) const
{
    // A name declared twice runs its last body.
    for (auto it = subprograms.rbegin(); it != subprograms.rend(); ++it)
        if (it->first == number)
            return &it->second;
    // Null when the number was never declared as a subprogram.
    return nullptr;
}

// Splits on CRLF, LF or CR, trying CRLF first so it counts as one break. A single trailing empty
// piece from a final break is dropped: "A\nB\n" gives two lines, while an empty text stays one
// empty line.
QStringList splitScriptLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Compiles from wherever source currently stands, so the caller must position it first.
std::shared_ptr<const Program> compileOpenText(Source &source, const QStringList &hostNames, const QString &fileName,
                                               bool listing, const MessageSink &sink)
{
    Compiler compiler(source, hostNames, fileName, sink);
    return compiler.compile(listing);
}

// An empty name, or a file that cannot be opened, is reported and gives null without compiling.
std::shared_ptr<const Program> compileFile(const QString &fileName, const QStringList &hostNames, bool listing,
                                           const MessageSink &sink)
{
    if (fileName.isEmpty()) {
        sink(QStringLiteral("Pusta nazwa pliku skryptu"));
        return nullptr;
    }
    Source source(sink);
    if (!source.openFile(fileName)) {
        sink(QStringLiteral("Brak pliku \"") + fileName + u'"');
        return nullptr;
    }
    return compileOpenText(source, hostNames, fileName, listing, sink);
}

// Compiles the text from its first line, using the given file name in messages.
std::shared_ptr<const Program> compileText(const QString &text, const QStringList &hostNames, const QString &fileName,
                                           bool listing, const MessageSink &sink)
{
    Source source(sink);
    source.openLines(splitScriptLines(text), 0, fileName);
    return compileOpenText(source, hostNames, fileName, listing, sink);
}

namespace {

// event stays -1 when the line holds no event marker; pattern is the text inside the brackets.
struct SectionHeader
{
    int event = -1;
    QString pattern;
};

// Each of the five markers is searched for anywhere in the line, and when several occur, the one
// later in kEvents wins. The pattern starts one character past the event word and runs to the next
// "]" or to the line's end: "[EXIT abc]" gives Exit and "abc".
SectionHeader readHeader(const QString &line)
{
    static const std::array<std::pair<const char *, int>, 5> kEvents = {{
        {"ENTER", Enter}, {"CHANGE", Change}, {"EXIT", Exit}, {"HELP", Help}, {"SHOW", Show},
    }};
    SectionHeader header;
    qsizetype wordEnd = -1;
    for (const auto &[word, event] : kEvents) {
        const QString marker = u'[' + QString::fromLatin1(word);
        const qsizetype at = line.indexOf(marker);
        if (at >= 0) {
            header.event = event;
            wordEnd = at + marker.size();
        }
    }
    if (header.event < 0)
        return header;
    const QString rest = line.mid(wordEnd + 1);
    const qsizetype close = rest.indexOf(u']');
    header.pattern = close < 0 ? rest : rest.left(close);
    return header;
}

// "<NAME>" becomes "&" and NAME the next capture's name. False for a ">" before its "<".
bool readCaptures(const QString &written, Section *section)
{
    // ampersands counts every "&" put into the pattern so far, whether written or made from a
    // capture, so each slot is the position of its "&" among them. "a&<x>b<y>" gives pattern
    // "a&&b&", names X and Y, and slots 1 and 2.
    int ampersands = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        // A ">" is reached here only outside a capture, because a closed capture jumps past its
        // own ">".
        if (c == u'>')
            return false;
        if (c == u'&')
            ++ampersands;
        const qsizetype close = c == u'<' ? written.indexOf(u'>', i + 1) : -1;
        if (close < 0) { // an unclosed "<" stands for itself
            section->pattern.append(c);
            continue;
        }
        section->captureNames.append(written.mid(i + 1, close - i - 1).trimmed().toUpper());
        section->captureSlots.push_back(ampersands++);
        section->pattern.append(u'&');
        i = close;
    }
    return true;
}

} // namespace

Sections compileEventLines(const QStringList &lines, const QString &fileName, const MessageSink &sink)
{
    Sections sections;
    Source source(sink);
    source.setConfined(true);
    qsizetype index = 0;
    while (index < lines.size()) {
        const QString trimmed = lines[index].trimmed();
        ++index;
        // Blank lines and lines starting with "{" are never headers. Any other line without a
        // marker is passed over as well.
        if (trimmed.isEmpty() || trimmed.startsWith(u'{'))
            continue;
        const SectionHeader header = readHeader(lines[index - 1]);
        if (header.event < 0) // not a header: the rest of a comment, or stray text between sections
            continue;
        Section section;
        section.event = header.event;
        const bool patternOk = readCaptures(header.pattern, &section);
        if (!patternOk)
            sink(QStringLiteral("Błąd we wzorcu \"") + header.pattern + u'"');
        // Compilation starts at the line after the header. The source's position afterwards tells
        // where the search for the next header resumes.
        source.openLines(lines, index, fileName);
        // The capture names become this program's host variables, so the section's script can use
        // each capture name as a variable numbered after LP, HEADER and REKORD.
        std::shared_ptr<const Program> program = compileOpenText(source, section.captureNames, fileName, false, sink);
        // A section with a bad pattern is still compiled, so its text is passed over and its
        // errors reported, but it keeps no program. A compile error also leaves the program null,
        // and either way the section is still added.
        if (patternOk)
            section.program = std::move(program);
        index = source.position();
        sections.push_back(std::move(section));
    }
    return sections;
}

// A file that cannot be read is reported and gives no sections.
Sections compileEventFile(const QString &fileName, const MessageSink &sink)
{
    bool ok = false;
    const QStringList lines = Source::readFileLines(fileName, &ok);
    if (!ok) {
        sink(QStringLiteral("Brak pliku \"") + fileName + u'"');
        return {};
    }
    return compileEventLines(lines, fileName, sink);
}

} // namespace Act
