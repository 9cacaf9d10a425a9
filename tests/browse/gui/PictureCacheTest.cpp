/*
 * Checks the PictureCache singleton. It loads pictures from a folder whatever their format and
 * reports a missing file once. Through a fetcher callback it brings absent pictures into a
 * separate cache folder, and it refuses names that leave the folder or are not picture types. It
 * also decodes pictures from bytes. Because the instance outlives every test, the fixture points
 * it at two temporary folders, clears it and removes the fetcher before each test, then restores
 * the previous fetcher and resets the cache folder afterwards.
 */
#include "browse/gui/PictureCache.h"

#include "support/MessageCapture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Encodes a 7×5 red image in the given format, so every test can recognise a decoded picture by
// the size 7×5 alone.
QByteArray encoded(const char *format)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class PictureCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        cache.setFolder(folder.path());
        cache.setCacheFolder(fetchedFolder.path());
        // Clearing is needed because the instance is shared: a picture kept from an earlier test
        // would make a missing file look present.
        cache.clear();
        // setFetcher returns the fetcher it replaces; it is kept so TearDown can put it back.
        previousFetcher = cache.setFetcher({});
    }
    void TearDown() override
    {
        cache.setFetcher(previousFetcher);
        cache.setCacheFolder({});
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    PictureCache &cache = PictureCache::instance();
    QTemporaryDir folder;
    QTemporaryDir fetchedFolder;
    MessageCapture messages;
    PictureCache::Fetcher previousFetcher;
};

} // namespace

TEST_F(PictureCacheTest, LoadsEachFileOnceWhateverItsFormat)
{
    write(QStringLiteral("okladka.JPG"), encoded("JPG"));
    write(QStringLiteral("znak.png"), encoded("PNG"));
    write(QStringLiteral("przycisk.bmp"), encoded("BMP"));
    for (const char *name : {"okladka.JPG", "znak.png", "przycisk.bmp"})
        EXPECT_EQ(cache.file(QString::fromLatin1(name)).size(), QSize(7, 5)) << name;
    // Kept: the file may go, the picture stays.
    QFile::remove(folder.filePath(QStringLiteral("znak.png")));
    // Answered from what the cache kept, since the file is no longer on disk.
    EXPECT_EQ(cache.file(QStringLiteral("znak.png")).size(), QSize(7, 5));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PictureCacheTest, MissingFileIsReportedOnceAndStaysEmpty)
{
    EXPECT_TRUE(cache.file(QStringLiteral("brak.bmp")).isNull());
    // Asking twice yields a single message, as the expected message list shows.
    EXPECT_TRUE(cache.file(QStringLiteral("brak.bmp")).isNull());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak pliku ") + folder.path() + QStringLiteral("/brak.bmp")});
}

TEST_F(PictureCacheTest, FetcherBringsAMissingFile)
{
    QStringList asked;
    // The fetcher receives the requested name and the path to write; returning true means the file
    // is in place.
    cache.setFetcher([&](const QString &name, const QString &target) {
        asked << name;
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(encoded("PNG")) > 0;
    });
    EXPECT_EQ(cache.file(QStringLiteral("okladka-3.png"), true).size(), QSize(7, 5));
    EXPECT_EQ(asked, QStringList{QStringLiteral("okladka-3.png")});
    // Glyphs and check marks are not fetched.
    EXPECT_TRUE(cache.file(QStringLiteral("inny.png"), false).isNull());
    EXPECT_EQ(asked.size(), 1);
    // Cleared so the check below sees only what the failing fetcher leads to.
    messages.clear();
    // A cover the server does not have is simply not shown, and nobody is bothered.
    cache.setFetcher([&](const QString &name, const QString &) {
        asked << name;
        return false;
    });
    EXPECT_TRUE(cache.file(QStringLiteral("okladka-83.jpg"), true).isNull());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// The server names the pictures: they go to the cache folder, never into the picture folder
// (which may be the program's own); only picture types are asked for, and what does not decode as
// a picture is deleted at once.
TEST_F(PictureCacheTest, FetchedPicturesLiveInTheirOwnFolderAndMustBePictures)
{
    QStringList asked;
    QByteArray sent = encoded("PNG");
    cache.setFetcher([&](const QString &name, const QString &target) {
        asked << name;
        // Each target must lie directly in the cache folder, never in the picture folder.
        EXPECT_EQ(QFileInfo(target).absolutePath(), QFileInfo(fetchedFolder.path()).absoluteFilePath());
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(sent) > 0;
    });
    EXPECT_EQ(cache.file(QStringLiteral("okladka.png"), true).size(), QSize(7, 5));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(fetchedFolder.path()).entryList(QDir::Files), QStringList{QStringLiteral("okladka.png")});

    // Names of other types are not asked for: the server cannot have a program or a configuration
    // file written anywhere.
    for (const char *name : {"katalog.ini", "narzedzie.sh", "program.exe", "bez-rozszerzenia", "okladka.png.desktop"})
        EXPECT_TRUE(cache.file(QString::fromLatin1(name), true).isNull()) << name;
    EXPECT_EQ(asked, QStringList{QStringLiteral("okladka.png")});

    // A "picture" that is something else: asked for, then deleted.
    sent = QByteArray("#!/bin/sh\nrm -rf ~\n");
    EXPECT_TRUE(cache.file(QStringLiteral("zdjecie.jpg"), true).isNull());
    EXPECT_EQ(asked.size(), 2);
    // Hidden files are listed too, so any leftover from the rejected download would also fail the
    // check.
    EXPECT_EQ(QDir(fetchedFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("okladka.png")});
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PictureCacheTest, TheOwnCacheFolderIsPrivate)
{
    cache.setCacheFolder({});
    const QString own = cache.cacheFolder();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_NE(QFileInfo(own).absoluteFilePath(), QFileInfo(folder.path()).absoluteFilePath());
    // When the cache picks its own folder, the group and other bits of read, write and execute
    // must all be clear, leaving access to the owner only.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // A second call returns the same folder.
    EXPECT_EQ(cache.cacheFolder(), own);
}

TEST_F(PictureCacheTest, NamesReachingOutsideTheFolderAreRefused)
{
    QStringList asked;
    cache.setFetcher([&](const QString &name, const QString &) {
        asked << name;
        return false;
    });
    // Parent steps, subfolders, backslashes, a drive prefix and an empty name are all refused
    // before the fetcher is asked.
    for (const char *name : {"../okladka.png", "..", "podfolder/okladka.png", "a\\b.png", "C:okladka.png", ""})
        EXPECT_TRUE(cache.file(QString::fromLatin1(name), true).isNull()) << name;
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(PictureCache::isPlainFileName(QStringLiteral("okladka-3.png")));
    // A double dot inside a name is refused even when nothing else in it points outside.
    EXPECT_FALSE(PictureCache::isPlainFileName(QStringLiteral("x..png")));
}

TEST_F(PictureCacheTest, PicturesFromData)
{
    EXPECT_EQ(pictureFromData(encoded("JPG")).size(), QSize(7, 5));
    // Bytes that are not a full encoded picture give a null image, and so does empty input.
    EXPECT_TRUE(pictureFromData(QByteArray("\xFF\xD8 not really", 14)).isNull());
    EXPECT_TRUE(pictureFromData({}).isNull());
}
