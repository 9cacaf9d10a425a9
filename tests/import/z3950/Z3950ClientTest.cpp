/*
 * Exercises Z3950Client over TCP, first against a real yaz-ztest process through YazZtest, then
 * against FakeZ3950Server scripts that play chosen answers and faults. A client must connect(),
 * which runs the init exchange, before it can search, present or scan. present and the browser
 * calls then work on the result set of the last search. Fault tests check three things: the text
 * left in errorString(), whether the connection stays open, and how many connections the fake
 * server saw, as reported by finish(). Answer-structure tests decode hand-built PDUs with Decodec
 * and read them through Z3950Answers directly, with no socket.
 */
#include "import/z3950/Z3950Client.h"

#include "import/charset/converter.h"
#include "import/z3950/Z3950Answers.h"
#include "import/z3950/FakeZ3950Server.h"
#include "import/z3950/YazZtest.h"
#include "import/marcrecord/MarcRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace {

// Only port, database and timeout are set; host keeps its default, which every test here uses to
// reach a server on this machine.
Z3950Server serverAt(int port, int timeoutSeconds = 5)
{
    Z3950Server server;
    server.port = port;
    server.database = QStringLiteral("Default");
    server.timeoutSeconds = timeoutSeconds;
    return server;
}

class AgainstYazZtest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp and skips the test body, so machines without yaz-ztest still
        // pass. A failed start or connect fails the test with the client's error text.
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_ztest.start());
        ASSERT_TRUE(m_client.connect(serverAt(m_ztest.port()))) << m_client.errorString().toStdString();
    }

    YazZtest m_ztest;
    Z3950Client m_client;
};

TEST_F(AgainstYazZtest, SearchAndPresentGiveYazClientsRecords)
{
    m_client.setPresentChunk(10); // three requests: 10, 10 and 4
    // An empty expression joins every given criterion with and. yaz-ztest answers a numeric term
    // with that many hits, so "24" gives 24.
    const std::optional<int> hits = m_client.search(QString(), {{u'@', QStringLiteral("24")}});
    ASSERT_TRUE(hits) << m_client.errorString().toStdString();
    EXPECT_EQ(*hits, 24);
    EXPECT_EQ(m_client.hitCount(), 24);
    ASSERT_TRUE(m_client.present(1, 24)) << m_client.errorString().toStdString();
    ASSERT_EQ(m_client.fetchedPrefix(), 24);
    ASSERT_EQ(m_client.records().size(), 24u);
    QByteArray ours;
    for (int i = 1; i <= 24; ++i) {
        EXPECT_TRUE(m_client.hasRecord(i)) << i;
        // records() holds the contiguous fetched prefix in order, so index i-1 is record i.
        EXPECT_TRUE(m_client.records()[std::size_t(i - 1)] == m_client.record(i)) << i;
        ours += m_client.record(i);
    }
    // yaz-client runs the same search against the same server, and its raw MARC dump must equal
    // our records joined byte for byte.
    const QByteArray theirs = m_ztest.yazClientRecords(QStringLiteral("24"), 24);
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
}

TEST_F(AgainstYazZtest, EveryCriterionKindAndOperatorIsAccepted)
{
    const QList<Z3950Criterion> criteria{{u'@', QStringLiteral("3")}, {u'!', QStringLiteral("Pan Tadeusz")},
                                         {u'&', QStringLiteral("5")},  {u'$', QStringLiteral("83-01-00000-1")},
                                         {u'#', QStringLiteral("7")},  {u'^', QStringLiteral("8")}};
    // The last expression uses all six criteria, one for each entry in the list.
    for (const char *expression : {"", "1+2/3", "(1+2)/3*4+5*6"}) {
        const std::optional<int> hits = m_client.search(QString::fromLatin1(expression), criteria);
        EXPECT_TRUE(hits) << expression << ": " << m_client.errorString().toStdString();
    }
    // A criterion without a term is left out: "1*2" with 2 empty is criterion 1 alone.
    EXPECT_EQ(m_client.search(QStringLiteral("1*2"), {{u'!', QStringLiteral("9")}, {u'@', QString()}}), 9);
    // A parse failure returns before anything is sent, so the session stays open.
    EXPECT_FALSE(m_client.search(QStringLiteral("1*"), criteria));
    EXPECT_EQ(m_client.errorString(), QStringLiteral("Niekompletne wyrażenie wyszukiwawcze"));
    EXPECT_TRUE(m_client.isConnected());
}

