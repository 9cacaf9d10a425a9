#pragma once

#include <QString>

#include <memory>

// A coordinate expression of a form description, kept as a tree and evaluated only when it is
// used: the number 469 is the height symbol, which stands for the tab's height while a record
// tab's editors are being built and for 469 at every other time, so the value of an expression
// depends on the moment it is asked for.
//
// Trees are immutable and shared: copying an expression is cheap and never copies nodes.
class FormExpression
{
public:
    // The number a form author writes to mean "as tall as the tab".
    static constexpr int kHeightSymbol = 469;

    enum class Kind { Number, Negation, Sum, Difference, Product, Quotient };

    // The number 0.
    FormExpression();

    // A number as written in a description: 469 is the height symbol.
    static FormExpression literal(int value);
    // A number that stands for itself even when it is 469 (a default, or a folded sub-expression).
    static FormExpression constant(int value);
    static FormExpression negation(const FormExpression &operand);
    // Sum, difference, product or quotient. Operands that are plain constants are folded at once,
    // except a quotient by zero, which stays so that it can be reported.
    static FormExpression binary(Kind kind, const FormExpression &left, const FormExpression &right);

    Kind kind() const;
    // The longest path from this node to a number, 1 for a number.
    int depth() const;
    bool usesHeightSymbol() const;

    // The value with the height symbol's current value (see HeightSymbolScope).
    int evaluate() const;
    // The value with the height symbol standing for `heightSymbol`. A quotient by zero is 0 and
    // sets *divisionByZero when given. Every node's value is held to the range of int.
    int evaluate(int heightSymbol, bool *divisionByZero = nullptr) const;

    // Written back in the language, fully parenthesised (for messages and the checker).
    QString toText() const;

private:
    struct Node;
    explicit FormExpression(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};

// While one of these lives, the height symbol stands for `value` on this thread: the edit window
// holds one over the building of a record tab's editors, with the tab's client height divided by
// the form scale, minus 2. Scopes nest; the outer value comes back when the inner one ends.
class HeightSymbolScope
{
public:
    explicit HeightSymbolScope(int value);
    ~HeightSymbolScope();
    HeightSymbolScope(const HeightSymbolScope &) = delete;
    HeightSymbolScope &operator=(const HeightSymbolScope &) = delete;

    // The value the height symbol stands for now on this thread.
    static int current();

private:
    int m_previous;
    bool m_hadPrevious;
};
