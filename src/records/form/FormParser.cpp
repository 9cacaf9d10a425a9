/*
 * Builds a tree of form items from a description's lines by recursive descent, reporting each
 * problem as a FormMessage and carrying on. parseLines hands a root group to Parser, which pulls
 * tokens from the Lexer into m_token one at a time. block reads BEGIN, a run of element keywords
 * and END. element dispatches each keyword to a method that reads its strings, keywords and
 * expression operands, adds the item to the parent, and for containers parses the nested block
 * into the new child. Expressions become FormExpression trees through sum, term and factor, and
 * both expressions and blocks have depth limits.
 */
#include "records/form/FormParser.h"

#include "records/form/FormLexer.h"

#include <array>
#include <optional>

using FormLanguage::Keyword;
using FormLanguage::Token;
using Type = FormLanguage::Token::Type;
using Kind = FormExpression::Kind;

QStringList FormMessage::texts() const
{
    // Messages from plainMessage have showsSource false and give one text; the others give the
    // error with its token, then the source line.
    if (!showsSource)
        return {message};
    return {message + QStringLiteral(" [jest: ") + token + u']', QStringLiteral("Linia: \"") + lineText + u'"'};
}

namespace {

// The operands of a position, in order: left, top, width, height. A missing or broken operand
// keeps its default.
struct Operands {
    // Values used for operands not written or broken: left 0, top 0, width 200, height 100.
    std::array<FormExpression, 4> values{FormExpression::constant(0), FormExpression::constant(0),
                                         FormExpression::constant(200), FormExpression::constant(100)};
    const FormExpression &left() const { return values[0]; }
    const FormExpression &top() const { return values[1]; }
    const FormExpression &width() const { return values[2]; }
    const FormExpression &height() const { return values[3]; }
};

// Recursive descent over the tokens, one token of look-ahead. Every error is recorded with the
// token and line the parser stands at; nothing is consumed at an error, so the parser goes on
// from the token that did not fit.
class Parser
{
public:
    Parser(const QStringList &lines, std::vector<FormMessage> &messages) : m_lexer(lines), m_messages(messages)
    {
        // Reads the first token so that m_token holds the look-ahead before any parse method runs.
        advance();
    }

    void description(my_formular *root)
    {
        block(root);
        // Anything after the top block's END, such as a second block, is reported once and left
        // unparsed.
        if (m_token.type != Type::EndOfFile)
            error(QStringLiteral("Pominięty fragment opisu"));
    }

private:
    void advance() { m_token = m_lexer.next(); }
    bool at(Keyword keyword) const { return m_token.is(keyword); }
    bool at(Type type) const { return m_token.type == type; }

    // Consumes the keyword when it stands here.
    bool accept(Keyword keyword)
    {
        if (!at(keyword))
            return false;
        advance();
        return true;
    }

    void error(const QString &message)
    {
        FormMessage m;
        // Line and token come from the look-ahead, so the message points at what was found rather
        // than at what was expected.
        m.line = m_token.line;
        m.message = message;
        m.token = m_token.text;
        m.lineText = m_lexer.lineText(m_token.line);
        m_messages.push_back(std::move(m));
    }

    void plainMessage(const QString &message, int line)
    {
        FormMessage m;
        m.line = line;
        m.message = message;
        m.lineText = m_lexer.lineText(line);
        m.showsSource = false;
        m_messages.push_back(std::move(m));
    }

    // A string operand: one string token, or several joined by "+". Nothing is consumed when no
    // string stands here.
    std::optional<QString> string()
    {
        if (!at(Type::String))
            return std::nullopt;
        QString value = m_token.value;
        advance();
        while (at(Type::Plus)) {
            advance();
            // The plus is already consumed here; the error is reported and the pieces joined so
            // far are returned.
            if (!at(Type::String)) {
                error(QStringLiteral("Spodziewany łańcuch"));
                break;
            }
            value += m_token.value;
            advance();
        }
        return value;
    }

    // A required string operand; reports `message` when it is missing.
    std::optional<QString> requiredString(const char *message)
    {
        std::optional<QString> value = string();
        if (!value)
            error(QString::fromUtf8(message));
        return value;
    }

    bool requiredKeyword(Keyword keyword, const char *message)
    {
        if (accept(keyword))
            return true;
        error(QString::fromUtf8(message));
        return false;
    }

    // ---- expressions