// Asked for MARC XML, yaz-ztest sends its records as MARC XML; each is kept as the ISO 2709
// record in UTF-8 it stands for, field for field the record yaz-client fetches as MARC 21.
TEST_F(AgainstYazZtest, MarcXmlGivesTheSameFields)
{
    Z3950Server server = serverAt(m_ztest.port());
    server.syntax = MarcRecords::xmlSyntax();
    // A second connect on the same client, this time asking for MARC XML.
    ASSERT_TRUE(m_client.connect(server)) << m_client.errorString().toStdString();
    ASSERT_EQ(m_client.search(QString(), {{u'!', QStringLiteral("5")}}), 5);
    ASSERT_TRUE(m_client.present(1, 5)) << m_client.errorString().toStdString();
    // An empty notice means the records came as XML and no fallback to MARC 21 was needed.
    EXPECT_TRUE(m_client.lastNotice().isEmpty());
    const QByteArray iso = m_ztest.yazClientRecords(QStringLiteral("5"), 5);
    qsizetype at = 0;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(m_client.hasRecord(i)) << i;
        EXPECT_EQ(m_client.recordSyntax(i), MarcRecords::xmlSyntax());
        // Leader position 9 is the MARC 21 character-coding byte.
        EXPECT_EQ(m_client.record(i).at(9), 'a'); // UTF-8
        // The dump is a run of ISO 2709 records, each starting with its total length in five
        // digits. For example, a leader beginning 00512 spans 512 bytes, and `at` moves on by that
        // much.
        const int length = iso.mid(at, 5).toInt();
        ASSERT_GT(length, 0);
        const std::optional<MarcRecord> theirs = MarcRecords::fromIso2709(iso.mid(at, length));
        const std::optional<MarcRecord> ours = MarcRecords::fromIso2709(m_client.record(i));
        ASSERT_TRUE(theirs && ours);
        // Only the fields are compared, so leader and directory bytes need not agree.
        EXPECT_EQ(ours->fields, theirs->fields) << i;
        at += length;
    }
}

TEST_F(AgainstYazZtest, Scan)
{
    const std::optional<QStringList> terms = m_client.scan({u'!', QStringLiteral("a")}, 4);
    ASSERT_TRUE(terms) << m_client.errorString().toStdString();
    // Scanning from "a" returns the first four YazZtest::words() entries in order, without their
    // counts.
    EXPECT_EQ(*terms, (QStringList{QStringLiteral("ADAM"), QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("DELTA")}));
    ASSERT_EQ(m_client.lastScan().size(), 4);
    // lastScan keeps each term's record count; ALFA carries 5 in YazZtest::words().
    EXPECT_EQ(m_client.lastScan()[1].count, 5);
}

TEST_F(AgainstYazZtest, BrowserSourceOverTheHits)
{
    // The browser calls take positions as decimal strings from 1 to the hit count. Stepping past
    // either end, or asking for lines beyond the count, gives an empty optional.
    ASSERT_EQ(m_client.search(QString(), {{u'!', QStringLiteral("3")}}), 3);
    EXPECT_EQ(m_client.first(), QStringLiteral("1"));
    EXPECT_EQ(m_client.last(), QStringLiteral("3"));
    EXPECT_EQ(m_client.next(QStringLiteral("2")), QStringLiteral("3"));
    EXPECT_FALSE(m_client.next(QStringLiteral("3")));
    EXPECT_FALSE(m_client.previous(QStringLiteral("1")));
    EXPECT_FALSE(m_client.lines(QStringLiteral("4")));
    // A search alone fetches no records; record() is empty until a present or a lines call.
    EXPECT_EQ(m_client.fetchedPrefix(), 0);
    EXPECT_TRUE(m_client.record(2).isEmpty());
    // Lines are fetched on demand.
    const std::optional<QStringList> lines = m_client.lines(QStringLiteral("2"));
    ASSERT_TRUE(lines) << m_client.errorString().toStdString();
    EXPECT_TRUE(m_client.hasRecord(2));
    EXPECT_EQ(lines->first(), QStringLiteral("\x1bSB\x1aHow to program a computer / Jack Collins\x1bS\x1a"));
    EXPECT_TRUE(lines->contains(QStringLiteral("245Z.1.1.1.1=^aHow to program a computer"))) << lines->join(u'\n').toStdString();
    // displayText begins with the same title, without the control characters that wrap it in the
    // first display line.
    EXPECT_TRUE(m_client.displayText(2).startsWith(QStringLiteral("How to program a computer / Jack Collins\n")));
    int chosen = 0;
    // action calls onChosen only for "*"; "!" leaves chosen at 0.
    m_client.onChosen = [&chosen](int position) { chosen = position; };
    m_client.action(QStringLiteral("3"), QStringLiteral("!"));
    EXPECT_EQ(chosen, 0);
    m_client.action(QStringLiteral("3"), QStringLiteral("*"));
    EXPECT_EQ(chosen, 3);
}

