// The local collection's source against a development server of its own: its keys, the records'
// display lines, the count picture, the double click that takes a record out, and "Idź do".
#include "browse/collections/coll_serwer.h"

#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Starts a development server, logs a catalogue into it, makes an empty collection store in a
// temporary folder and wraps both in a coll_serwer. It then checks keys, lookups, display lines
// and the "?" and "*" actions against that one store. The store's contents change as the test
// goes, so each check depends on the adds and removals before it.
TEST(CollectionSource, WalksShowsAndTakesOut)
{
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    QTemporaryDir folder;
    LMcollection store;
    ASSERT_TRUE(store.create(folder.path()));
    coll_serwer source(catalogue, store);
    // The store is still empty, so the source has no first key.
    EXPECT_EQ(source.first(), std::nullopt);

    const std::uint32_t u8 = source.numberOf(QStringLiteral("U8"));
    const std::uint32_t u2 = source.numberOf(QStringLiteral("U2"));
    ASSERT_GT(u8, 0u);
    ASSERT_GT(u2, 0u);
    store.add(u8);
    store.add(u2);
    // Keys are record numbers as text, and the smaller of the two comes first whichever was added
    // first.
    EXPECT_EQ(source.first(), QString::number(std::min(u2, u8)));
    EXPECT_EQ(source.next(QString::number(std::min(u2, u8))), QString::number(std::max(u2, u8)));
    EXPECT_EQ(source.next(QStringLiteral("nie liczba")), std::nullopt);
    EXPECT_TRUE(source.contains(u8));
    EXPECT_EQ(source.displayNumber(u8), QStringLiteral("U8"));
    EXPECT_EQ(source.searchRecord(QStringLiteral("U8")), QString::number(u8));
    EXPECT_EQ(source.searchRecord(QStringLiteral("U3")), std::nullopt);

    const std::optional<QStringList> lines = source.lines(QString::number(u2));
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->join(u'\n').contains(QStringLiteral("Programming the Perl DBI"))) << lines->join(u'\n').toStdString();
    EXPECT_EQ(lines->last(), QChar(0x1B) + QStringLiteral("B?||kolekcja.bmp"));

    QStringList said;
    source.onMessage = [&said](const QString &text) { said << text; };
    source.action(QString::number(u2), QStringLiteral("?"));
    EXPECT_EQ(said, QStringList{QStringLiteral("Kolekcja zawiera 2 rekordy")});

    // Seeded with a value no callback would send, so the checks below prove that onRemoved was
    // called.
    std::optional<QString> wentTo = QStringLiteral("nic");
    source.onRemoved = [&wentTo](const std::optional<QString> &neighbour) { wentTo = neighbour; };
    source.action(QString::number(u8), QStringLiteral("*"));
    EXPECT_FALSE(store.contains(u8));
    EXPECT_EQ(wentTo, QString::number(u2)); // no next: the previous one
    source.action(QString::number(u2), QStringLiteral("*"));
    // With the last record gone there is no neighbour, so the callback receives nullopt.
    EXPECT_EQ(wentTo, std::nullopt);
    EXPECT_EQ(source.first(), std::nullopt);
}
