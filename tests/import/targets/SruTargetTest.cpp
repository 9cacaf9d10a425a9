// The SRU target against yaz-ztest's SRU side and against an HTTP server of the test's own that
// misbehaves.
#include "import/targets/SruTarget.h"

#include "import/charset/SharedConverters.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950/YazZtest.h"
#include "import/z3950/Z3950Connection.h"
#include "import/targets/FakeHttpServer.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The whole SRU address goes into the host field of the Z39.50 server settings; the timeout is in
// seconds.
Z3950Server sruAt(const QString &url, int timeoutSeconds = 5)
{
    Z3950Server server;
    server.name = QStringLiteral("SRU");
    server.host = url;
    server.timeoutSeconds = timeoutSeconds;
    return server;
}

// A well-formed answer with a hit count and no records, used as the start of an oversized body.
QByteArray emptyAnswer(int count)
{
    return "<searchRetrieveResponse><numberOfRecords>" + QByteArray::number(count) + "</numberOfRecords></searchRetrieveResponse>";
}

class SruAgainstYazZtest : public ::testing::Test
{
protected:
    // The test is skipped, not failed, on machines without yaz-ztest; once it is installed, a
    // failed start is a real failure.
    void SetUp() override
    {
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_ztest.start());
    }
    // The path names the database yaz-ztest serves; the test that follows uses an unknown name on
    // purpose.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/Default").arg(m_ztest.port()); }

    YazZtest m_ztest;
};

// The records of an SRU search are those yaz-client fetches over Z39.50, field for field, in
// pages of startRecord and maximumRecords. (Over SRU yaz-ztest's hit count is its own, fixed for
// a query: 21 for this one; only Z39.50 lets the term choose it.)
TEST_F(SruAgainstYazZtest, SearchAndPagesGiveTheZ3950Records)
{
    SruTarget target(sruAt(url()));
    // With a page size of four, the search itself loads positions 1 to 4, which the checks of
    // records 4 and 5 rely on.
    target.setPageSize(4);
    ASSERT_TRUE(target.open());
    const std::optional<int> hits = target.search(QString(), {{u'!', QStringLiteral("7")}});
    ASSERT_TRUE(hits) << target.errorString().toStdString();
    ASSERT_GE(*hits, 10);
    // search returns the count and hitCount keeps it for later calls.
    EXPECT_EQ(target.hitCount(), *hits);
    EXPECT_EQ(target.lastQuery(), QStringLiteral("dc.title = \"7*\""));
    // The search brought the first page; the rest comes in pages of four.
    EXPECT_EQ(target.record(4).form, TargetRecord::Form::MarcXml);
    EXPECT_EQ(target.record(5).form, TargetRecord::Form::Missing);
    // Fetching 1 to 10 asks only for what is not loaded yet, in further pages of four.
    ASSERT_TRUE(target.fetch(1, 10)) << target.errorString().toStdString();
    // yaz-client's records arrive as one run of ISO 2709 records, split below by the five-digit
    // length that opens each record.
    const QByteArray iso = m_ztest.yazClientRecords(QStringLiteral("24"), 10);
    qsizetype at = 0;
    for (int position = 1; position <= 10; ++position) {
        const TargetRecord record = target.record(position);
        ASSERT_EQ(record.form, TargetRecord::Form::MarcXml) << position;
        const int length = iso.mid(at, 5).toInt();
        ASSERT_GT(length, 0);
        const std::optional<MarcRecord> theirs = MarcRecords::fromIso2709(iso.mid(at, length));
        const std::optional<MarcRecord> ours = TargetRecords::marcRecord(record);
        ASSERT_TRUE(theirs && ours);
        // Only the fields are compared, record by record in order.
        EXPECT_EQ(ours->fields, theirs->fields) << position;
        at += length;
    }
    // Read by the import's MARC XML reader as the catalogue takes it.
    const my_record taken = TargetRecords::catalogueRecord(target.record(1), *SharedConverters::record_source(), false, ReaderMessages{});
    EXPECT_EQ(taken.identifier(), QStringLiteral("U"));
    EXPECT_EQ(taken.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aHow to program a computer"));
    EXPECT_EQ(taken.get_value(QStringLiteral("100A.1.1.1.1")), QStringLiteral("1"));
}

TEST_F(SruAgainstYazZtest, ADatabaseTheServerLacks)
{
    // The database name is the last part of the path; yaz-ztest answers an unknown one with HTTP
    // 404, and search reports that status code and returns no count.
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/Nodb").arg(m_ztest.port())));
    ASSERT_TRUE(target.open());
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("3")}}));
    EXPECT_EQ(target.errorString(), QStringLiteral("Serwer SRU odpowiedział kodem HTTP 404"));
}

