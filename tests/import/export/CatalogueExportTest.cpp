// The export of catalogue records as the main window runs it: over a development server of its
// own, a record another cataloguer has open, and an export stopped half-way.
#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"

#include "import/export/CatalogueExport.h"
#include "net/TVeskClient.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CatalogueExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the test before its body runs, and the server's log is streamed
        // only when starting fails, so a broken start shows its cause.
        ASSERT_TRUE(m_server.start()) << m_server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(m_catalogue, m_server.port()));
    }

    // Each test gets a development server of its own, started in SetUp, so a record held open in
    // one test cannot reach another.
    DevServerProcess m_server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files m_catalogue;
    // Output files go into a temporary folder that is removed with the fixture, so no test sees
    // another's files.
    QTemporaryDir m_dir;
};

TEST_F(CatalogueExportTest, ARecordOpenElsewhereIsToldAndTheRestWritten)
{
    // Another cataloguer holds U2.
    vesk_files other;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(other, m_server.port()));
    TAnswer held;
    // A second catalogue, logged in on its own, opens U2 and keeps it open for the rest of the
    // test; an empty first answer line is what the test takes as the record opened.
    other.client()->OpenRecord(QStringLiteral("U2"), held);
    ASSERT_TRUE(held.count >= 1 && held.line(1).isEmpty());

    CatalogueExport exporter(*m_catalogue.client(), m_catalogue.numbers());
    // The exporter takes record numbers looked up from their keys, and shown turns a number back
    // into its key, as checked for U2 below.
    const QList<qint64> records{m_catalogue.numbers().keyToNumber(QStringLiteral("U1")), m_catalogue.numbers().keyToNumber(QStringLiteral("U2")),
                                m_catalogue.numbers().keyToNumber(QStringLiteral("U3"))};
    EXPECT_EQ(exporter.shown(records[1]), QStringLiteral("U2"));
    const QString path = m_dir.filePath(QStringLiteral("out.mrc"));
    QList<int> progress;
    const CatalogueExport::Outcome outcome = exporter.run(records, {MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8, path},
                                                          [&progress](int done, int total) {
                                                              // Each call is packed into one int as done*10+total,
                                                              // so the expected 13, 23, 33 means one call per
                                                              // record, the held U2 included, each with a total of
                                                              // 3.
                                                              progress << done * 10 + total;
                                                              return true;
                                                          });
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(outcome.ok());
    ASSERT_EQ(outcome.messages.size(), 1);
    // The message names the failed record by its key, not by its number.
    EXPECT_TRUE(outcome.messages[0].startsWith(QStringLiteral("Rekord U2: Rekord jest zablokowany"))) << outcome.messages[0].toStdString();
    EXPECT_EQ(progress, (QList<int>{13, 23, 33}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // ISO 2709 ends each record with byte 0x1D, so two of them mean U1 and U3 went into the file
    // and U2 did not.
    EXPECT_EQ(file.readAll().count('\x1d'), 2);
    // The export left the records it read: they open again at once.
    TAnswer again;
    m_catalogue.client()->OpenRecord(QStringLiteral("U1"), again);
    EXPECT_TRUE(again.count >= 1 && again.line(1).isEmpty());
}

TEST_F(CatalogueExportTest, StoppedHalfWayWritesNothing)
{
    const QString path = m_dir.filePath(QStringLiteral("out.xml"));
    QFile before(path);
    // A file already at the target path lets the test see whether a stopped run touches it.
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("before");
    before.close();
    CatalogueExport exporter(*m_catalogue.client(), m_catalogue.numbers());
    const QList<qint64> records{m_catalogue.numbers().keyToNumber(QStringLiteral("U1")), m_catalogue.numbers().keyToNumber(QStringLiteral("U3"))};
    const CatalogueExport::Outcome outcome =
        exporter.run(records, {MarcFileWriter::Layout::MarcXml, MarcEncoding::Utf8, path}, [](int done, int) { return done < 1; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.written, 0);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The old content survives, so nothing reaches the target until a run finishes.
    EXPECT_EQ(before.readAll(), QByteArrayLiteral("before"));
}

TEST_F(CatalogueExportTest, RemoteCollectionInItsOrder)
{
    // The query names U8 first, yet U2, U3, U8 is expected below, so the list follows the order
    // the server gave the collection, not the order the keys were typed.
    const auto answer = m_catalogue.client()->GetCollection(QStringLiteral("SORTUJ \"Numer\" REKORD \"U8|U2|U3|\""));
    ASSERT_TRUE(answer && answer->count >= 2);
    CatalogueExport exporter(*m_catalogue.client(), m_catalogue.numbers());
    QString error;
    // The first answer line carries the collection's number, which remoteCollection lists.
    const std::optional<QList<qint64>> records = exporter.remoteCollection(answer->line(1).toInt(), &error);
    ASSERT_TRUE(records) << error.toStdString();
    QStringList shown;
    for (const qint64 number : *records)
        shown << exporter.shown(number);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("U2"), QStringLiteral("U3"), QStringLiteral("U8")}));
    // A collection the server does not have lists nothing.
    EXPECT_EQ(exporter.remoteCollection(9999, &error), QList<qint64>{});
}

} // namespace
