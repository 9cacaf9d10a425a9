/*
 * Checks how a count is joined to the Polish noun form it takes. Counts ending in 2–4 take the
 * "few" form unless they end in 12–14, which take "many", as do 0, 5–21 and 25. Negative counts
 * follow their absolute value, and the extreme minimum is pinned separately.
 */
#include "session/messages/PolishPlural.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PolishPlural, RecordsTakeTheFormOfTheirCount)
{
    // 22 and 102 take "rekordy" while 12 and 112 take "rekordów", so the rule looks at the last
    // two digits; -3 matches 3.
    const struct {
        qint64 count;
        const char16_t *text;
    } cases[] = {
        {0, u"0 rekordów"},    {1, u"1 rekord"},      {2, u"2 rekordy"},     {4, u"4 rekordy"},
        {5, u"5 rekordów"},    {11, u"11 rekordów"},  {12, u"12 rekordów"},  {14, u"14 rekordów"},
        {21, u"21 rekordów"},  {22, u"22 rekordy"},   {24, u"24 rekordy"},   {25, u"25 rekordów"},
        {101, u"101 rekordów"}, {102, u"102 rekordy"}, {112, u"112 rekordów"}, {1000, u"1000 rekordów"},
        {-3, u"-3 rekordy"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PolishPlural::records(c.count), QString::fromUtf16(c.text)) << c.count;
}

TEST(PolishPlural, AnyNounInItsThreeForms)
{
    EXPECT_EQ(PolishPlural::count(3, QStringLiteral("egzemplarz"), QStringLiteral("egzemplarze"), QStringLiteral("egzemplarzy")),
              QStringLiteral("3 egzemplarze"));
    EXPECT_EQ(PolishPlural::formOf(13), PolishPlural::Form::Many);
    EXPECT_EQ(PolishPlural::formOf(-1), PolishPlural::Form::One);
    // The minimum qint64 has no positive counterpart that fits, so this case fixes its form as
    // Many.
    EXPECT_EQ(PolishPlural::formOf(std::numeric_limits<qint64>::min()), PolishPlural::Form::Many);
}
