// Several servers searched at once: two yaz-ztest instances over Z39.50 and SRU, a slow one, a
// dead one; states and hits as they arrive, and one abort for all.
#include "import/targets/ParallelSearch.h"

#include "import/targets/TargetRecords.h"
#include "import/z3950/YazZtest.h"
#include "import/z3950/Z3950Connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace {

// A Z39.50 target takes the port and database as separate fields; the host is left as the default
// Z3950Server gives.
Z3950Server z3950(const QString &name, int port, const QString &database = QStringLiteral("Default"), int timeoutSeconds = 10)
{
    Z3950Server server;
    server.name = name;
    server.port = port;
    server.database = database;
    server.timeoutSeconds = timeoutSeconds;
    return server;
}

Z3950Server sru(const QString &name, int port, const QString &database = QStringLiteral("Default"), int timeoutSeconds = 10)
{
    Z3950Server server;
    server.name = name;
    server.host = QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(database);
    server.timeoutSeconds = timeoutSeconds;
    return server;
}

class ParallelSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the yaz-ztest binary every test here is skipped rather than failed.
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_first.start());
        ASSERT_TRUE(m_second.start());
    }

    YazZtest m_first;
    YazZtest m_second;
};

TEST_F(ParallelSearchTest, EveryTargetAnswersIntoOneList)
{
    // A port that was free a moment ago has no listener, so connecting to it is refused, which
    // gives the Refused state with the cannotConnect message.
    const int dead = YazZtest::freePort();
    ParallelSearch search({z3950(QStringLiteral("Pierwszy"), m_first.port()), sru(QStringLiteral("Drugi SRU"), m_second.port()),
                           z3950(QStringLiteral("Martwy"), dead), sru(QStringLiteral("Bez bazy"), m_second.port(), QStringLiteral("Nodb"))});
    std::mutex mutex;
    std::set<int> changed;
    // The set is guarded by a lock in case calls arrive concurrently; each target index should be
    // reported at least once.
    search.onChanged = [&](int target) {
        const std::lock_guard lock(mutex);
        changed.insert(target);
    };
    // With this query the first server reports 7 hits, and only 5 are fetched, so fetched stays
    // below hits.
    search.start(QString(), {{u'!', QStringLiteral("7")}}, 5);
    ASSERT_TRUE(search.wait(20000));
    EXPECT_EQ(changed, (std::set<int>{0, 1, 2, 3}));
    const std::vector<ParallelSearch::TargetStatus> statuses = search.statuses();
    EXPECT_EQ(statuses[0].state, ParallelSearch::State::Done);
    EXPECT_EQ(statuses[0].hits, 7);
    EXPECT_EQ(statuses[0].fetched, 5);
    EXPECT_EQ(statuses[0].address, QStringLiteral("127.0.0.1:%1/Default").arg(m_first.port()));
    // Over SRU yaz-ztest's hit count is its own, fixed for a query (21 for this one).
    EXPECT_EQ(statuses[1].state, ParallelSearch::State::Done);
    // Only a lower bound is checked, because over SRU the count is the server's own.
    ASSERT_GE(statuses[1].hits, 7);
    EXPECT_EQ(statuses[1].fetched, 5);
    EXPECT_EQ(statuses[2].state, ParallelSearch::State::Refused);
    EXPECT_EQ(statuses[2].message, Z3950Text::cannotConnect());
    EXPECT_EQ(statuses[3].state, ParallelSearch::State::Refused);
    EXPECT_EQ(ParallelSearch::statusText(statuses[0]), QStringLiteral("gotowe, znaleziono 7, pobrano 5"));
    EXPECT_EQ(ParallelSearch::statusText(statuses[2]), QStringLiteral("odmowa: Nie można nawiązać połączenia"));
    // Ten hits, five of each server, each naming its source; the same records both ways.
    const std::vector<ParallelSearch::Hit> hits = search.hits();
    // 10 is 5 fetched from each of targets 0 and 1; the refused targets 2 and 3 add none.
    ASSERT_EQ(hits.size(), 10u);
    for (int target : {0, 1}) {
        std::vector<ParallelSearch::Hit> own;
        for (const ParallelSearch::Hit &hit : hits)
            if (hit.target == target)
                own.push_back(hit);
        ASSERT_EQ(own.size(), 5u);
        // Within one target, hits come in ascending position order starting at 1.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(own[std::size_t(i)].position, i + 1);
    }
    for (const ParallelSearch::Hit &hit : hits)
        EXPECT_EQ(hit.record.form, hit.target == 0 ? TargetRecord::Form::Iso2709 : TargetRecord::Form::MarcXml);
    const auto fieldsOf = [&hits](int target, int position) {
        for (const ParallelSearch::Hit &hit : hits)
            if (hit.target == target && hit.position == position)
                return TargetRecords::marcRecord(hit.record)->fields;
        return QList<MarcRecordField>();
    };
    // The same positions from both protocols must decode to equal fields.
    for (int position = 1; position <= 5; ++position)
        EXPECT_EQ(fieldsOf(0, position), fieldsOf(1, position)) << position;

    // More of one server; the other stays as it was.
    search.fetchMore(0, 10);
    ASSERT_TRUE(search.wait(20000));
    EXPECT_EQ(search.status(0).fetched, 7);
    EXPECT_EQ(search.status(1).fetched, 5);
    // 12 is 7 plus 5, and index 11 is target 0's position 7, so the newly fetched hits are
    // appended at the end of the list.
    EXPECT_EQ(search.hitCount(), 12);
    EXPECT_EQ(search.hit(11).target, 0);
    EXPECT_EQ(search.hit(11).position, 7);
}