TEST_F(AgainstYazZtest, LogHoldsEveryMessageReceived)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("z3950.log"));
    // Every received message is written raw to the log. Decoding the file must therefore give
    // exactly the search answer, then the present answer, and nothing else.
    m_client.setLogFile(log);
    ASSERT_TRUE(m_client.search(QString(), {{u'@', QStringLiteral("2")}}));
    ASSERT_TRUE(m_client.present(1, 2));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    MemorySource source(bytes);
    Decodec decoder(source);
    const auto search = decoder.read();
    const auto present = decoder.read();
    ASSERT_TRUE(search && present);
    EXPECT_TRUE(search->is(Ber::Context, 23));
    EXPECT_TRUE(present->is(Ber::Context, 25));
    // The reader ends exactly at the file's end: nothing else was logged.
    EXPECT_EQ(source.position(), bytes.size());
}

// --- faults, against a server of the test's own ---------------------------------------------------

using Peer = FakeZ3950Server::Peer;

// Answers the initialisation, then runs `then` on the search.
FakeZ3950Server::Script afterInit(std::function<void(Peer &)> then, bool scan = true)
{
    // The init request is read and answered before anything else, and a null request means the
    // client has gone. scan=false makes the init answer leave scan out, which RefusalsAndClose
    // uses.
    return [then = std::move(then), scan](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::initResponse(true, scan));
        then(peer);
    };
}

TEST(Z3950Faults, ClosedMidAnswer)
{
    // Part of an answer came, so the request is not repeated: a search tells its own text, a
    // present the connection's.
    for (const bool search : {true, false}) {
        // With search set, the search answer is cut after five bytes. Otherwise the search is
        // answered in full and the present answer is cut after nine bytes.
        FakeZ3950Server server(afterInit([search](Peer &peer) {
            if (!peer.request())
                return;
            if (search) {
                peer.send(FakeZ3950Server::searchResponse(7).left(5));
                return;
            }
            peer.send(FakeZ3950Server::searchResponse(7));
            if (peer.request())
                peer.send(FakeZ3950Server::presentResponse({FakeZ3950Server::marcRecord({{"001", "1"}})}).left(9));
        }));
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        if (search) {
            EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
            EXPECT_EQ(client.errorString(), QStringLiteral("Przerwane połączenie"));
            EXPECT_TRUE(client.lastReport().isEmpty());
        } else {
            ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 7);
            EXPECT_FALSE(client.present(1, 1));
            EXPECT_EQ(client.errorString(), QStringLiteral("Połączenie zostało przerwane"));
        }
        EXPECT_FALSE(client.isConnected());
        // One connection only: a partly answered request is never retried on a new session.
        EXPECT_EQ(server.finish(), 1);
    }
}

TEST(Z3950Client, SearchLeavesItsReport)
{
    FakeZ3950Server server(afterInit([](Peer &peer) {
        if (peer.request())
            peer.send(FakeZ3950Server::searchResponse(7));
        if (peer.request())
            peer.send(FakeZ3950Server::searchResponse(0));
        peer.waitForClose();
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    EXPECT_TRUE(client.lastReport().isEmpty());
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 7);
    // Each successful search replaces lastReport with its hit count.
    EXPECT_EQ(client.lastReport(), QStringLiteral("Znaleziono 7 elementów."));
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("y")}}), 0);
    EXPECT_EQ(client.lastReport(), QStringLiteral("Znaleziono 0 elementów."));
    EXPECT_FALSE(client.search(QStringLiteral("1+"), {{u'@', QStringLiteral("y")}}));
    // The parse failure clears the report before anything is sent.
    EXPECT_TRUE(client.lastReport().isEmpty());
    client.close();
}

