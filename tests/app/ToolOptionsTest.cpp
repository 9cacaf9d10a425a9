#include "app/tool/ToolOptions.h"
#include "app/tool/TransferText.h"

#include <gtest/gtest.h>

TEST(ToolOptions, ReadsCommandPositionalsOptionsAndFlags)
{
    const ToolOptions options = ToolOptions::parse(
        {QStringLiteral("browse"), QStringLiteral("host:1"), QStringLiteral("--index"), QStringLiteral("3"), QStringLiteral("--log")},
        {QStringLiteral("index")}, {QStringLiteral("log")});
    EXPECT_TRUE(options.error.isEmpty());
    EXPECT_EQ(options.command, QStringLiteral("browse"));
    EXPECT_EQ(options.positional, QStringList{QStringLiteral("host:1")});
    EXPECT_EQ(options.value(QStringLiteral("index")), QStringLiteral("3"));
    EXPECT_TRUE(options.flag(QStringLiteral("log")));
}

TEST(ToolOptions, RefusesUnknownOptionsAndMissingValues)
{
    EXPECT_EQ(ToolOptions::parse({QStringLiteral("x"), QStringLiteral("--password")}, {}, {}).error,
              QStringLiteral("Nieznana opcja --password"));
    EXPECT_EQ(ToolOptions::parse({QStringLiteral("x"), QStringLiteral("--user")}, {QStringLiteral("user")}, {}).error,
              QStringLiteral("Brak wartości opcji --user"));
}

TEST(ServerAddress, SplitsAtTheLastColon)
{
    ServerAddress address;
    ASSERT_TRUE(ServerAddress::parse(QStringLiteral("katalog.biblioteka.pl:7101"), address));
    EXPECT_EQ(address.host, QStringLiteral("katalog.biblioteka.pl"));
    EXPECT_EQ(address.port, 7101);
    for (const char *bad : {"bezportu", ":7101", "host:", "host:0", "host:70000", "host:abc"})
        EXPECT_FALSE(ServerAddress::parse(QString::fromUtf8(bad), address)) << bad;
}

TEST(TransferText, ListsOnlyChangedVariablesAndKeepsReadOnlyOnes)
{
    TransferText record = TransferText::parse(QStringLiteral("L.1=00755cam\r*001Z.1.1.1.1=fol1\r245Z.1.1.1.1=^aStary\r"));
    EXPECT_EQ(record.lines(), (QStringList{QStringLiteral("L.1=00755cam"), QStringLiteral("*001Z.1.1.1.1=fol1"),
                                           QStringLiteral("245Z.1.1.1.1=^aStary")}));
    EXPECT_FALSE(record.set(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("x")));
    EXPECT_TRUE(record.set(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aNowy")));
    EXPECT_TRUE(record.set(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aUwaga")));
    EXPECT_TRUE(record.set(QStringLiteral("L.1"), QStringLiteral("00755cam")));
    EXPECT_EQ(record.changes(), QStringLiteral("245Z.1.1.1.1=^aNowy\r500Z.1.1.1.1=^aUwaga\r"));
}
