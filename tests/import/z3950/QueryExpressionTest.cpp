/*
 * Checks QueryExpression from outside, in two steps. First, parse turns criterion digits joined by
 * +, * and / into a QueryTree whose text() is fully bracketed, or it returns a null tree and fills
 * the error string. Second, prune takes that tree and drops every leaf whose criterion number the
 * predicate rejects.
 */
#include "import/z3950/QueryExpression.h"

#include <gtest/gtest.h>

namespace {

// The cases show the precedence: * and / share one level, bind tighter than + and group left to
// right, so "1+2/3" keeps 2 andnot 3 together. An empty or blank expression stands for criteria 1
// to 6 joined by and.
TEST(QueryExpression, Trees)
{
    struct Case {
        const char *expression;
        const char *tree;
    } const cases[] = {
        {"1", "1"},
        {"1+2/3", "(1 or (2 andnot 3))"},
        {"(1+2)/3", "((1 or 2) andnot 3)"},
        {"1*2+3*4", "((1 and 2) or (3 and 4))"},
        {"1/2*3", "((1 andnot 2) and 3)"},
        {"1+2+3", "((1 or 2) or 3)"},
        {" ( 1 + 2 ) * ( 3 + 4 ) ", "((1 or 2) and (3 or 4))"},
        {"", "(((((1 and 2) and 3) and 4) and 5) and 6)"},
        {"   ", "(((((1 and 2) and 3) and 4) and 5) and 6)"},
        {"((6))", "6"},
    };
    for (const Case &c : cases) {
        QString error;
        const QueryTree tree = QueryExpression::parse(QString::fromLatin1(c.expression), &error);
        // ASSERT stops the test at the first failing parse and reports the parser's own error text
        // with it.
        ASSERT_TRUE(tree) << c.expression << ": " << error.toStdString();
        EXPECT_EQ(tree->text(), QString::fromLatin1(c.tree)) << c.expression;
    }
}

// Only single digits that name a criterion are accepted: "7" is an unexpected character. Two
// digits in a row ("12"), like a stray ")", give the general message quoting the whole text.
TEST(QueryExpression, Messages)
{
    struct Case {
        const char *expression;
        QString message;
    } const cases[] = {
        {"1+", QStringLiteral("Niekompletne wyrażenie wyszukiwawcze")},
        {"(", QStringLiteral("Niekompletne wyrażenie wyszukiwawcze")},
        {"1*x", QStringLiteral("Niespodziewany znak \"x\"")},
        {"7", QStringLiteral("Niespodziewany znak \"7\"")},
        {"(1+2", QStringLiteral("Spodziewany znak \")\"")},
        {"(1+2 3", QStringLiteral("Spodziewany znak \")\"")},
        {"+1", QStringLiteral("Niespodziewany operator \"+\"")},
        {"1*/2", QStringLiteral("Niespodziewany operator \"/\"")},
        {"12", QStringLiteral("Błąd w wyrażeniu \"12\"")},
        {"1)", QStringLiteral("Błąd w wyrażeniu \"1)\"")},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(QueryExpression::parse(QString::fromLatin1(c.expression), &error)) << c.expression;
        EXPECT_EQ(error, c.message) << c.expression;
    }
}

// Pruning collapses an or/and to whichever side survives. An andnot whose left side is gone
// disappears entirely, as with "1/2" when only 2 has a term.
TEST(QueryExpression, CriteriaWithoutTermsAreLeftOut)
{
    struct Case {
        const char *expression;
        QString withTerms; // the criteria that have a term
        const char *tree;  // "" for nothing left
    } const cases[] = {
        {"", QStringLiteral("12"), "(1 and 2)"},
        {"1+2/3", QStringLiteral("13"), "1"}, // nothing to take 3 from
        {"1+2/3", QStringLiteral("12"), "(1 or 2)"},
        {"1/2", QStringLiteral("2"), ""},
        {"(1+2)*3", QStringLiteral("3"), "3"},
        {"1*2", QStringLiteral(""), ""},
    };
    for (const Case &c : cases) {
        const QueryTree pruned = QueryExpression::prune(QueryExpression::parse(QString::fromLatin1(c.expression), nullptr),
                                                        [&](int n) { return c.withTerms.contains(QString::number(n)); });
        // A fully pruned result is a null tree, compared here as an empty QString against "".
        EXPECT_EQ(pruned ? pruned->text() : QString(), QString::fromLatin1(c.tree)) << c.expression;
    }
}

} // namespace