// A server that drops the connection once the session is initialised (as one does with a session
// left idle), then serves a second connection with `second`.
TEST(Z3950Faults, DroppedIdleConnectionIsOpenedAgain)
{
    // After the init, this script does nothing more, so the server hangs up and the next script
    // serves the reconnect.
    const auto dropAfterInit = afterInit([](Peer &) {});
    const auto answerSearch = afterInit([](Peer &peer) {
        if (peer.request())
            peer.send(FakeZ3950Server::searchResponse(3));
        peer.waitForClose();
    });
    const auto answerScan = afterInit([](Peer &peer) {
        // A scan answer with status 0 and no terms, which is enough for scan to succeed.
        if (peer.request())
            peer.send(Codec::constructed(Ber::Context, 36, Codec::integer(Ber::Context, 4, 0) + Codec::integer(Ber::Context, 5, 0)));
        peer.waitForClose();
    });
    // It does not even read the init request, so the reconnect fails.
    const auto refuse = [](Peer &) {};
    {
        // One script per connection, in the order given.
        FakeZ3950Server server({dropAfterInit, answerSearch});
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server has hung up
        // search finds the idle connection gone, opens a new session and sends the request again,
        // so the hits still arrive and the client stays connected.
        EXPECT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 3) << client.errorString().toStdString();
        EXPECT_TRUE(client.isConnected());
        client.close();
        EXPECT_EQ(server.finish(), 2);
    }
    {
        FakeZ3950Server server({dropAfterInit, answerScan});
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // scan reconnects the same way and succeeds against answerScan.
        EXPECT_TRUE(client.scan({u'!', QStringLiteral("a")}, 3)) << client.errorString().toStdString();
        client.close();
        EXPECT_EQ(server.finish(), 2);
    }
    {
        // The second connection fails as well: the first failure is told, once.
        FakeZ3950Server server({dropAfterInit, refuse});
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
        // The error is the one from the dropped first connection, not a second message from the
        // failed reconnect.
        EXPECT_EQ(client.errorString(), QStringLiteral("Przerwane połączenie"));
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(server.finish(), 2);
    }
    {
        // A present is not repeated: a new session would not know the result set.
        FakeZ3950Server server({afterInit([](Peer &peer) {
                                    if (peer.request())
                                        peer.send(FakeZ3950Server::searchResponse(3));
                                }),
                                answerSearch},
                               500);
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The first script answers the search and returns. present finds the connection gone and
        // does not reconnect, so finish() counts one connection and answerSearch never runs.
        EXPECT_FALSE(client.present(1, 3));
        EXPECT_EQ(client.errorString(), QStringLiteral("Połączenie zostało przerwane"));
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(server.finish(), 1);
    }
}

TEST(Z3950Faults, MessageCapIsFarBelowGigabytes)
{
    // An answer announcing 5 MiB, then the server hangs up.
    const QByteArray announced = QByteArray::fromHex("B783500000");
    // The answer announces 5 MiB. With cap 0 the 4 MiB default applies, so the length alone is
    // refused as too large. With an 8 MiB cap the length is accepted, and the read then meets the
    // closed connection.
    for (const qint64 cap : {qint64(0), qint64(8) << 20}) {
        FakeZ3950Server server(afterInit([announced](Peer &peer) {
            if (peer.request())
                peer.send(announced);
        }));
        Z3950Client client;
        // A cap of 0 means setMaxMessageSize is never called.
        if (cap != 0)
            client.setMaxMessageSize(cap);
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
        EXPECT_EQ(client.errorString(), cap == 0 ? BerText::tooLarge() : QStringLiteral("Przerwane połączenie"));
    }
    EXPECT_EQ(Decodec::kDefaultMaxMessage, 4 * 1024 * 1024);
}

TEST(Z3950Faults, SilentServerTimesOut)
{
    FakeZ3950Server server(afterInit([](Peer &peer) {
        if (peer.request())
            peer.waitForClose();
    }));
    Z3950Client client;
    // A 1-second timeout. The bound of 3000 ms below checks that the wait ends near it instead of
    // hanging.
    ASSERT_TRUE(client.connect(serverAt(server.port(), 1)));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
    EXPECT_EQ(client.errorString(), QStringLiteral("Brak odpowiedzi w zadanym czasie"));
    EXPECT_LT(timer.elapsed(), 3000);
    client.close();
}

