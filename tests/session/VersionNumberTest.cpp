/*
 * Tests VersionNumber::parse and its ordering. A version is made of dot-separated decimal parts
 * compared number by number, with missing parts counting as zero and leading zeros and surrounding
 * blanks ignored; anything else is refused.
 */
#include "session/VersionNumber.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    QString older;
    QString newer;
};

void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << c.older.toStdString() << " < " << c.newer.toStdString();
}

class VersionOrder : public testing::TestWithParam<OrderCase> {};

// Each pair is checked with <, > and ==, so all three operators have to agree.
TEST_P(VersionOrder, ComparesPartsAsNumbers)
{
    const std::optional<VersionNumber> older = VersionNumber::parse(GetParam().older);
    const std::optional<VersionNumber> newer = VersionNumber::parse(GetParam().newer);
    ASSERT_TRUE(older && newer);
    EXPECT_LT(*older, *newer);
    EXPECT_GT(*newer, *older);
    EXPECT_FALSE(*older == *newer);
}

// Parts compare as numbers, so 1.2 is older than 1.10 and 2.0.9 older than 2.1; even parts too
// wide for 64 bits, as in the 1.99999999999999999999 case, compare by value.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionOrder, testing::Values(
    OrderCase{QStringLiteral("9.9"), QStringLiteral("10.0")},
    OrderCase{QStringLiteral("1.2"), QStringLiteral("1.10")},
    OrderCase{QStringLiteral("2.0.9"), QStringLiteral("2.1")},
    OrderCase{QStringLiteral("1.2"), QStringLiteral("1.2.1")},
    OrderCase{QStringLiteral("1.2.0.0"), QStringLiteral("1.2.0.1")},
    OrderCase{QStringLiteral("2023.12.31"), QStringLiteral("2024.1.1")},
    OrderCase{QStringLiteral("1.99999999999999999999"), QStringLiteral("1.100000000000000000000")},
    OrderCase{QStringLiteral("0"), QStringLiteral("0.0.1")}));

struct SameCase {
    QString a;
    QString b;
};

class VersionEquality : public testing::TestWithParam<SameCase> {};

TEST_P(VersionEquality, IgnoresLeadingZerosAndMissingParts)
{
    EXPECT_EQ(*VersionNumber::parse(GetParam().a), *VersionNumber::parse(GetParam().b));
}

// 007.000 equals 7: the leading zeros vanish, and a zero part is the same as no part.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionEquality, testing::Values(
    SameCase{QStringLiteral("1.2"), QStringLiteral("1.2.0")},
    SameCase{QStringLiteral("1.02"), QStringLiteral("1.2")},
    SameCase{QStringLiteral(" 3.4 "), QStringLiteral("3.4")},
    SameCase{QStringLiteral("0"), QStringLiteral("0.0.0")},
    SameCase{QStringLiteral("007.000"), QStringLiteral("7")}));

TEST(VersionNumber, RefusesWhatIsNoVersion)
{
    // Each text here fails: empty or blank, an empty part at the start, middle or end, a letter, a
    // suffix, a comma, a sign, a blank inside, and digits outside ASCII.
    const QString texts[] = {QString(), QStringLiteral("   "), QStringLiteral("1..2"), QStringLiteral(".1"), QStringLiteral("1."),
                             QStringLiteral("v1.2"), QStringLiteral("1.2-beta"), QStringLiteral("1,2"), QStringLiteral("-1"),
                             QStringLiteral("1. 2"), QStringLiteral("١.٢")};
    for (const QString &text : texts)
        EXPECT_FALSE(VersionNumber::parse(text).has_value()) << text.toStdString();
}

} // namespace