TEST(SruTarget, AddressesItRefuses)
{
    // An address with no host, a scheme other than HTTP, or a space in the host is refused by open
    // itself, before any request.
    for (const char *url : {"http://", "ftp://x.org/sru", "http:// spaces/"}) {
        SruTarget target(sruAt(QString::fromLatin1(url)));
        EXPECT_FALSE(target.open()) << url;
        EXPECT_TRUE(target.errorString().startsWith(QStringLiteral("Błędny adres serwera SRU"))) << url;
    }
}

TEST(SruTarget, SilentServerTimesOut)
{
    // The fake server never answers: it holds the connection for up to five seconds, ending early
    // once the server is stopped.
    FakeHttpServer server([](const QByteArray &, const auto &, const std::atomic<bool> &stopped) {
        for (int i = 0; i < 100 && !stopped; ++i)
            QThread::msleep(50);
    });
    // One-second timeout; the elapsed check allows slack but stays well below the five seconds the
    // server would wait.
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port()), 1));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
    EXPECT_EQ(target.errorString(), Z3950Text::timedOut());
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(SruTarget, AbortFromAnotherThreadEndsTheWait)
{
    FakeHttpServer server([](const QByteArray &, const auto &, const std::atomic<bool> &stopped) {
        for (int i = 0; i < 100 && !stopped; ++i)
            QThread::msleep(50);
    });
    // The 30 s timeout cannot end the wait within the 2 s checked below; only abort can.
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port()), 30));
    // abort is called from another thread while search is blocked waiting, 300 ms after the start.
    std::thread stopper([&target] {
        QThread::msleep(300);
        target.abort();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
    stopper.join();
    EXPECT_EQ(target.errorString(), Z3950Text::aborted());
    EXPECT_LT(clock.elapsed(), 2000);
    // It stays aborted until reset.
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
    target.resetAbort();
}

TEST(SruTarget, AnswerOverTheCapIsRefused)
{
    FakeHttpServer server([](const QByteArray &, const auto &send, const std::atomic<bool> &) {
        // The body is a valid answer padded with 3 MiB of spaces, three times the cap set below.
        const QByteArray body = emptyAnswer(1) + QByteArray(3 * 1024 * 1024, ' ');
        send(FakeHttpServer::answer(body));
    });
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port())));
    target.setMaxAnswer(1024 * 1024);
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
    // The error names the cap that was set, not the size of the body.
    EXPECT_EQ(target.errorString(), SruHttp::tooLarge(1024 * 1024));
}

TEST(SruTarget, AnswersThatAreNoSru)
{
    struct Case {
        QByteArray answer;
        QString error;
    } const cases[] = {
        {FakeHttpServer::answer("<html>Server error</html>", 500), QStringLiteral("Serwer SRU odpowiedział kodem HTTP 500")},
        {FakeHttpServer::answer("<html>Hello</html>"), QStringLiteral("Błędna odpowiedź serwera SRU")},
        {QByteArray("garbage\r\n\r\n"), QString()},
    };
    for (const Case &c : cases) {
        // Each case gets its own server, closed when it goes out of scope at the end of the loop
        // body.
        FakeHttpServer server([&c](const QByteArray &, const auto &send, const std::atomic<bool> &) { send(c.answer); });
        SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port())));
        EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
        if (!c.error.isEmpty())
            EXPECT_EQ(target.errorString(), c.error);
        else
            EXPECT_FALSE(target.errorString().isEmpty());
    }
    // Nothing listens.
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(YazZtest::freePort())));
    EXPECT_FALSE(target.search(QString(), {{u'!', QStringLiteral("x")}}));
    EXPECT_EQ(target.errorString(), Z3950Text::cannotConnect());
}

