// The commands on a record's attached files against a development server of its own: list,
// fetch, add, replace, scan and delete, every file compared byte for byte.
#include "records/files/AttachedFiles.h"
#include "records/files/TBlobChange.h"

#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The record every test works on. Tests compare against the list taken at their start, so files
// the server already carries do not change the outcome.
const QString kRecord = QStringLiteral("U5");

// An unreadable or missing file reads as no bytes, so it compares unequal to any content the tests
// expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The outside comparison as well, bounded.
bool sameByCmp(const QString &a, const QString &b)
{
    // cmp exits with 0 only for identical files. A run longer than ten seconds, a crash or a
    // missing cmp program all count as different.
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {a, b});
    return cmp.waitForFinished(10000) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// A PDF over several transfer blocks (10,000 bytes each), of a length no block divides.
QByteArray largePdf()
{
    // The loop appends i*7 mod 256 after the nine-byte header until the size reaches 27,345. That
    // is three transfer blocks, the last holding 7,345 bytes.
    QByteArray bytes = "%PDF-1.4\n";
    for (int i = 0; bytes.size() < 27'345; ++i)
        bytes += char(i * 7 % 256);
    return bytes;
}

// A small picture built from a fixed start, 300 filler bytes and a fixed end, for the cases that
// expect the picture path.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb0043") + QByteArray(300, '\x21') +
                         QByteArray::fromHex("ffd9");

// Host records every call, so a test can check which way a file was shown and which bytes were
// handed over.
struct Host : AttachedFilesHost {
    QString workingFolder() const override { return working; }
    void showPicture(const QString &file) override
    {
        pictures << file;
        // Read at once, so the test sees the bytes as shown, whatever later happens to the file.
        shownBytes = readFile(file);
    }
    bool openDocument(const QString &file) override
    {
        documents << file;
        shownBytes = readFile(file);
        return true;
    }
    QString chooseFile() override { return chosen; }
    // An empty scanned stands for a scan window closed without attaching. Otherwise the bytes are
    // written to the target, and success is reported only if all of them were written.
    bool scanPage(const QString &targetFile) override
    {
        scanTarget = targetFile;
        if (scanned.isEmpty())
            return false;
        QFile file(targetFile);
        return file.open(QIODevice::WriteOnly) && file.write(scanned) == scanned.size();
    }
    void refreshRecord(const QString &recordKey) override { refreshed << recordKey; }

    QString working;
    QString chosen;
    QByteArray scanned;
    QString scanTarget;
    QStringList pictures;
    QStringList documents;
    QStringList refreshed;
    QByteArray shownBytes;
};

class AttachedFilesServer : public testing::Test
{
protected:
    // Each test needs a running server and a logged-in catalogue; on failure the server log is
    // printed. The host's working folder is a fresh temporary directory.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
        host.working = working.path();
    }

    TVeskClient &client() { return *catalogue.client(); }
    // The server's list: names each followed by "|".
    QStringList carried()
    {
        // Each name is followed by "|", so the split leaves a trailing empty string, removed here.
        QStringList names = client().BlobList(kRecord).split(u'|');
        names.removeAll(QString());
        return names;
    }
    QString local(const QString &name) const { return QDir(outside.path()).filePath(name); }
    // The new name the server gave an added file.
    QString addedSince(const QStringList &before)
    {
        QStringList now = carried();
        for (const QString &name : before)
            now.removeOne(name);
        return now.size() == 1 ? now.front() : QString();
    }

    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
    QTemporaryDir working;
    // outside holds the files the user "chooses", kept apart from the working folder where fetched
    // copies land.
    QTemporaryDir outside;
    MessageCapture messages;
    Host host;
};

