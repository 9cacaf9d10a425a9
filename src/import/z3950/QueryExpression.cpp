/*
 * Parses the expression that combines search criteria into an immutable tree and trims that tree
 * to the criteria that have terms. The parser works by recursive descent: sum reads "+" chains of
 * products, product reads "*" and "/" chains of factors, and factor reads one digit or a
 * parenthesised sum. Every level returns null on failure and leaves its message in m_error, which
 * whole hands out. prune rebuilds only the nodes whose children changed and shares the rest with
 * the input tree.
 */
#include "import/z3950/QueryExpression.h"

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    // A sum that stops before the end is still an error: for "12", sum returns "1", peek then sees
    // '2', and the tree is dropped for the general message.
    QueryTree whole(QString *error)
    {
        QueryTree tree = sum();
        if (tree && peek() != QChar()) {
            tree = nullptr;
            m_error = QStringLiteral("Błąd w wyrażeniu ") + quoted(m_text);
        }
        if (!tree && error)
            *error = m_error;
        return tree;
    }

private:
    // Moves m_at past blanks as a side effect, so callers consume the character it returns with a
    // plain ++m_at; a null QChar marks the end.
    QChar peek()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
        return m_at < m_text.size() ? m_text.at(m_at) : QChar();
    }

    static QueryTree join(QueryNode::Kind kind, QueryTree left, QueryTree right)
    {
        auto node = std::make_shared<QueryNode>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    QueryTree sum()
    {
        QueryTree left = product();
        // The loop keeps operators left-associative: "1+2+3" becomes ((1 or 2) or 3).
        while (left && peek() == u'+') {
            ++m_at;
            QueryTree right = product();
            if (!right)
                return nullptr;
            left = join(QueryNode::Kind::Or, left, right);
        }
        return left;
    }

    QueryTree product()
    {
        QueryTree left = factor();
        // The operator is read again with peek on each pass, so "1*2/3" gives ((1 and 2) andnot
        // 3).
        for (QChar op = peek(); left && (op == u'*' || op == u'/'); op = peek()) {
            ++m_at;
            QueryTree right = factor();
            if (!right)
                return nullptr;
            left = join(op == u'*' ? QueryNode::Kind::And : QueryNode::Kind::AndNot, left, right);
        }
        return left;
    }

    QueryTree factor()
    {
        const QChar c = peek();
        if (c.isNull()) {
            m_error = QStringLiteral("Niekompletne wyrażenie wyszukiwawcze");
            return nullptr;
        }
        if (c == u'+' || c == u'*' || c == u'/') {
            m_error = QStringLiteral("Niespodziewany operator ") + quoted(c);
            return nullptr;
        }
        if (c == u'(') {
            ++m_at;
            QueryTree inner = sum();
            if (!inner)
                return nullptr;
            if (peek() != u')') {
                m_error = QStringLiteral("Spodziewany znak ") + quoted(QStringLiteral(")"));
                return nullptr;
            }
            ++m_at;
            return inner;
        }
        // Only one character is read, so "7" or "12" cannot form a criterion; '7' falls through to
        // the unexpected-character message.
        if (c >= u'1' && c <= u'6') {
            ++m_at;
            auto node = std::make_shared<QueryNode>();
            node->criterion = c.unicode() - u'0';
            return node;
        }
        m_error = QStringLiteral("Niespodziewany znak ") + quoted(c);
        return nullptr;
    }

    QString m_text;
    qsizetype m_at = 0;
    QString m_error;
};

} // namespace

// Every binary node is wrapped in its own parentheses, so the text shows the grouping the parser
// chose.
QString QueryNode::text() const
{
    switch (kind) {
    case Kind::Criterion:
        return QString::number(criterion);
    case Kind::And:
        return u'(' + left->text() + QStringLiteral(" and ") + right->text() + u')';
    case Kind::Or:
        return u'(' + left->text() + QStringLiteral(" or ") + right->text() + u')';
    case Kind::AndNot:
        return u'(' + left->text() + QStringLiteral(" andnot ") + right->text() + u')';
    }
    return {};
}

namespace QueryExpression {

QueryTree parse(const QString &expression, QString *error)
{
    // An expression of only blanks becomes the default. Any other expression is passed on
    // untrimmed, because peek skips blanks anyway.
    const QString text = expression.trimmed().isEmpty() ? QStringLiteral("1*2*3*4*5*6") : expression;
    return Parser(text).whole(error);
}

QueryTree prune(const QueryTree &tree, const std::function<bool(int criterion)> &hasTerm)
{
    if (!tree)
        return nullptr;
    if (tree->kind == QueryNode::Kind::Criterion)
        return hasTerm(tree->criterion) ? tree : nullptr;
    QueryTree left = prune(tree->left, hasTerm);
    QueryTree right = prune(tree->right, hasTerm);
    if (left && right) {
        // When no child changed, the same node is returned, so unaffected subtrees are shared
        // rather than copied.
        if (left == tree->left && right == tree->right)
            return tree;
        auto node = std::make_shared<QueryNode>(*tree);
        node->left = left;
        node->right = right;
        return node;
    }
    // If the left side is gone, the and-not vanishes even when its right side is left. For "1/2",
    // no term for 2 gives "1", and no term for 1 gives null.
    if (tree->kind == QueryNode::Kind::AndNot)
        return left;
    // For and and or, the surviving side takes the node's place; null when both are gone.
    return left ? left : right;
}

} // namespace QueryExpression
