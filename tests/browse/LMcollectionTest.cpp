// The local collection's bitmap file against bytes written out by hand, its walks across block
// boundaries, and two stores sharing a folder.
#include "browse/collections/CollectionFiles.h"
#include "browse/collections/LMcollection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const LMcollection &store)
{
    QFile file(store.fileName());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(LMcollection, ANumberIsOneBitOfItsBlock)
{
    QTemporaryDir folder;
    LMcollection store;
    ASSERT_TRUE(store.create(folder.path())) << store.errorString().toStdString();
    EXPECT_EQ(QFileInfo(store.fileName()).fileName(), QStringLiteral("1.KOL"));
    ASSERT_TRUE(store.add(1000));
    // 1000 = block 3 (768..1023), bit 232: byte 29, bit 0.
    QByteArray expected(128, '\0');
    expected[3 * 32 + 29] = '\x01';
    EXPECT_EQ(fileBytes(store), expected);

    ASSERT_TRUE(store.add(9));
    expected[1] = '\x02'; // 9: byte 1, bit 1
    EXPECT_EQ(fileBytes(store), expected);
    EXPECT_TRUE(store.contains(1000));
    EXPECT_TRUE(store.contains(9));
    EXPECT_FALSE(store.contains(8));
    EXPECT_FALSE(store.contains(1001));
    EXPECT_FALSE(store.contains(5000)); // beyond the file
    EXPECT_EQ(store.count(), 2u);

    // Removing beyond the end does not grow the file.
    EXPECT_TRUE(store.remove(100000));
    EXPECT_EQ(fileBytes(store).size(), 128);
    ASSERT_TRUE(store.remove(1000));
    expected[3 * 32 + 29] = '\0';
    EXPECT_EQ(fileBytes(store), expected);
}

TEST(LMcollection, WalksAcrossBlocks)
{
    QTemporaryDir folder;
    LMcollection store;
    ASSERT_TRUE(store.create(folder.path()));
    EXPECT_EQ(store.first(), 0u);
    EXPECT_EQ(store.last(), 0u);
    for (const std::uint32_t n : {1u, 255u, 256u, 511u, 70000u})
        ASSERT_TRUE(store.add(n));
    EXPECT_EQ(store.first(), 1u);
    EXPECT_EQ(store.last(), 70000u);
    EXPECT_EQ(store.next(1), 255u);
    EXPECT_EQ(store.next(255), 256u);
    EXPECT_EQ(store.next(256), 511u);
    EXPECT_EQ(store.next(511), 70000u);
    EXPECT_EQ(store.next(70000), 0u);
    EXPECT_EQ(store.previous(256), 255u);
    EXPECT_EQ(store.previous(70000), 511u);
    EXPECT_EQ(store.previous(1), 0u);
    EXPECT_EQ(store.previous(1000000), 70000u);
    EXPECT_EQ(store.count(), 5u);
    ASSERT_TRUE(store.clear());
    EXPECT_EQ(fileBytes(store).size(), 0);
    EXPECT_EQ(store.first(), 0u);
    EXPECT_FALSE(store.add(0));
}

// A record number the server sends may be anything up to 2^32 - 1: the file would grow to half a
// gigabyte and every walk read it block by block. Numbers above the limit are refused with a
// message; the file stays as it was.
TEST(LMcollection, AHugeNumberFromTheServerMakesNoHugeFile)
{
    QTemporaryDir folder;
    LMcollection store;
    ASSERT_TRUE(store.create(folder.path()));
    ASSERT_TRUE(store.add(70000));
    for (const std::uint32_t n : {LMcollection::kLargestNumber + 1, 0xFFFFFFFFu}) {
        EXPECT_FALSE(store.add(n));
        EXPECT_EQ(store.errorString(),
                  QStringLiteral("Numer rekordu %1 jest za duży dla kolekcji lokalnej (najwyżej 134217727)").arg(n));
        EXPECT_FALSE(store.contains(n));
    }
    EXPECT_EQ(QFileInfo(store.fileName()).size(), (70000 / 256 + 1) * 32);
    EXPECT_EQ(store.last(), 70000u);
    // The largest number itself still goes in: a 16 MB file.
    ASSERT_TRUE(store.add(LMcollection::kLargestNumber));
    EXPECT_EQ(QFileInfo(store.fileName()).size(), 16 * 1024 * 1024);
    EXPECT_EQ(store.last(), LMcollection::kLargestNumber);
}

TEST(LMcollection, StoresInOneFolderTakeDifferentFiles)
{
    QTemporaryDir folder;
    QFile other(QDir(folder.path()).filePath(QStringLiteral("7.KOL")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    LMcollection a;
    LMcollection b;
    ASSERT_TRUE(a.create(folder.path()));
    ASSERT_TRUE(b.create(folder.path()));
    EXPECT_EQ(QFileInfo(a.fileName()).fileName(), QStringLiteral("8.KOL"));
    EXPECT_EQ(QFileInfo(b.fileName()).fileName(), QStringLiteral("9.KOL"));
    const QString gone = a.fileName();
    a.discard();
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(b.fileName()));
}

TEST(LMcollection, AFolderThatRefusesFilesIsReported)
{
    LMcollection store;
    EXPECT_FALSE(store.create(QStringLiteral("/nonexistent/folder/for/katalog")));
    EXPECT_FALSE(store.errorString().isEmpty());
    EXPECT_FALSE(store.add(5));
}

TEST(CollectionFiles, NumbersAndQueries)
{
    QTemporaryDir folder;
    LMcollection store;
    ASSERT_TRUE(store.create(folder.path()));
    for (const std::uint32_t n : {12u, 3u, 700u})
        store.add(n);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("wynik.num"));
    ASSERT_TRUE(CollectionFiles::writeCollection(file, store, [](std::uint32_t n) { return u'U' + QString::number(n); }));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("U3\r\nU12\r\nU700\r\n"));

    // A line that is no record number is skipped; the others come back.
    const QStringList lines = CollectionFiles::numberLines("U3\r\n  U12 \nxyz\n\nU700");
    EXPECT_EQ(lines, (QStringList{QStringLiteral("U3"), QStringLiteral("U12"), QStringLiteral("xyz"), QStringLiteral("U700")}));
    const auto numbers = CollectionFiles::numbersOf(lines, [](const QString &line) -> std::uint32_t {
        return line.startsWith(u'U') ? line.mid(1).toUInt() : 0;
    });
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{3, 12, 700}));
    EXPECT_FALSE(CollectionFiles::readNumberLines(QDir(folder.path()).filePath(QStringLiteral("brak.num"))));

    // A query file of three lines is one query, the lines joined directly.
    EXPECT_EQ(CollectionFiles::queryOf("\"Autor\" SŁOWO\r\n \"Wall\"\r\n* 7\r\n"),
              QStringLiteral("\"Autor\" SŁOWO \"Wall\"* 7"));
    // Windows-1250 as the system writes it: "Ł" is one byte.
    EXPECT_EQ(CollectionFiles::queryOf("S\xa3OWO"), QStringLiteral("SŁOWO"));
    const QString squ = QDir(folder.path()).filePath(QStringLiteral("zapytanie.squ"));
    ASSERT_TRUE(CollectionFiles::writeQuery(squ, QStringLiteral("SORTUJ \"\" \"Tytuł\" SŁOWO \"perl\"")));
    QFile query(squ);
    ASSERT_TRUE(query.open(QIODevice::ReadOnly));
    EXPECT_EQ(query.readAll(), QByteArray("SORTUJ \"\" \"Tytu\xb3\" S\xa3OWO \"perl\"\r\n"));
    EXPECT_EQ(CollectionFiles::readQuery(squ), QStringLiteral("SORTUJ \"\" \"Tytuł\" SŁOWO \"perl\""));
}