    // One expression; nothing when it is broken. Only the first error of an expression is
    // reported. A division by zero is reported too, but the expression stays: its quotient
    // counts as 0 whenever it is evaluated.
    std::optional<FormExpression> expression()
    {
        // Reset for each expression: m_broken so each expression reports at most one error, and
        // m_nesting so parenthesis depth starts from zero.
        m_broken = false;
        m_nesting = 0;
        FormExpression value = sum();
        if (m_broken)
            return std::nullopt;
        bool byZero = false;
        // Evaluated only to learn whether any quotient divides by zero; the result is discarded
        // and the tree is returned unchanged.
        value.evaluate(FormExpression::kHeightSymbol, &byZero);
        if (byZero)
            error(QStringLiteral("Błędne wyrażenie"));
        return value;
    }

    FormExpression operand(int defaultValue)
    {
        // A broken expression yields the caller's default; a rows operand that fails becomes 1.
        return expression().value_or(FormExpression::constant(defaultValue));
    }

    void expressionError(const char *message)
    {
        if (!m_broken)
            error(QString::fromUtf8(message));
        m_broken = true;
    }

    // Joins two operands unless the expression is already broken, and breaks it when the tree
    // grows too deep.
    FormExpression join(Kind kind, const FormExpression &left, const FormExpression &right)
    {
        // Once the expression is broken, the left side comes back untouched and no further nodes
        // are built.
        if (m_broken)
            return left;
        FormExpression joined = FormExpression::binary(kind, left, right);
        // Checked on the joined tree, so depth is limited here as well as by the parenthesis count
        // in factor.
        if (joined.depth() > FormParser::kDeepestExpression) {
            expressionError("Błędne wyrażenie");
            return left;
        }
        return joined;
    }

    FormExpression sum()
    {
        bool negate = false;
        // A leading sign covers the first term only: -2*3 is the negation of 2*3, -2+3 is the
        // negation of 2 plus 3. A sign elsewhere is not taken, so 2*-3 breaks in factor.
        if (at(Type::Plus) || at(Type::Minus)) {
            negate = at(Type::Minus);
            advance();
        }
        FormExpression value = term();
        if (negate && !m_broken)
            value = FormExpression::negation(value);
        while (at(Type::Plus) || at(Type::Minus)) {
            const Kind kind = at(Type::Plus) ? Kind::Sum : Kind::Difference;
            advance();
            const FormExpression right = term();
            value = join(kind, value, right);
        }
        return value;
    }

    FormExpression term()
    {
        FormExpression value = factor();
        while (at(Type::Star) || at(Type::Slash)) {
            const Kind kind = at(Type::Star) ? Kind::Product : Kind::Quotient;
            advance();
            const FormExpression right = factor();
            value = join(kind, value, right);
        }
        return value;
    }

    FormExpression factor()
    {
        if (at(Type::Number)) {
            const int value = m_token.number;
            advance();
            return FormExpression::literal(value);
        }
        // At the nesting limit a parenthesis is not entered and falls through to the error below,
        // which bounds the recursion between sum and factor.
        if (at(Type::LeftParenthesis) && m_nesting < FormParser::kDeepestExpression) {
            advance();
            ++m_nesting;
            FormExpression value = sum();
            --m_nesting;
            if (at(Type::RightParenthesis))
                advance();
            else
                expressionError("Brak nawiasu zamykającego");
            return value;
        }
        // Nothing is consumed, so the token that did not fit stays for the caller; the constant
        // only fills the tree, which expression() drops because m_broken is set.
        expressionError("Błędne wyrażenie");
        return FormExpression::constant(0);
    }

    // ---- positions

    // ON and up to `count` operands separated by commas. Left and top are always written: a
    // missing ON, or a missing comma between them, is reported. Width and height may be left
    // out. Operands not given, and broken ones, keep their defaults; the element is still built.
    Operands position(int count)
    {
        if (!accept(Keyword::On)) {
            error(QStringLiteral("Spodziewany ON"));
            return {};
        }
        return operandsAfterOn(count);
    }