// A server that sends fewer records than a page asks for, then none: what it did not send is
// asked for again, and what it never sends is missing, not asked for forever.
TEST(SruTarget, ShortPagesAreAskedForAgain)
{
    std::atomic<int> served{0};
    // The first request gets position 1 and the second gets position 2; every later request gets
    // no records, all with a count of four.
    FakeHttpServer server([&served](const QByteArray &, const auto &send, const std::atomic<bool> &) {
        ++served;
        QByteArray records;
        if (served <= 2) {
            const QByteArray position = QByteArray::number(served == 1 ? 1 : 2);
            records = "<records><record><recordPacking>xml</recordPacking><recordData><record xmlns=\"http://www.loc.gov/MARC21/slim\">"
                      "<leader>00000nam a2200000 a 4500</leader></record></recordData><recordPosition>" + position + "</recordPosition></record></records>";
        }
        send(FakeHttpServer::answer("<searchRetrieveResponse><numberOfRecords>4</numberOfRecords>" + records + "</searchRetrieveResponse>"));
    });
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port())));
    target.setPageSize(4);
    // The search takes the first page of four but gets one record, so 2 to 4 stay to be fetched.
    ASSERT_EQ(target.search(QString(), {{u'!', QStringLiteral("x")}}), 4);
    ASSERT_TRUE(target.fetch(1, 4)) << target.errorString().toStdString();
    // Three requests: the search, the fetch that brings record 2, and the fetch that brings
    // nothing, after which 3 and 4 are marked missing.
    EXPECT_EQ(served, 3);
    EXPECT_EQ(target.record(1).form, TargetRecord::Form::MarcXml);
    EXPECT_EQ(target.record(2).form, TargetRecord::Form::MarcXml);
    EXPECT_EQ(target.record(3).form, TargetRecord::Form::Missing);
    EXPECT_EQ(target.record(4).form, TargetRecord::Form::Missing);
    // The repeat fetch sends no request: positions marked missing are not asked for again.
    EXPECT_TRUE(target.fetch(1, 4));
    EXPECT_EQ(served, 3);
}

// A server that knows MARC XML only by the schema's identifier is asked again by it.
TEST(SruTarget, SchemaByItsIdentifier)
{
    std::atomic<int> served{0};
    // Any request naming the schema by its short name gets diagnostic 66 with that name as its
    // details; any other request gets one record.
    FakeHttpServer server([&served](const QByteArray &request, const auto &send, const std::atomic<bool> &) {
        ++served;
        if (request.contains("recordSchema=marcxml&")) {
            send(FakeHttpServer::answer("<searchRetrieveResponse><numberOfRecords>1</numberOfRecords><diagnostics><diagnostic>"
                                        "<uri>info:srw/diagnostic/1/66</uri><details>marcxml</details></diagnostic></diagnostics>"
                                        "</searchRetrieveResponse>"));
            return;
        }
        send(FakeHttpServer::answer("<searchRetrieveResponse><numberOfRecords>1</numberOfRecords><records><record><recordData>"
                                    "<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>00000nam a2200000 a 4500</leader></record>"
                                    "</recordData></record></records></searchRetrieveResponse>"));
    });
    SruTarget target(sruAt(QStringLiteral("http://127.0.0.1:%1/db").arg(server.port())));
    ASSERT_EQ(target.search(QString(), {{u'!', QStringLiteral("x")}}), 1) << target.errorString().toStdString();
    // The refusal makes the target repeat the search once with the schema's identifier instead of
    // its name.
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(server.lastRequest().contains("recordSchema=info%3Asrw%2Fschema%2F1%2Fmarcxml-v1.1&")) << server.lastRequest().constData();
    // That record has neither packing nor position, and still lands at position 1 as MARC XML.
    EXPECT_EQ(target.record(1).form, TargetRecord::Form::MarcXml);
}

} // namespace
