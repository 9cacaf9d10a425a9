/*
 * Checks ToolOptions::parse and ServerAddress::parse. The first argument is the command, bare
 * arguments are positionals, and "--name" is accepted only when it is listed as taking a value or
 * as a flag. Problems come back as error text.
 */
#include "app/tool/ToolOptions.h"

#include <gtest/gtest.h>

TEST(ToolOptions, ReadsCommandPositionalsOptionsAndFlags)
{
    // The second list names the options that take a value, the third the flags.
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
    // An option that takes a value fails when it is the last argument.
    EXPECT_EQ(ToolOptions::parse({QStringLiteral("x"), QStringLiteral("--user")}, {QStringLiteral("user")}, {}).error,
              QStringLiteral("Brak wartości opcji --user"));
}

TEST(ServerAddress, SplitsAtTheLastColon)
{
    ServerAddress address;
    ASSERT_TRUE(ServerAddress::parse(QStringLiteral("katalog.biblioteka.pl:7101"), address));
    EXPECT_EQ(address.host, QStringLiteral("katalog.biblioteka.pl"));
    EXPECT_EQ(address.port, 7101);
    // No colon, an empty host, an empty port, port 0, port 70000 and a port that is not a number
    // are all refused.
    for (const char *bad : {"bezportu", ":7101", "host:", "host:0", "host:70000", "host:abc"})
        EXPECT_FALSE(ServerAddress::parse(QString::fromUtf8(bad), address)) << bad;
}