TEST(Z3950Faults, AbortFromAnotherThreadEndsTheWait)
{
    FakeZ3950Server server(afterInit([](Peer &peer) {
        if (peer.request())
            peer.waitForClose();
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port(), 30)));
    // abort comes from another thread while search is waiting, and must end the wait long before
    // the 30-second timeout.
    std::thread aborter([&client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.abort();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
    aborter.join();
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(client.errorString(), QStringLiteral("Operacja została przerwana"));
    EXPECT_FALSE(client.isConnected());
    // The abort stays until it is reset: no operation runs, nor a connect.
    EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
    EXPECT_EQ(client.errorString(), QStringLiteral("Operacja została przerwana"));
    // A pending abort blocks connect as well, and no second connection reaches the server.
    EXPECT_FALSE(client.connect(serverAt(server.port())));
    EXPECT_EQ(client.errorString(), QStringLiteral("Operacja została przerwana"));
    EXPECT_EQ(server.finish(), 1);
}

TEST(Z3950Faults, AbortBeforeTheJobIsKept)
{
    FakeZ3950Server server(afterInit([](Peer &peer) {
        if (peer.request())
            peer.send(FakeZ3950Server::searchResponse(2));
        peer.waitForClose();
    }));
    Z3950Client client;
    // The job is set up (resetAbort), then aborted before it begins: it must not run.
    client.resetAbort();
    client.abort();
    QElapsedTimer timer;
    timer.start();
    // A numeric address and a name that needs a lookup must both stop at the pending abort, fast
    // enough to meet the 1000 ms bound.
    for (const char *host : {"127.0.0.1", "localhost"}) {
        Z3950Server address = serverAt(server.port());
        address.host = QString::fromLatin1(host);
        EXPECT_FALSE(client.connect(address)) << host;
        EXPECT_EQ(client.errorString(), QStringLiteral("Operacja została przerwana")) << host;
        EXPECT_FALSE(client.isConnected());
    }
    EXPECT_LT(timer.elapsed(), 1000);
    // The next job: reset, then it runs (a name is looked up).
    client.resetAbort();
    Z3950Server named = serverAt(server.port());
    named.host = QStringLiteral("localhost");
    // After resetAbort the same client connects by name and runs normally.
    ASSERT_TRUE(client.connect(named)) << client.errorString().toStdString();
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 2);
    client.close();
    EXPECT_FALSE(client.isConnected());
}

TEST(Z3950Faults, AbsurdLengthAndDepth)
{
    for (const QByteArray &answer : {QByteArray::fromHex("B784FFFFFFF0"), QByteArray::fromHex("B7850000000001")}) {
        FakeZ3950Server server(afterInit([answer](Peer &peer) {
            if (peer.request())
                peer.send(answer);
        }));
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
        EXPECT_EQ(client.errorString(), answer.size() == 6 ? BerText::tooLarge() : BerText::badLength());
        EXPECT_FALSE(client.isConnected());
    }
}

TEST(Z3950Faults, MalformedAndMissingRecordsAreMissing)
{
    // truncated loses its last ten bytes, and nonDigit has a letter in the leading length digits.
    // With an empty record and a bare "00000", they make four unusable records after one good one.
    const QByteArray good = FakeZ3950Server::marcRecord({{"001", "1"}, {"245", "10\x1f" "aDobry"}});
    QByteArray truncated = good;
    truncated.chop(10);
    QByteArray nonDigit = good;
    nonDigit[2] = 'x';
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(5));
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::presentResponse({good, truncated, nonDigit, QByteArray(), "00000"}));
        peer.waitForClose();
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 5);
    ASSERT_TRUE(client.present(1, 5)) << client.errorString().toStdString();
    // Unusable records still count toward the prefix, but hasRecord is false for them and record()
    // gives kMissing.
    ASSERT_EQ(client.fetchedPrefix(), 5);
    EXPECT_EQ(client.record(1), good);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_FALSE(client.hasRecord(i));
        EXPECT_EQ(client.record(i), Z3950Answers::kMissing);
    }
    // A missing record displays as one placeholder line.
    EXPECT_EQ(client.displayLines(3), QStringList{QStringLiteral("\x1bSB\x1a" "Brak rekordu\x1bS\x1a")});
    client.close();
}

