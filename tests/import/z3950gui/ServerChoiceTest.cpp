// What the Z39.50 window searches: one server, a group, servers ticked; remembered and found again.
#include "import/z3950view/ServerChoice.h"

#include <gtest/gtest.h>

namespace {

// The name is "Serwer " plus the id, which is what the captions below expect.
Z3950Source source(const QString &id, const QString &group, const QString &host = QStringLiteral("127.0.0.1"))
{
    Z3950Source made;
    made.id = id;
    made.group = group;
    made.server.name = QStringLiteral("Serwer ") + id;
    made.server.host = host;
    return made;
}

QStringList ids(const std::vector<Z3950Source> &sources)
{
    QStringList list;
    for (const Z3950Source &each : sources)
        list << each.id;
    return list;
}

// A and C share the group Polska, B has no group, and D is the only member of Sama; C's host is an
// https address, which the tests treat as an SRU server.
const std::vector<Z3950Source> kList{source(QStringLiteral("A"), QStringLiteral("Polska")), source(QStringLiteral("B"), QString()),
                                     source(QStringLiteral("C"), QStringLiteral("Polska"), QStringLiteral("https://sru.example.org/x")),
                                     source(QStringLiteral("D"), QStringLiteral("Sama"))};

TEST(ServerChoice, RememberedAsTheSettingsKeepItAndFoundAgain)
{
    // Each case gives the remembered server and group strings, the ids that are searched and the
    // caption.
    struct Case {
        ServerChoice choice;
        const char *server;
        const char *group;
        QStringList resolved;
        const char *caption;
    };
    // Ticked servers are remembered joined by "|" in ticking order ("D|B") but searched and
    // captioned in the list's order.
    const Case cases[] = {
        {ServerChoice::server(QStringLiteral("A")), "A", "Polska", {QStringLiteral("A")}, "Serwer A"},
        {ServerChoice::server(QStringLiteral("B")), "B", "", {QStringLiteral("B")}, "Serwer B"},
        {ServerChoice::group(QStringLiteral("Polska")), "", "Polska", {QStringLiteral("A"), QStringLiteral("C")}, "Polska"},
        // Ticked: in the list's order, whatever the order of ticking.
        {ServerChoice::ticked({QStringLiteral("D"), QStringLiteral("B")}), "D|B", "", {QStringLiteral("B"), QStringLiteral("D")},
         "Serwer B, Serwer D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(c.choice.rememberedServer(), QString::fromUtf8(c.server));
        EXPECT_EQ(c.choice.rememberedGroup(kList), QString::fromUtf8(c.group));
        EXPECT_EQ(ids(c.choice.resolve(kList)), c.resolved);
        EXPECT_EQ(c.choice.caption(kList), QString::fromUtf8(c.caption));
        // Reading back the remembered pair against the same list gives back an equal choice.
        EXPECT_EQ(ServerChoice::remembered(c.choice.rememberedServer(), c.choice.rememberedGroup(kList), kList), c.choice);
    }
}

TEST(ServerChoice, WhatTheListNoLongerHas)
{
    // Ticked servers of which one is left are that server; of which none is, nothing.
    EXPECT_EQ(ServerChoice::remembered(QStringLiteral("X|B"), {}, kList), ServerChoice::server(QStringLiteral("B")));
    EXPECT_FALSE(ServerChoice::remembered(QStringLiteral("X|Y"), {}, kList));
    // A remembered server that is no longer listed yields nothing, even when its group still
    // exists.
    EXPECT_FALSE(ServerChoice::remembered(QStringLiteral("X"), QStringLiteral("Polska"), kList));
    // A group of one is its server; an unknown group is nothing; nothing remembered is nothing.
    EXPECT_EQ(ServerChoice::remembered({}, QStringLiteral("Sama"), kList), ServerChoice::server(QStringLiteral("D")));
    EXPECT_FALSE(ServerChoice::remembered({}, QStringLiteral("Inna"), kList));
    EXPECT_FALSE(ServerChoice::remembered({}, {}, kList));
}

TEST(ServerChoice, GroupsAndWhatIsSearchedTogether)
{
    // The empty group of B is not listed; only Polska has more than one server.
    EXPECT_EQ(ServerChoice::groupsOf(kList), (QStringList{QStringLiteral("Polska"), QStringLiteral("Sama")}));
    EXPECT_EQ(ServerChoice::groupsOfSeveral(kList), QStringList{QStringLiteral("Polska")});
    // One ordinary server alone is not searched together, an SRU server is even alone, two servers
    // are, and an empty list is not.
    EXPECT_FALSE(ServerChoice::searchedTogether({kList[0]}));
    EXPECT_TRUE(ServerChoice::searchedTogether({kList[2]})); // SRU, alone
    EXPECT_TRUE(ServerChoice::searchedTogether({kList[0], kList[1]}));
    EXPECT_FALSE(ServerChoice::searchedTogether({}));
}

} // namespace
