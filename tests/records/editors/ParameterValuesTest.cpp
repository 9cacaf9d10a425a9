// The values text of the parameter window, written out by hand.
#include "records/editors/ParameterValues.h"

#include "records/model/my_record.h"

#include <gtest/gtest.h>

using ParameterValues::Entries;

// The values are name and value pairs, each followed by "|". A bar inside a value is written as
// the escape character followed by "1b", so "a\x1b1b" reads back as "a|b". An empty value keeps
// its entry, and write rebuilds the exact text.
TEST(ParameterValues, ReadsAndWritesEntriesWithTheirBars)
{
    const QString text = QStringLiteral("OD|2019|NAZWA|a\x1b" "1b|PUSTA||");
    const Entries entries = ParameterValues::read(text);
    EXPECT_EQ(entries, (Entries{{QStringLiteral("OD"), QStringLiteral("2019")},
                                {QStringLiteral("NAZWA"), QStringLiteral("a|b")},
                                {QStringLiteral("PUSTA"), QString()}}));
    EXPECT_EQ(ParameterValues::write(entries), text);
    // No values: "||", which reads as none, like the empty text of a cancelled run.
    EXPECT_EQ(ParameterValues::write({}), QStringLiteral("||"));
    EXPECT_TRUE(ParameterValues::read(QStringLiteral("||")).empty());
    EXPECT_TRUE(ParameterValues::read(QString()).empty());
}

// of keeps the record's field order. boundBy keeps the entries whose names match one of the form's
// patterns, so "DATA.*" takes both dates and drops UKRYTA.
TEST(ParameterValues, TakesARecordInOrderAndKeepsWhatAFormBinds)
{
    // Fields in the transfer text are "NAME=value" pieces, each ended by "\r".
    const my_record record = my_record::parse_transfer_text(QStringLiteral("DATA.OD=2019\rDATA.DO=2020\rUKRYTA=x\r"));
    const Entries all = ParameterValues::of(record);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], (std::pair{QStringLiteral("DATA.DO"), QStringLiteral("2020")}));
    EXPECT_EQ(ParameterValues::boundBy(all, {QStringLiteral("DATA.*")}),
              (Entries{{QStringLiteral("DATA.OD"), QStringLiteral("2019")}, {QStringLiteral("DATA.DO"), QStringLiteral("2020")}}));
    EXPECT_TRUE(ParameterValues::boundBy(all, {QStringLiteral("INNA")}).empty());
}