TEST(Z3950Records, ShortPresentAnswersAreAskedForAgain)
{
    QList<QByteArray> records;
    for (int i = 1; i <= 4; ++i)
        records << FakeZ3950Server::marcRecord({{"001", QByteArray::number(i)}});
    QList<int> starts;
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(4));
        // Two records at most an answer, then none at all.
        while (const auto request = peer.request()) {
            const BerElement *start = request->child(Ber::Context, 30);
            // Context tag 30 of the request holds the start position, taken as 0 when absent.
            starts << int(start ? start->integer().value_or(0) : 0);
            const int from = starts.last();
            // At most two records per answer, and none from position 4 on.
            peer.send(FakeZ3950Server::presentResponse(from <= 3 ? records.mid(from - 1, 2) : QList<QByteArray>()));
        }
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 4);
    ASSERT_TRUE(client.present(1, 4)) << client.errorString().toStdString();
    // The first answer covered 1 to 2, so the client asked again from 3 and got 3 to 4 in one more
    // request.
    EXPECT_EQ(starts, (QList<int>{1, 3}));
    ASSERT_EQ(client.fetchedPrefix(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(client.record(i + 1), records[i]);
    ASSERT_TRUE(client.present(4, 1)); // the server has none there any more
    client.close();
}

TEST(Z3950Records, AHugeHitCountKeepsOnlyWhatIsFetched)
{
    // The server says 2^31 − 1 hits; the last one is asked for first. Only its chunk is kept.
    const QByteArray record = FakeZ3950Server::marcRecord({{"001", "last"}, {"245", "10\x1f" "aOstatni"}});
    QList<QPair<int, int>> asked;
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(INT_MAX));
        while (const auto request = peer.request()) {
            const BerElement *start = request->child(Ber::Context, 30);
            const BerElement *number = request->child(Ber::Context, 29);
            asked << qMakePair(int(start ? start->integer().value_or(0) : 0), int(number ? number->integer().value_or(0) : 0));
            // Tag 29 holds the number of records asked for, and the fake sends that many copies.
            peer.send(FakeZ3950Server::presentResponse(QList<QByteArray>(asked.last().second, record)));
        }
    }));
    Z3950Client client;
    client.setPresentChunk(50);
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), INT_MAX);
    EXPECT_EQ(client.last(), QStringLiteral("2147483647"));
    const std::optional<QStringList> lines = client.lines(QStringLiteral("2147483647"));
    ASSERT_TRUE(lines) << client.errorString().toStdString();
    EXPECT_EQ(lines->first(), QStringLiteral("\x1bSB\x1a" "Ostatni\x1bS\x1a"));
    // 2147483601 … 2147483647: the chunk of fifty the position falls in, cut at the hit count.
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{2147483601, 47}}));
    EXPECT_EQ(client.record(INT_MAX), record);
    EXPECT_EQ(client.record(2147483601), record);
    EXPECT_TRUE(client.record(2147483600).isEmpty());
    EXPECT_TRUE(client.record(1).isEmpty());
    // The detached chunk is kept apart from the prefix: fetchedPrefix stays 0 and records() stays
    // empty, yet hasRecord and record() still find it.
    EXPECT_EQ(client.fetchedPrefix(), 0);
    EXPECT_TRUE(client.records().empty());
    EXPECT_TRUE(client.hasRecord(INT_MAX));
    // No record follows the hit count, so next gives nothing past INT_MAX.
    EXPECT_FALSE(client.next(QStringLiteral("2147483647")));
    client.close();
}

TEST(Z3950Records, FetchedPrefixGrowsOverGaps)
{
    QList<QByteArray> records;
    for (int i = 1; i <= 6; ++i)
        records << FakeZ3950Server::marcRecord({{"001", QByteArray::number(i)}});
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(6));
        while (const auto request = peer.request()) {
            // This script reads tags 30 and 29 without checking that they are present.
            const int start = int(request->child(Ber::Context, 30)->integer().value_or(1));
            const int number = int(request->child(Ber::Context, 29)->integer().value_or(0));
            peer.send(FakeZ3950Server::presentResponse(records.mid(start - 1, number)));
        }
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'@', QStringLiteral("x")}}), 6);
    ASSERT_TRUE(client.present(4, 2));
    // Records 4 to 5 are held, but position 1 is not, so the prefix is still 0.
    EXPECT_EQ(client.fetchedPrefix(), 0);
    ASSERT_TRUE(client.present(1, 2));
    EXPECT_EQ(client.fetchedPrefix(), 2);
    ASSERT_EQ(client.records().size(), 2u);
    ASSERT_TRUE(client.present(3, 1));
    // Filling position 3 joins 1 to 2 with the earlier 4 to 5, so the prefix jumps from 2 to 5.
    // Position 6 was never fetched.
    EXPECT_EQ(client.fetchedPrefix(), 5);
    ASSERT_EQ(client.records().size(), 5u);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(client.records()[std::size_t(i - 1)], records[i - 1]) << i;
    EXPECT_TRUE(client.record(6).isEmpty());
    client.close();
}

TEST(Z3950Faults, RefusalsAndClose)
{
    {
        FakeZ3950Server server([](Peer &peer) {
            if (peer.request())
                peer.send(FakeZ3950Server::initResponse(false));
        });
        Z3950Client client;
        // A refused init makes connect itself fail.
        EXPECT_FALSE(client.connect(serverAt(server.port())));
        EXPECT_EQ(client.errorString(), QStringLiteral("Błąd odpowiedzi na polecenie inicjujace"));
    }
    {
        FakeZ3950Server server(afterInit([](Peer &peer) {
            if (peer.request())
                peer.send(FakeZ3950Server::close("za dużo połączeń"));
        }));
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        EXPECT_FALSE(client.search(QString(), {{u'@', QStringLiteral("x")}}));
        EXPECT_EQ(client.errorString(), QStringLiteral("Serwer zakończył połączenie: za dużo połączeń"));
    }
    {
        // Here the init answer leaves scan out, and scan fails with the message checked below.
        FakeZ3950Server server(afterInit([](Peer &peer) { peer.waitForClose(); }, false));
        Z3950Client client;
        ASSERT_TRUE(client.connect(serverAt(server.port())));
        EXPECT_FALSE(client.scan({u'@', QStringLiteral("x")}, 5));
        EXPECT_EQ(client.errorString(), QStringLiteral("Serwer nie realizuje usługi SCAN"));
        client.close();
    }
    {
        Z3950Client client;
        // Nothing listens on a port freePort just found free, so the connection is refused.
        EXPECT_FALSE(client.connect(serverAt(YazZtest::freePort())));
        EXPECT_EQ(client.errorString(), QStringLiteral("Nie można nawiązać połączenia"));
    }
}