// A slow server with a short time-out of its own times out; the others are done long before.
TEST_F(ParallelSearchTest, SlowServerNeverHoldsUpTheOthers)
{
    // yaz-ztest waits the seconds a database named "SlowN" says before it answers a search.
    ParallelSearch search({z3950(QStringLiteral("Szybki"), m_first.port()), z3950(QStringLiteral("Wolny"), m_second.port(), QStringLiteral("Slow5"), 1),
                           sru(QStringLiteral("Szybki SRU"), m_first.port())});
    QElapsedTimer clock;
    clock.start();
    std::mutex mutex;
    // -1 means the two fast targets have not both been seen Done yet; the first callback that sees
    // them both Done records the elapsed time.
    qint64 othersDone = -1;
    search.onChanged = [&](int) {
        const std::lock_guard lock(mutex);
        const std::vector<ParallelSearch::TargetStatus> statuses = search.statuses();
        if (othersDone < 0 && statuses[0].state == ParallelSearch::State::Done && statuses[2].state == ParallelSearch::State::Done)
            othersDone = clock.elapsed();
    };
    search.start(QString(), {{u'@', QStringLiteral("3")}}, 3);
    ASSERT_TRUE(search.wait(20000));
    EXPECT_EQ(search.status(1).state, ParallelSearch::State::TimedOut);
    EXPECT_EQ(search.status(1).message, Z3950Text::timedOut());
    ASSERT_GE(othersDone, 0);
    // Under 900 ms is less than the slow target's 1 s time-out, so the fast targets finished
    // without waiting for it.
    EXPECT_LT(othersDone, 900);
    // 6 is 3 from each fast target; the timed-out target contributes no hits.
    EXPECT_EQ(search.hitCount(), 6);
}

