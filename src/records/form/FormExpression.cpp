/*
 * Builds form coordinate expressions as shared immutable trees and evaluates them on demand.
 * literal, constant, negation and binary create the nodes. negation and binary fold operands at
 * once into a constant when the height symbol is not involved and no division by zero occurs.
 * evaluate walks the tree recursively and clamps each node's value to the int range. The value
 * used for the height symbol comes from a thread_local that HeightSymbolScope sets and restores,
 * so evaluate() without an argument depends on which scopes are open on the calling thread.
 */
#include "records/form/FormExpression.h"

#include <algorithm>
#include <climits>
#include <optional>

struct FormExpression::Node {
    Kind kind = Kind::Number;
    int value = 0;              // Number
    bool heightSymbol = false;  // Number: written as 469
    // True when the subtree contains the height symbol, and also for every negation kept as a
    // node. binary never tries to fold such a subtree.
    bool usesHeightSymbol = false;
    // A number has depth 1, and each operator node is one more than its deepest operand.
    int depth = 1;
    std::shared_ptr<const Node> left;  // also the operand of a negation
    std::shared_ptr<const Node> right;
};

namespace {

// An empty value means no scope is open on this thread, and the height symbol then stands for 469.
thread_local std::optional<int> tabHeightSymbol;

int clamped(qint64 value)
{
    // Saturates instead of wrapping. For example, 2147483647 + 1 computed in 64 bits becomes
    // 2147483647.
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// The quotient rounded to the nearest integer, halves to the even one; computed on integers so
// that no large value loses precision on the way through a double.
qint64 roundedQuotient(qint64 dividend, qint64 divisor)
{
    // The divisor must be nonzero, which evaluate checks before calling. Division truncates toward
    // zero, and the remainder then decides the rounding.
    qint64 quotient = dividend / divisor;
    const qint64 remainder = dividend % divisor;
    if (remainder == 0)
        return quotient;
    const qint64 twiceRemainder = 2 * (remainder < 0 ? -remainder : remainder);
    const qint64 absDivisor = divisor < 0 ? -divisor : divisor;
    const qint64 away = (dividend < 0) != (divisor < 0) ? -1 : 1;
    // Examples: 7/2 gives quotient 3 and remainder 1, a tie with an odd quotient, so the result is
    // 4. 5/2 ties at 2, which is even, so it stays 2. -7/2 gives -3 and becomes -4. 8/3 has twice
    // the remainder 4 > 3, so it becomes 3.
    if (twiceRemainder > absDivisor || (twiceRemainder == absDivisor && quotient % 2 != 0))
        quotient += away;
    return quotient;
}

} // namespace

FormExpression::FormExpression() : m_node(std::make_shared<Node>()) {}

FormExpression::FormExpression(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

FormExpression FormExpression::literal(int value)
{
    auto node = std::make_shared<Node>();
    node->value = value;
    // Only a written 469 becomes the height symbol. A folded result of 469 goes through constant
    // and keeps its value.
    node->heightSymbol = value == kHeightSymbol;
    node->usesHeightSymbol = node->heightSymbol;
    return FormExpression(std::move(node));
}

FormExpression FormExpression::constant(int value)
{
    auto node = std::make_shared<Node>();
    node->value = value;
    return FormExpression(std::move(node));
}

FormExpression FormExpression::negation(const FormExpression &operand)
{
    // Negation is folded only when the operand has no height symbol and evaluates without a
    // division by zero.
    if (!operand.m_node->usesHeightSymbol) {
        bool byZero = false;
        const int value = operand.evaluate(kHeightSymbol, &byZero);
        if (!byZero)
            return constant(clamped(-qint64(value)));
    }
    auto node = std::make_shared<Node>();
    node->kind = Kind::Negation;
    // An unfolded negation is marked as using the height symbol in either case, so an enclosing
    // binary keeps it as a tree.
    node->usesHeightSymbol = true;
    node->depth = operand.m_node->depth + 1;
    node->left = operand.m_node;
    return FormExpression(std::move(node));
}

FormExpression FormExpression::binary(Kind kind, const FormExpression &left, const FormExpression &right)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->usesHeightSymbol = left.m_node->usesHeightSymbol || right.m_node->usesHeightSymbol;
    node->depth = std::max(left.m_node->depth, right.m_node->depth) + 1;
    node->left = left.m_node;
    node->right = right.m_node;
    FormExpression expression(std::move(node));
    if (expression.m_node->usesHeightSymbol)
        return expression;
    bool byZero = false;
    const int value = expression.evaluate(kHeightSymbol, &byZero);
    // A folded result is a constant, so 400 + 69 gives a plain 469 that ignores any
    // HeightSymbolScope. A quotient by zero is kept unfolded.
    return byZero ? expression : constant(value);
}

FormExpression::Kind FormExpression::kind() const
{
    return m_node->kind;
}

int FormExpression::depth() const
{
    return m_node->depth;
}

bool FormExpression::usesHeightSymbol() const
{
    return m_node->usesHeightSymbol;
}

int FormExpression::evaluate() const
{
    return evaluate(HeightSymbolScope::current());
}

int FormExpression::evaluate(int heightSymbol, bool *divisionByZero) const
{
    const Node &n = *m_node;
    if (n.kind == Kind::Number)
        return n.heightSymbol ? heightSymbol : n.value;
    // The same flag pointer is passed down, so a division by zero anywhere in the tree sets it.
    const qint64 a = FormExpression(n.left).evaluate(heightSymbol, divisionByZero);
    if (n.kind == Kind::Negation)
        return clamped(-a);
    const qint64 b = FormExpression(n.right).evaluate(heightSymbol, divisionByZero);
    switch (n.kind) {
    case Kind::Sum:
        return clamped(a + b);
    case Kind::Difference:
        return clamped(a - b);
    case Kind::Product:
        // Both operands are already within int, so their product fits in 64 bits before clamping.
        return clamped(a * b);
    case Kind::Quotient:
        if (b == 0) {
            // A form must still open when an author divides by zero: the quotient counts as 0.
            if (divisionByZero)
                *divisionByZero = true;
            return 0;
        }
        return clamped(roundedQuotient(a, b));
    case Kind::Number:
    case Kind::Negation:
        break;
    }
    return 0;
}

QString FormExpression::toText() const
{
    const Node &n = *m_node;
    switch (n.kind) {
    case Kind::Number:
        return QString::number(n.value);
    case Kind::Negation:
        return QStringLiteral("-") + FormExpression(n.left).toText();
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Product:
    case Kind::Quotient:
        break;
    }
    // Indexed by int(kind). The first two entries belong to Number and Negation, which return
    // earlier.
    static const char operators[] = {' ', ' ', '+', '-', '*', '/'};
    return QStringLiteral("(%1 %2 %3)")
        .arg(FormExpression(n.left).toText(), QChar::fromLatin1(operators[int(n.kind)]), FormExpression(n.right).toText());
}

HeightSymbolScope::HeightSymbolScope(int value)
    : m_previous(tabHeightSymbol.value_or(0)), m_hadPrevious(tabHeightSymbol.has_value())
{
    tabHeightSymbol = value;
}

HeightSymbolScope::~HeightSymbolScope()
{
    if (m_hadPrevious)
        tabHeightSymbol = m_previous;
    else
        tabHeightSymbol.reset();
}

int HeightSymbolScope::current()
{
    return tabHeightSymbol.value_or(FormExpression::kHeightSymbol);
}
