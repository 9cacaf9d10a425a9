#include "records/form/FormDescription.h"
#include "records/form/FormExpression.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Kind = FormExpression::Kind;

// The left operand of a group placed with `expression`, parsed from a description.
struct Parsed {
    std::unique_ptr<my_formular> root;
    std::vector<FormMessage> messages;
    const my_formular &group() const { return *root->children().at(0); }
};

Parsed groupAt(const QString &expression)
{
    ParsedForm form = FormDescription::parseText(QStringLiteral("BEGIN ON ") + expression + QStringLiteral(", 0 BEGIN END END"));
    return {std::move(form.root), std::move(form.messages)};
}

struct ValueCase {
    const char *name;
    const char *expression;
    int outside;  // the value at any time but while a tab's editors are built
    int building; // while they are built for a tab whose height symbol stands for 300
};

void PrintTo(const ValueCase &c, std::ostream *out)
{
    *out << c.name;
}

class Evaluating : public testing::TestWithParam<ValueCase> {};

} // namespace

TEST_P(Evaluating, GivesTheValue)
{
    const Parsed parsed = groupAt(QString::fromLatin1(GetParam().expression));
    EXPECT_TRUE(parsed.messages.empty());
    const FormExpression &e = parsed.group().left();
    EXPECT_EQ(e.evaluate(), GetParam().outside);
    {
        HeightSymbolScope building(300);
        EXPECT_EQ(e.evaluate(), GetParam().building);
    }
    EXPECT_EQ(e.evaluate(), GetParam().outside); // the scope is over
}

INSTANTIATE_TEST_SUITE_P(Cases, Evaluating, testing::Values(
    ValueCase{"number", "17", 17, 17},
    ValueCase{"precedence", "10 + 2 * 3", 16, 16},
    ValueCase{"parentheses", "(10 + 2) * 3", 36, 36},
    ValueCase{"left_to_right", "20 - 4 - 6", 10, 10},
    ValueCase{"quotient_rounds_down", "(20 - 4) / 3", 5, 5},
    ValueCase{"quotient_rounds_up", "17 / 3", 6, 6},
    ValueCase{"half_up_to_even", "7 / 2", 4, 4},
    ValueCase{"half_down_to_even", "5 / 2", 2, 2},
    ValueCase{"negative_half_to_even", "-7 / 2", -4, -4},
    ValueCase{"negative_half_down", "-5 / 2", -2, -2},
    ValueCase{"leading_minus_negates_the_first_term", "-2 * 3 + 10", 4, 4},
    ValueCase{"leading_plus", "+5", 5, 5},
    ValueCase{"height_symbol", "469", 469, 300},
    ValueCase{"height_symbol_in_a_sum", "469 - 20", 449, 280},
    ValueCase{"height_symbol_halved", "469 / 2", 234, 150},
    ValueCase{"written_with_a_zero", "0469", 469, 300},
    // Only the number written 469 is the symbol; a sum that comes to 469 is a number.
    ValueCase{"computed_469_is_a_number", "400 + 69", 469, 469},
    ValueCase{"held_at_the_largest_int", "2147483647 * 2147483647", INT_MAX, INT_MAX},
    ValueCase{"held_at_the_smallest_int", "0 - 2147483647 - 2147483647", INT_MIN, INT_MIN}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(FormExpression, HalvesToEvenOverARange)
{
    struct Row { int a, b, expected; };
    for (const Row r : {Row{1, 2, 0}, Row{3, 2, 2}, Row{5, 2, 2}, Row{9, 2, 4}, Row{11, 2, 6}, Row{15, 10, 2},
                        Row{25, 10, 2}, Row{35, 10, 4}, Row{14, 4, 4}, Row{-3, 2, -2}, Row{3, -2, -2},
                        Row{-3, -2, 2}, Row{10, 4, 2}, Row{-10, 4, -2}, Row{2, 3, 1}, Row{1, 3, 0}}) {
        const FormExpression q = FormExpression::binary(Kind::Quotient, FormExpression::constant(r.a),
                                                        FormExpression::constant(r.b));
        EXPECT_EQ(q.evaluate(), r.expected) << r.a << " / " << r.b;
    }
}

TEST(FormExpression, ConstantsFoldAndTheHeightSymbolStays)
{
    const FormExpression folded = FormExpression::binary(Kind::Sum, FormExpression::literal(2), FormExpression::literal(3));
    EXPECT_EQ(folded.kind(), Kind::Number);
    EXPECT_FALSE(folded.usesHeightSymbol());
    const FormExpression kept = FormExpression::binary(Kind::Sum, FormExpression::literal(469), FormExpression::literal(3));
    EXPECT_EQ(kept.kind(), Kind::Sum);
    EXPECT_TRUE(kept.usesHeightSymbol());
    EXPECT_EQ(kept.evaluate(100), 103);
    EXPECT_EQ(kept.toText(), QStringLiteral("(469 + 3)"));
    EXPECT_EQ(FormExpression::constant(469).evaluate(100), 469);
    EXPECT_EQ(FormExpression().evaluate(), 0);
}

TEST(FormExpression, ScopesNest)
{
    EXPECT_EQ(HeightSymbolScope::current(), 469);
    {
        HeightSymbolScope outer(500);
        {
            HeightSymbolScope inner(200);
            EXPECT_EQ(FormExpression::literal(469).evaluate(), 200);
        }
        EXPECT_EQ(FormExpression::literal(469).evaluate(), 500);
    }
    EXPECT_EQ(HeightSymbolScope::current(), 469);
}

// A division by zero must not bring the client down: the parser reports it as a broken
// expression with its line, and the quotient counts as 0.
TEST(FormExpression, DivisionByZero)
{
    const Parsed parsed = groupAt(QStringLiteral("10 + 5 / 0"));
    ASSERT_EQ(parsed.messages.size(), 1u);
    EXPECT_EQ(parsed.messages[0].message, QStringLiteral("Błędne wyrażenie"));
    EXPECT_EQ(parsed.messages[0].line, 1);
    EXPECT_EQ(parsed.group().left().evaluate(), 10);

    bool byZero = false;
    const FormExpression zero = FormExpression::binary(Kind::Quotient, FormExpression::constant(5), FormExpression::constant(0));
    EXPECT_EQ(zero.evaluate(469, &byZero), 0);
    EXPECT_TRUE(byZero);
    // Negating or joining it keeps the quotient, so that it can still be found.
    byZero = false;
    EXPECT_EQ(FormExpression::negation(zero).evaluate(469, &byZero), 0);
    EXPECT_TRUE(byZero);
}

// A divisor that is zero only while a tab is built (469 - 300 with a height of 300) is not seen
// by the parser; it counts as 0 at that moment.
TEST(FormExpression, DivisionByZeroOnlyWhileBuilding)
{
    const Parsed parsed = groupAt(QStringLiteral("100 / (469 - 300)"));
    EXPECT_TRUE(parsed.messages.empty());
    EXPECT_EQ(parsed.group().left().evaluate(), 1);
    bool byZero = false;
    EXPECT_EQ(parsed.group().left().evaluate(300, &byZero), 0);
    EXPECT_TRUE(byZero);
}

TEST(FormExpression, DivisionOfTheSmallestIntByMinusOne)
{
    const FormExpression q = FormExpression::binary(Kind::Quotient, FormExpression::constant(INT_MIN), FormExpression::constant(-1));
    EXPECT_EQ(q.evaluate(), INT_MAX);
}
