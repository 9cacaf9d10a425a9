/*
 * Checks the go-to history, which lists keys most recent first, once each, and ignores empty keys.
 * Also checks the login suffix that the main window's caption gains and loses.
 */
#include "session/LoginCaption.h"
#include "app/katalog/rules/GoToHistory.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

TEST(GoToHistory, MostRecentFirst)
{
    GoToHistory history;
    EXPECT_TRUE(history.top().isEmpty());
    history.visit(QStringLiteral("K1"));
    history.visit(QStringLiteral("K2"));
    history.visit(QStringLiteral("C3"));
    // keys lists the visits newest first, and top is the newest one.
    EXPECT_EQ(history.keys(), (QStringList{QStringLiteral("C3"), QStringLiteral("K2"), QStringLiteral("K1")}));
    EXPECT_EQ(history.top(), QStringLiteral("C3"));
}

TEST(GoToHistory, AKeyVisitedAgainMovesToTheTop)
{
    GoToHistory history;
    for (const char *key : {"K1", "K2", "C3", "K1"})
        history.visit(QString::fromLatin1(key));
    // Visiting K1 again moves it to the front instead of adding a second entry, so the size stays
    // 3.
    EXPECT_EQ(history.keys(), (QStringList{QStringLiteral("K1"), QStringLiteral("C3"), QStringLiteral("K2")}));
    history.visit(QStringLiteral("K1"));
    EXPECT_EQ(history.keys().size(), 3);
}

TEST(GoToHistory, EmptyKeysAreNoVisitsAndClearingEmpties)
{
    GoToHistory history;
    // An empty key is not a visit, so the history stays empty.
    history.visit(QString());
    EXPECT_TRUE(history.isEmpty());
    history.visit(QStringLiteral("K1"));
    history.clear();
    EXPECT_TRUE(history.isEmpty());
}

TEST(GoToHistory, DeletedRecordsAreForgotten)
{
    GoToHistory history;
    for (const char *key : {"K1", "K2", "C3"})
        history.visit(QString::fromLatin1(key));
    // forget removes the keys its predicate picks and answers whether any went; with no match it
    // answers false.
    EXPECT_FALSE(history.forget([](const QString &key) { return key == QStringLiteral("X9"); }));
    EXPECT_TRUE(history.forget([](const QString &key) { return key != QStringLiteral("K2"); }));
    EXPECT_EQ(history.keys(), QStringList{QStringLiteral("K2")});
}

TEST(MainWindowCaption, LoginSuffixReplacedAndRemoved)
{
    const QString catalogue = QStringLiteral("Biblioteka główna [Filie]");
    // The suffix goes in braces after the caption. Applying withLogin to a captioned text replaces
    // the old suffix instead of adding a second one.
    const QString first = LoginCaption::withLogin(catalogue, QStringLiteral("anna"), QStringLiteral("KAT"));
    EXPECT_EQ(first, QStringLiteral("Biblioteka główna [Filie] {zalogowany: anna; profil: KAT}"));
    EXPECT_EQ(LoginCaption::withLogin(first, QStringLiteral("jan"), QStringLiteral("ADM")),
              QStringLiteral("Biblioteka główna [Filie] {zalogowany: jan; profil: ADM}"));
    EXPECT_EQ(LoginCaption::withoutLogin(first), catalogue);
}
