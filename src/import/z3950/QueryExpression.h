#pragma once

#include <QString>

#include <functional>
#include <memory>

// The expression that combines the search criteria: digits 1–6 name criteria, "*" is and, "/" is
// and-not, both binding tighter than "+" (or); operators of one level are taken left to right;
// parentheses group. Blanks are ignored. An empty expression is "1*2*3*4*5*6".
struct QueryNode {
    enum class Kind { Criterion, And, Or, AndNot };
    Kind kind = Kind::Criterion;
    int criterion = 0; // 1–6, for Kind::Criterion
    std::shared_ptr<const QueryNode> left;
    std::shared_ptr<const QueryNode> right;

    // "1", "(1 and 2)", "(1 or (2 andnot 3))": for tests and messages.
    QString text() const;
};

using QueryTree = std::shared_ptr<const QueryNode>;

namespace QueryExpression {

// The tree, or null with *error set to one of:
//   "Niekompletne wyrażenie wyszukiwawcze"   the expression ends where a criterion is wanted;
//   "Niespodziewany znak \"x\""              a character that is no digit 1–6, operator or parenthesis;
//   "Spodziewany znak \")\""                 a parenthesis left open;
//   "Niespodziewany operator \"+\""          an operator where a criterion is wanted;
//   "Błąd w wyrażeniu \"expr\""              anything after a whole expression ("12", "1)").
QueryTree parse(const QString &expression, QString *error);

// The tree without the criteria that have no term (hasTerm false): an "and" or "or" with one side
// gone becomes its other side; an "and-not" without its right side becomes its left side, and
// without its left side disappears (there is nothing to take the right side from). Null when
// nothing is left.
QueryTree prune(const QueryTree &tree, const std::function<bool(int criterion)> &hasTerm);

} // namespace QueryExpression