    Operands operandsAfterOn(int count)
    {
        Operands operands;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                if (!at(Type::Comma)) {
                    // Only a missing comma after left is reported; stopping later keeps the
                    // remaining defaults, e.g. ON 10, 20, 30 with count 4 leaves height 100.
                    if (i == 1)
                        error(QStringLiteral("Spodziewany przecinek"));
                    break;
                }
                advance();
            }
            // A broken operand keeps its default, and the loop still goes on to the next comma.
            if (std::optional<FormExpression> value = expression())
                operands.values[std::size_t(i)] = *value;
        }
        return operands;
    }

    // ---- blocks and elements

    void block(my_formular *parent)
    {
        if (!at(Keyword::Begin)) {
            error(QStringLiteral("Spodziewany BEGIN"));
            return;
        }
        // BEGIN is not consumed at the limit. The caller's block loop stops at it, since BEGIN
        // lies outside the element keywords, and then reports a missing END.
        if (m_blockDepth >= FormParser::kDeepestBlock) {
            error(QStringLiteral("Pominięty fragment opisu"));
            return;
        }
        advance();
        ++m_blockDepth;
        // Relies on the Keyword order: each keyword from On to Dictionary starts an element,
        // Multiline included, and any other token ends the block.
        while (m_token.type == Type::Keyword && m_token.keyword >= Keyword::On && m_token.keyword <= Keyword::Dictionary)
            element(parent);
        --m_blockDepth;
        if (!accept(Keyword::End))
            error(QStringLiteral("Spodziewany END"));
    }

    void element(my_formular *parent)
    {
        const Keyword keyword = m_token.keyword;
        // Multiline lies in the element range but is accepted only after a MEMO field name; here
        // it is reported and consumed so the block loop moves on.
        if (keyword == Keyword::Multiline) {
            error(QStringLiteral("Błędny element opisu ") + m_token.text);
            advance();
            return;
        }
        // The keyword is consumed before dispatch, so each method starts at its first operand.
        advance();
        switch (keyword) {
        case Keyword::On: return group(parent);
        case Keyword::List: return list(parent);
        case Keyword::Tabs: return tabs(parent);
        case Keyword::Form: return subform(parent);
        case Keyword::Dynamic: return dynamic(parent);
        case Keyword::Label: return label(parent, false);
        case Keyword::No: return label(parent, true);
        case Keyword::Text: return textOrPanel(parent, false);
        case Keyword::Panel: return textOrPanel(parent, true);
        case Keyword::Field: return field(parent);
        case Keyword::Memo: return memo(parent);
        case Keyword::Markers: return markers(parent);
        case Keyword::Number: return number(parent);
        case Keyword::Spin: return spin(parent);
        case Keyword::Date: return date(parent);
        case Keyword::Combo: return combo(parent);
        case Keyword::Table: return table(parent);
        case Keyword::Check: return check(parent);
        case Keyword::Button: return button(parent);
        case Keyword::Speed: return speed(parent);
        case Keyword::Menu: return menu(parent);
        case Keyword::Dictionary: return dictionary(parent);
        default: return;
        }
    }

    static constexpr const char *kFieldName = "Spodziewany identyfikator pola";
    static constexpr const char *kMask = "Spodziewane słowo MASK";
    static constexpr const char *kCaption = "Spodziewany napis";

    void group(my_formular *parent)
    {
        // ON was already consumed as the element keyword, so the operands follow directly; a group
        // takes left and top only.
        const Operands p = operandsAfterOn(2);
        block(parent->add<my_formular>(p.left(), p.top()));
    }

    void list(my_formular *parent)
    {
        const auto placeholder = requiredString("Spodziewana zmienna listy");
        // When the string or OF is missing, nothing is built and the following tokens are left to
        // the enclosing block loop.
        if (!placeholder || !requiredKeyword(Keyword::Of, "Spodziewane OF"))
            return;
        const FormExpression rows = operand(1);
        const Operands p = position(4);
        block(parent->add<my_list>(*placeholder, rows, p.left(), p.top(), p.width(), p.height()));
    }

    void tabs(my_formular *parent)
    {
        const Operands p = position(4);
        auto *tabs = parent->add<my_tabs>(p.left(), p.top(), p.width(), p.height());
        // Each caption string opens one page whose block follows it; the first token that is not a
        // string ends the pages, which must be closed by END.
        while (const auto caption = string())
            block(tabs->addPage(*caption));
        if (!accept(Keyword::End))
            error(QStringLiteral("Spodziewany END"));
    }

    void subform(my_formular *parent)
    {
        const auto variable = requiredString("Spodziewana nazwa pola");
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto caption = requiredString("Spodziewana nazwa podformularza");
        if (!caption)
            return;
        QString glyph;
        // SPEED with a bitmap name is optional, and a missing name after SPEED drops the whole
        // element.
        if (accept(Keyword::Speed)) {
            const auto bitmap = requiredString("Spodziewana nazwa bitmapy");
            if (!bitmap)
                return;
            glyph = *bitmap;
        }
        // The third and fourth operands are the right and bottom edges here.
        const Operands p = position(4);
        block(parent->add<my_form>(*variable, *caption, glyph, p.left(), p.top(), p.values[2], p.values[3]));
    }

    void dynamic(my_formular *parent)
    {
        const auto variable = requiredString("Spodziewana nazwa pola");
        if (!variable || !requiredKeyword(Keyword::Of, "Spodziewane słowo OF"))
            return;
        const auto control = requiredString("Spodziewana zmienna sterująca");
        if (!control)
            return;
        const Operands p = position(4);
        auto *dynamic = parent->add<my_dynamic>(*variable, *control, p.left(), p.top(), p.width(), p.height());
        // Each case value string is followed by the block for that case, as with the pages of
        // tabs.
        while (const auto caseValue = string())
            block(dynamic->addCase(*caseValue));
        if (!accept(Keyword::End))
            error(QStringLiteral("Do DYNAMIC brakuje END"));
    }

    void label(my_formular *parent, bool numbered)
    {
        const auto text = requiredString("Spodziewany łancuch");
        if (!text)
            return;
        const Operands p = position(2);
        // NO builds my_lp instead of my_label from the same text and position.
        if (numbered)
            parent->add<my_lp>(*text, p.left(), p.top());
        else
            parent->add<my_label>(*text, p.left(), p.top());
    }

    void textOrPanel(my_formular *parent, bool panel)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable)
            return;
        const Operands p = position(4);
        if (panel)
            parent->add<my_panel>(*variable, p.left(), p.top(), p.width(), p.height());
        else
            parent->add<my_text>(*variable, p.left(), p.top(), p.width(), p.height());
    }

    // The number after LIMIT; nothing (and the message) when it is missing.
    std::optional<int> limit()
    {
        // Only a single number token is taken after LIMIT, not an expression; the callers drop the
        // whole element when it is missing.
        if (!at(Type::Number)) {
            error(QStringLiteral("Brak wartości dla LIMIT"));
            return std::nullopt;
        }
        const int value = m_token.number;
        advance();
        return value;
    }

    void field(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable)
            return;
        // MASK and the LIMIT/PASSWORD options are alternatives: after a mask the element is built
        // at once, and neither option is read.
        if (accept(Keyword::Mask)) {
            const auto mask = requiredString("Spodziewana maska edycji");
            if (!mask)
                return;
            const Operands p = position(3);
            parent->add<my_mask>(*variable, *mask, p.left(), p.top(), p.width());
            return;
        }
        int maxLength = 0;
        if (accept(Keyword::Limit)) {
            const auto value = limit();
            if (!value)
                return;
            maxLength = *value;
        }
        // PASSWORD is looked for only after any LIMIT, so LIMIT must come first.
        const bool password = accept(Keyword::Password);
        const Operands p = position(3);
        parent->add<my_lineedit>(*variable, maxLength, password, p.left(), p.top(), p.width());
    }

    void memo(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable)
            return;
        // The order is fixed: MULTILINE, then LIMIT, then ON.
        const bool multiLine = accept(Keyword::Multiline);
        int maxLength = 0;
        if (accept(Keyword::Limit)) {
            const auto value = limit();
            if (!value)
                return;
            maxLength = *value;
        }
        const Operands p = position(4);
        parent->add<my_memo>(*variable, multiLine, maxLength, p.left(), p.top(), p.width(), p.height());
    }

    void markers(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto definition = requiredString("Spodziewana specyfikacja znaczników");
        if (!definition)
            return;
        const Operands p = position(4);
        parent->add<my_markedit>(*variable, *definition, p.left(), p.top(), p.width(), p.height());
    }

    void number(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        // SIGNED is optional; then come the character count (default 10) and optionally a comma
        // and decimals (default 0), so MASK 8, 2 gives 8 and 2.
        const bool signPlace = accept(Keyword::Signed);
        const FormExpression characters = operand(10);
        FormExpression decimals = FormExpression::constant(0);
        if (at(Type::Comma)) {
            advance();
            decimals = operand(0);
        }
        const Operands p = position(3);
        parent->add<my_number>(*variable, characters, decimals, signPlace, p.left(), p.top(), p.width());
    }

    void spin(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const FormExpression digits = operand(10);
        FormExpression minimum = FormExpression::constant(1);
        FormExpression maximum = FormExpression::constant(10000);
        // LIMIT max sets only the maximum and LIMIT min, max sets both: LIMIT 50 gives 1 to 50,
        // LIMIT 5, 50 gives 5 to 50. A broken operand keeps its default.
        if (accept(Keyword::Limit)) {
            const std::optional<FormExpression> first = expression();
            if (at(Type::Comma)) {
                advance();
                if (first)
                    minimum = *first;
                maximum = operand(10000);
            } else if (first) {
                maximum = *first;
            }
        }
        const Operands p = position(3);
        parent->add<my_spin>(*variable, digits, minimum, maximum, p.left(), p.top(), p.width());
    }

    void date(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable)
            return;
        const Operands p = position(3);
        parent->add<my_date>(*variable, p.left(), p.top(), p.width());
    }

    void combo(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        // A message about the value list belongs to the line the list stands on.
        const int line = m_token.line;
        const auto values = requiredString("Spodziewana lista dozwolonych wartości");
        if (!values)
            return;
        const Operands p = position(3);
        // A problem in the value list is reported without token and source text, and the combo is
        // still added with whatever parseValueList returned.
        const my_combo::ValueList list = my_combo::parseValueList(*variable, *values);
        if (!list.problem.isEmpty())
            plainMessage(list.problem, line);
        parent->add<my_combo>(*variable, list.stored, list.shown, p.left(), p.top(), p.width());
    }

    void table(my_formular *parent)
    {
        const auto placeholder = requiredString("Spodziewana zmienna wierszy");
        if (!placeholder || !requiredKeyword(Keyword::Of, "Spodziewane OF"))
            return;
        // Rows default to 1 when the operand is broken, as in list.
        const FormExpression rows = operand(1);
        if (!requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto columns = requiredString("Spodziewana specyfikacja kolumn tabeli");
        if (!columns)
            return;
        const Operands p = position(4);
        parent->add<my_table>(*placeholder, rows, *columns, p.left(), p.top(), p.width(), p.height());
    }

    void check(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto caption = requiredString(kCaption);
        if (!caption)
            return;
        const Operands p = position(3);
        parent->add<my_check>(*variable, *caption, p.left(), p.top(), p.width());
    }

    void button(my_formular *parent)
    {
        const auto name = requiredString(kFieldName);
        if (!name || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto caption = requiredString(kCaption);
        if (!caption)
            return;
        // DEFAULT is optional and stands between the caption and ON.
        const bool isDefault = accept(Keyword::Default);
        const Operands p = position(4);
        parent->add<my_button>(*name, *caption, isDefault, p.left(), p.top(), p.width(), p.height());
    }

    void speed(my_formular *parent)
    {
        const auto name = requiredString(kFieldName);
        if (!name || !requiredKeyword(Keyword::Mask, kMask))
            return;
        const auto glyph = requiredString(kCaption);
        if (!glyph)
            return;
        const Operands p = position(4);
        parent->add<my_speed>(*name, *glyph, p.left(), p.top(), p.width(), p.height());
    }

    void menu(my_formular *parent)
    {
        const auto definition = requiredString(kFieldName);
        if (!definition)
            return;
        // Two forms: LABEL with a caption, at left and top with width 0 and height 20 fixed, or
        // MASK with a graphics file name and a full position; the boolean given to my_menu tells
        // them apart.
        if (accept(Keyword::Label)) {
            const auto caption = requiredString(kCaption);
            if (!caption)
                return;
            const Operands p = position(2);
            parent->add<my_menu>(*definition, *caption, false, p.left(), p.top(), FormExpression::constant(0),
                                 FormExpression::constant(20));
            return;
        }
        if (!requiredKeyword(Keyword::Mask, "Spodziewane słowo MASK lub LABEL"))
            return;
        const auto file = requiredString("Spodziewana nazwa pliku graficznego");
        if (!file)
            return;
        const Operands p = position(4);
        parent->add<my_menu>(*definition, *file, true, p.left(), p.top(), p.width(), p.height());
    }

    void dictionary(my_formular *parent)
    {
        const auto variable = requiredString(kFieldName);
        if (!variable)
            return;
        const Operands p = position(3);
        parent->add<my_KHW>(*variable, p.left(), p.top(), p.width());
    }

    FormLanguage::Lexer m_lexer;
    std::vector<FormMessage> &m_messages;
    Token m_token;
    // Set by the first error of the current expression; join and expressionError test it.
    bool m_broken = false;
    // Open parentheses in the current expression, compared with kDeepestExpression in factor.
    int m_nesting = 0;
    // BEGIN blocks currently open, compared with kDeepestBlock before a block is entered.
    int m_blockDepth = 0;
};

} // namespace

ParsedForm FormParser::parseLines(const QStringList &lines, std::unique_ptr<my_formular> root)
{
    ParsedForm result;
    // A caller may supply its own root; otherwise a plain group is created.
    result.root = root ? std::move(root) : std::make_unique<my_formular>();
    // The parser writes straight into result.messages through a reference, so that vector must
    // outlive it, as it does here.
    Parser parser(lines, result.messages);
    parser.description(result.root.get());
    return result;
}