TEST(Z3950Faults, AnswerStructures)
{
    using B = Codec;
    const QByteArray external = B::constructed(Ber::Universal, Ber::External, B::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.5.10")));
    // A present answer with three integer fields followed by the given records part.
    const auto present = [](const QByteArray &records) {
        return B::constructed(Ber::Context, 25, B::integer(Ber::Context, 24, 1) + B::integer(Ber::Context, 25, 2) + B::integer(Ber::Context, 27, 0) + records);
    };
    struct Case {
        QByteArray answer;
        QString message;
    } const cases[] = {
        {FakeZ3950Server::searchResponse(1), QStringLiteral("Błędna struktura odpowiedzi (1)")},
        {present(B::constructed(Ber::Context, 28, B::constructed(Ber::Universal, Ber::Sequence, B::null(Ber::Context, 0)))),
         QStringLiteral("Błędna struktura odpowiedzi (1)")},
        {present(B::constructed(Ber::Context, 99, {})), QStringLiteral("Nieznana struktura odpowiedzi (2)")},
        {present(B::constructed(Ber::Context, 28,
                                B::constructed(Ber::Universal, Ber::Sequence, B::constructed(Ber::Context, 1, B::constructed(Ber::Context, 1, external))))),
         QStringLiteral("Nieznana struktura odpowiedzi (3)")},
        {present(B::constructed(Ber::Context, 130,
                                B::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.4.1")) + B::integer(Ber::Universal, Ber::Integer, 13)
                                    + B::string(Ber::Universal, Ber::VisibleString, "poza zakresem"))),
         QStringLiteral("Serwer Z39.50 zgłosił błąd 13: żądane rekordy są poza zakresem wyników (poza zakresem)")},
    };
    for (const Case &c : cases) {
        MemorySource source(c.answer);
        Decodec decoder(source);
        const auto pdu = decoder.read();
        ASSERT_TRUE(pdu);
        // readPresent works on the decoded PDU alone. The number in each message tells which
        // structure check stopped it.
        EXPECT_EQ(Z3950Answers::readPresent(*pdu).error, c.message);
    }
    // Scan refusals by status, when no term came.
    const auto scan = [](int status) {
        return B::constructed(Ber::Context, 36, B::integer(Ber::Context, 4, status) + B::integer(Ber::Context, 5, 0));
    };
    // Status 0 with no terms is not an error.
    const std::pair<int, QString> statuses[] = {
        {0, QString()},
        {1, QStringLiteral("Serwer Z39.50 nie pozwala na wyświetlenie listy haseł")},
        {2, QStringLiteral("Lista haseł spełniających krterium jest zbyt duża")},
        {6, QStringLiteral("Wystąpił błąd")},
    };
    for (const auto &[status, message] : statuses) {
        MemorySource source(scan(status));
        Decodec decoder(source);
        const auto pdu = decoder.read();
        ASSERT_TRUE(pdu);
        EXPECT_EQ(Z3950Answers::readScan(*pdu).error, message) << status;
    }
}

TEST(Z3950Records, Marc8ThroughAlaGivesPolishLetters)
{
    // "Łódź" and "Wąchock" in MARC-8: Ł is A1, the acute E2 and the ogonek F1 come before their letters.
    const QByteArray record = FakeZ3950Server::marcRecord(
        {{"001", "7"}, {"100", "1 \x1f" "aWi\xe2sniewski, \xa1ukasz"}, {"245", "10\x1f" "a\xa1\xe2od\xe2z \x1f" "bi W\xf1" "achock"}});
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(1));
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::presentResponse({record}));
        peer.waitForClose();
    }));
    Z3950Client client;
    // ala_win converts the MARC-8 bytes for display, while record() keeps the raw bytes the server
    // sent.
    client.setSourceConverter(std::make_shared<ala_win>());
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'!', QStringLiteral("Łódź")}}), 1);
    const QString text = client.displayText(1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Łódź i Wąchock / Wiśniewski, Łukasz\n"))) << text.toStdString();
    EXPECT_EQ(client.record(1), record);
    client.close();
}