TEST_F(AttachedFilesServer, AddsFetchesReplacesAndDeletesByteForByte)
{
    const QStringList before = carried();
    writeFile(local(QStringLiteral("raport.pdf")), largePdf());
    host.chosen = local(QStringLiteral("raport.pdf"));
    AttachedFiles::add(client(), host, kRecord);
    // A successful add shows no message and refreshes the record once.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(host.refreshed, QStringList{kRecord});
    const QString added = addedSince(before);
    ASSERT_TRUE(added.endsWith(QLatin1String(".pdf"))) << added.toStdString();
    // TBlobChange::instance holds the record and outcome of the last change.
    EXPECT_EQ(TBlobChange::instance().record(), kRecord);
    EXPECT_TRUE(TBlobChange::instance().succeeded());

    // Shown: fetched into the private folder under its own extension, then opened as a document.
    ASSERT_TRUE(AttachedFiles::show(client(), host, kRecord, added));
    ASSERT_EQ(host.documents.size(), 1);
    const QFileInfo fetched(host.documents.front());
    // A fetched file is always named tmp plus the extension of the name on the server.
    EXPECT_EQ(fetched.fileName(), QStringLiteral("tmp.pdf"));
    EXPECT_EQ(fetched.absolutePath(), AttachedFiles::privateFolder(working.path()));
    EXPECT_TRUE(fetched.absolutePath().startsWith(QDir(working.path()).absolutePath() + u'/'));
    // The private folder is readable by neither group nor others.
    EXPECT_EQ(QFile::permissions(fetched.absolutePath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(host.shownBytes, largePdf());
    // cmp checks the fetched copy against the source independently of Qt's reading.
    EXPECT_TRUE(sameByCmp(fetched.absoluteFilePath(), local(QStringLiteral("raport.pdf"))));

    // Replaced under the same name: the server holds the new bytes.
    writeFile(local(QStringLiteral("nowy.pdf")), "%PDF-1.7\nkrótki\n");
    host.chosen = local(QStringLiteral("nowy.pdf"));
    AttachedFiles::replace(client(), host, kRecord, added);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(client().BlobGetText(kRecord, added), QByteArray("%PDF-1.7\nkrótki\n"));
    // Replacing keeps the count: one more than before, from the add.
    EXPECT_EQ(carried().size(), before.size() + 1);

    // Deleted only after "Tak"; the question's default is "Nie".
    AttachedFiles::remove(client(), host, kRecord, added);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.texts().front(), QStringLiteral("Plik ") + added + QStringLiteral(" zostanie usunięty. Czy jesteś pewien?"));
    EXPECT_EQ(messages.requests().front().defaultAnswer, Messages::kNo);
    EXPECT_TRUE(carried().contains(added));
    messages.clear();
    messages.answerWith(Messages::kYes);
    AttachedFiles::remove(client(), host, kRecord, added);
    // The only message is the confirmation question itself.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(carried(), before);
}

TEST_F(AttachedFilesServer, ANamedFileWithoutExtensionIsShownAsWhatItHolds)
{
    writeFile(local(QStringLiteral("okladka.jpg")), kJpeg);
    host.chosen = local(QStringLiteral("okladka.jpg"));
    // Replacing a name the server does not carry adds the file under that name, here with no
    // extension.
    AttachedFiles::replace(client(), host, kRecord, QStringLiteral("okładka"));
    ASSERT_TRUE(carried().contains(QStringLiteral("okładka")));
    ASSERT_TRUE(AttachedFiles::show(client(), host, kRecord, QStringLiteral("okładka")));
    ASSERT_EQ(host.pictures.size(), 1);
    // With no extension to go by, the JPEG content sends it to showPicture as tmp.jpg.
    EXPECT_EQ(QFileInfo(host.pictures.front()).fileName(), QStringLiteral("tmp.jpg"));
    EXPECT_EQ(host.shownBytes, kJpeg);
    EXPECT_TRUE(host.documents.isEmpty());
}

TEST_F(AttachedFilesServer, AScanIsAddedAndItsTemporaryFileDeleted)
{
    const QStringList before = carried();
    host.scanned = kJpeg;
    AttachedFiles::scan(client(), host, kRecord);
    // The scan is written to a fixed name in the working folder and deleted once sent.
    EXPECT_EQ(host.scanTarget, QDir(working.path()).filePath(QStringLiteral("skan_tmp.jpg")));
    EXPECT_FALSE(QFile::exists(host.scanTarget));
    const QString added = addedSince(before);
    ASSERT_TRUE(added.endsWith(QLatin1String(".jpg"))) << added.toStdString();
    EXPECT_EQ(client().BlobGetText(kRecord, added), kJpeg);
    EXPECT_EQ(host.refreshed, QStringList{kRecord});

    // Closed without attaching: nothing is sent.
    host.scanned.clear();
    host.refreshed.clear();
    AttachedFiles::scan(client(), host, kRecord);
    EXPECT_EQ(carried().size(), before.size() + 1);
    EXPECT_TRUE(host.refreshed.isEmpty());
}

TEST_F(AttachedFilesServer, AScriptOnTheServerIsNeverOpenedAndAMissingFileIsSaid)
{
    const QStringList before = carried();
    // Content starting with a shell line: the server accepts it, but show refuses it and leaves
    // nothing in the private folder.
    writeFile(local(QStringLiteral("x.sh")), "#!/bin/sh\necho pwned\n");
    host.chosen = local(QStringLiteral("x.sh"));
    AttachedFiles::add(client(), host, kRecord);
    const QString added = addedSince(before);
    ASSERT_FALSE(added.isEmpty());
    EXPECT_FALSE(AttachedFiles::show(client(), host, kRecord, added));
    EXPECT_TRUE(host.documents.isEmpty());
    EXPECT_TRUE(host.pictures.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Plik ") + added + QStringLiteral(" jest programem lub skryptem i nie zostanie otwarty.")});
    EXPECT_TRUE(QDir(AttachedFiles::privateFolder(working.path())).isEmpty());

    messages.clear();
    // A name the server does not carry is reported by name.
    EXPECT_FALSE(AttachedFiles::show(client(), host, kRecord, QStringLiteral("nie-ma-takiego.pdf")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak pliku nie-ma-takiego.pdf")});
}

TEST_F(AttachedFilesServer, AServerMessageIsShownAsAnError)
{
    host.chosen = local(QStringLiteral("a.pdf"));
    writeFile(host.chosen, "%PDF-1.4\n");
    // The server's own text for a missing record becomes the message, and the record is still
    // refreshed.
    AttachedFiles::add(client(), host, QStringLiteral("U999999"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Rekord U999999 nie istnieje")});
    EXPECT_EQ(host.refreshed, QStringList{QStringLiteral("U999999")});
}

} // namespace