// One abort stops every target at once, the slow ones in the middle of their waits.
TEST_F(ParallelSearchTest, OneAbortStopsAll)
{
    // Each server waits 10 s before answering a search and each time-out is 30 s, so without the
    // abort nothing would finish within the checks below.
    ParallelSearch search({z3950(QStringLiteral("Wolny 1"), m_first.port(), QStringLiteral("Slow10"), 30),
                           sru(QStringLiteral("Wolny 2"), m_second.port(), QStringLiteral("Slow10"), 30),
                           z3950(QStringLiteral("Wolny 3"), m_second.port(), QStringLiteral("Slow10"), 30)});
    search.start(QString(), {{u'@', QStringLiteral("3")}}, 3);
    QThread::msleep(500);
    EXPECT_FALSE(search.finished());
    QElapsedTimer clock;
    clock.start();
    search.abort();
    ASSERT_TRUE(search.wait(5000));
    // The whole abort, with every target still inside its 10 s wait, must take less than 1.5 s.
    EXPECT_LT(clock.elapsed(), 1500);
    for (const ParallelSearch::TargetStatus &status : search.statuses()) {
        EXPECT_EQ(status.state, ParallelSearch::State::Aborted) << status.name.toStdString();
        EXPECT_EQ(ParallelSearch::stateLabel(status.state), QStringLiteral("przerwano"));
    }
    // A new search after the abort runs again.
    search.start(QString(), {{u'@', QStringLiteral("3")}}, 1);
    search.abort();
    ASSERT_TRUE(search.wait(5000));
}

TEST_F(ParallelSearchTest, ChosenHitsSavedToAFile)
{
    // 2 hits are fetched from each of the two targets, which gives the 4 hits checked below.
    ParallelSearch search({z3950(QStringLiteral("Z39.50"), m_first.port()), sru(QStringLiteral("SRU"), m_second.port())});
    search.start(QString(), {{u'!', QStringLiteral("3")}}, 2);
    ASSERT_TRUE(search.wait(20000));
    const std::vector<ParallelSearch::Hit> hits = search.hits();
    ASSERT_EQ(hits.size(), 4u);
    QTemporaryDir dir;
    // Maps a target index to its server name, which save uses in its messages, for example "(SRU)"
    // in the message at the end.
    const auto name = [&search](int target) { return search.status(target).name; };
    // As received: the ISO 2709 records byte for byte, the MARC XML ones in UTF-8.
    const QString iso = dir.filePath(QStringLiteral("wyniki.mrc"));
    // With no encoding given, records are written as received.
    TargetRecords::Saved saved = TargetRecords::save(hits, name, iso, MarcFileWriter::Layout::Iso2709, std::nullopt);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(saved.written, 4);
    QFile file(iso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    for (const ParallelSearch::Hit &hit : hits) {
        if (hit.target == 0) {
            // The Z39.50 records appear verbatim in the file.
            EXPECT_TRUE(bytes.contains(hit.record.bytes));
        }
    }
    // In MARC-8 and as MARC XML: every record, read back to the same fields.
    for (const auto layout : {MarcFileWriter::Layout::Iso2709, MarcFileWriter::Layout::MarcXml}) {
        const QString path = dir.filePath(QStringLiteral("wyniki.out"));
        saved = TargetRecords::save(hits, name, path, layout, MarcEncoding::Marc8);
        ASSERT_TRUE(saved.error.isEmpty());
        EXPECT_EQ(saved.written, 4);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray written = out.readAll();
        std::vector<MarcRecord> back;
        if (layout == MarcFileWriter::Layout::MarcXml) {
            back = *MarcRecords::fromMarcXml(written);
        } else {
            // Steps from record to record using the record length held in the first five bytes of
            // each ISO 2709 leader.
            for (qsizetype at = 0; at < written.size(); at += written.mid(at, 5).toInt()) {
                back.push_back(*MarcRecords::fromIso2709(written.mid(at)));
            }
        }
        ASSERT_EQ(back.size(), 4u);
        // Records are read back in the same order as the hits they came from.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(back[i].fields, TargetRecords::marcRecord(hits[i].record)->fields) << i;
    }
    // A position without a record is told, not written.
    std::vector<ParallelSearch::Hit> withGap = hits;
    // Target 1, position 9, with an empty record: save skips it, so written stays 4.
    withGap.push_back({1, 9, TargetRecord{}});
    saved = TargetRecords::save(withGap, name, iso, MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8);
    EXPECT_EQ(saved.written, 4);
    // Exactly one message is produced, naming the position and the server's name.
    EXPECT_EQ(saved.messages, QStringList{QStringLiteral("Rekord 9 (SRU): serwer nie przysłał rekordu")});
}

} // namespace