// A server that answers the MARC XML asked for with a diagnostic in place of every record: the
// client asks again for MARC 21 and says so.
TEST(Z3950Records, MarcXmlRefusedFallsBackToMarc21)
{
    const QByteArray record = FakeZ3950Server::marcRecord({{"001", "1"}, {"245", "10\x1f" "aTytu\xc5\x82"}});
    QByteArray asked;
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(1));
        // Two present requests are expected: the first is answered with an empty record, the
        // second with the real one. Each request's syntax OID, under tag 104, is collected in
        // order.
        for (int i = 0; i < 2; ++i) {
            const std::optional<BerElement> request = peer.request();
            if (!request)
                return;
            const BerElement *syntax = request->child(Ber::Context, 104);
            asked += (syntax ? syntax->oid() : QStringLiteral("?")).toLatin1() + ' ';
            peer.send(FakeZ3950Server::presentResponse({i == 0 ? QByteArray() : record}));
        }
        peer.waitForClose();
    }));
    Z3950Client client;
    Z3950Server target = serverAt(server.port());
    target.syntax = MarcRecords::xmlSyntax();
    ASSERT_TRUE(client.connect(target));
    ASSERT_EQ(client.search(QString(), {{u'!', QStringLiteral("x")}}), 1);
    ASSERT_TRUE(client.present(1, 1)) << client.errorString().toStdString();
    client.close();
    server.finish();
    // The first request asked for MARC XML, and the retry asked for MARC 21.
    EXPECT_EQ(asked, QByteArrayLiteral("1.2.840.10003.5.109.10 1.2.840.10003.5.10 "));
    EXPECT_EQ(client.record(1), record);
    EXPECT_EQ(client.lastNotice(),
              QStringLiteral("Serwer nie przysłał rekordów w MARC XML (Serwer Z39.50 zgłosił błąd 14: błąd systemu przy przesyłaniu rekordów "
                             "(gone)); pobrano je w MARC 21"));
}

// A record the server calls UNIMARC, and one that is laid out as UNIMARC though called MARC 21,
// are told as such instead of being read as MARC 21.
TEST(Z3950Records, UnimarcIsToldNotRead)
{
    const QByteArray unimarc = FakeZ3950Server::marcRecord(
        {{"001", "1"}, {"100", "  \x1f" "a20040115d2003    k  y0polb0103    ba"}, {"200", "1 \x1f" "aLalka"}});
    const QByteArray marc21 = FakeZ3950Server::marcRecord({{"001", "2"}, {"245", "10\x1f" "aLalka"}});
    FakeZ3950Server server(afterInit([&](Peer &peer) {
        if (!peer.request())
            return;
        peer.send(FakeZ3950Server::searchResponse(3));
        if (!peer.request())
            return;
        // Each record with the syntax the server names for it: the second is called UNIMARC.
        using B = Codec;
        QByteArray list;
        // Record 2 carries MARC 21 bytes but is labelled UNIMARC. Record 3 is laid out as UNIMARC
        // but labelled MARC 21.
        const QList<QPair<QByteArray, QString>> records{{marc21, MarcRecords::marc21Syntax()},
                                                        {marc21, MarcRecords::unimarcSyntax()},
                                                        {unimarc, MarcRecords::marc21Syntax()}};
        for (const auto &[bytes, syntax] : records)
            list += B::constructed(
                Ber::Universal, Ber::Sequence,
                B::constructed(Ber::Context, 1,
                               B::constructed(Ber::Context, 1,
                                              B::constructed(Ber::Universal, Ber::External,
                                                             B::oid(Ber::Universal, Ber::ObjectIdentifier, syntax) + B::string(Ber::Context, 1, bytes)))));
        peer.send(B::constructed(Ber::Context, 25,
                                 B::integer(Ber::Context, 24, 3) + B::integer(Ber::Context, 25, 4) + B::integer(Ber::Context, 27, 0)
                                     + B::constructed(Ber::Context, 28, list)));
        peer.waitForClose();
    }));
    Z3950Client client;
    ASSERT_TRUE(client.connect(serverAt(server.port())));
    ASSERT_EQ(client.search(QString(), {{u'!', QStringLiteral("Lalka")}}), 3);
    ASSERT_TRUE(client.present(1, 3)) << client.errorString().toStdString();
    // Record 1 is MARC 21 both by label and by layout.
    EXPECT_FALSE(client.isUnimarc(1));
    EXPECT_EQ(client.recordSyntax(2), MarcRecords::unimarcSyntax());
    EXPECT_TRUE(client.isUnimarc(2));
    // Record 3 counts as UNIMARC by its layout alone, whatever syntax the server names.
    EXPECT_TRUE(client.isUnimarc(3));
    // A UNIMARC record displays only this one line, instead of being read as MARC 21.
    EXPECT_EQ(client.displayText(3), QStringLiteral("Rekord w formacie UNIMARC (nie MARC 21)"));
    client.close();
}

} // namespace
