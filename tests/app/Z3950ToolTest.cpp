/*
 * Tests the z3950 subcommand of katalog-tool, run as a separate process through runKatalogTool.
 * The targets are yaz-ztest servers, started by the Z3950Tool fixture or by the tests themselves,
 * and a FakeZ3950Server that sends hand-built BER answers. Each test checks the exit status and
 * the standard output, where the hit count comes first and the records follow in the marc-dump
 * layout. It also checks the messages on standard error and, where --output is given, the record
 * file, compared with what yaz-client receives or read back with yaz-marcdump. Command lines the
 * tool cannot use give status 2; an unreachable server or a bad expression gives status 1.
 */
#include "import/z3950/FakeZ3950Server.h"
#include "import/z3950/YazZtest.h"
#include "support/ToolProcess.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts the subcommand z3950 in front of every argument list, so each test names only the
// operation, the targets and the options.
ToolRun tool(const QStringList &arguments)
{
    return runKatalogTool(QStringList{QStringLiteral("z3950")} + arguments, {}, {}, 20000);
}

class Z3950Tool : public ::testing::Test
{
protected:
    // Where yaz-ztest is not installed the test is skipped, not failed; otherwise each test gets a
    // server of its own and uses its address as the target.
    void SetUp() override
    {
        if (!YazZtest::available())
            GTEST_SKIP() << "yaz-ztest is not installed";
        ASSERT_TRUE(m_ztest.start());
    }

    YazZtest m_ztest;
};

TEST_F(Z3950Tool, SearchPrintsTheCountAndTheRecords)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.mrc"));
    // The same search as yaz-client's below: the term 24 (24 hits).
    const ToolRun run = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--title"), QStringLiteral("24"),
                          QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--start"), QStringLiteral("2"),
                          QStringLiteral("--output"), output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("24"));
    EXPECT_EQ(run.err, QStringLiteral("Znaleziono 24 elementów.\n"));
    // Five records in the marc-dump layout, each ending with an empty line.
    EXPECT_EQ(run.out.count(QStringLiteral("\nL.1=")), 5) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("245Z.1.1.1.1=")));
    // The file holds the records as yaz-client receives them (positions 2 to 6 of the same search).
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // yazClientRecords with 6 fetches positions 1 to 6 of the same search. The first five bytes of
    // a MARC leader give the record's length, so cutting off the first record leaves exactly
    // positions 2 to 6, which --start 2 --count 5 asked for.
    const QByteArray all = m_ztest.yazClientRecords(QStringLiteral("24"), 6);
    ASSERT_FALSE(all.isEmpty());
    const int first = all.left(5).toInt();
    ASSERT_GT(first, 0);
    EXPECT_EQ(written.size(), all.size() - first);
    EXPECT_TRUE(written == all.mid(first));
    // Positions 2 … 6 one after another, each as long as its leader says.
    QList<int> lengths;
    // Walks the file by leader lengths, jumping by the five-digit length read at each offset.
    // std::max(..., 1) keeps a length of 0 (toInt on non-digits) from stalling the walk, and the
    // cap of ten bounds it, so five lengths mean five records.
    for (qsizetype at = 0; at < written.size() && lengths.size() < 10; at += std::max(lengths.last(), 1))
        lengths << written.mid(at, 5).toInt();
    EXPECT_EQ(lengths.size(), 5);
}

TEST_F(Z3950Tool, AHugeHitCountCostsOnlyTheRecordsFetched)
{
    // Both numbers sit near the top of a 32-bit int. The output holds only the total, because the
    // one record asked for is never sent.
    const ToolRun run = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--title"), QStringLiteral("2000000000"),
                          QStringLiteral("--start"), QStringLiteral("1999999999"), QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("2000000000\n"));
    // yaz-ztest has no record that far: the message names the position.
    EXPECT_EQ(run.err, QStringLiteral("Znaleziono 2000000000 elementów.\nRekord 1999999999: serwer nie przysłał rekordu\n"));
}

TEST_F(Z3950Tool, DefaultCountAndAllCriteria)
{
    const ToolRun run = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--isbn"), QStringLiteral("24"),
                          QStringLiteral("--issn"), QStringLiteral("24"), QStringLiteral("--subject"), QStringLiteral("24"),
                          QStringLiteral("--publisher"), QStringLiteral("24")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // No --count is given, so the ten records here are the number taken when it is absent.
    EXPECT_EQ(run.out.count(QStringLiteral("\nL.1=")), 10);
}

TEST_F(Z3950Tool, Scan)
{
    // --count 3 asks for three terms; each output line is a term, a tab and its number.
    const ToolRun run = tool({QStringLiteral("scan"), m_ztest.address(), QStringLiteral("--subject"), QStringLiteral("b"),
                          QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The term asked for comes second, after the one before it.
    EXPECT_EQ(run.out, QStringLiteral("ALFA\t5\nBETA\t7\nDELTA\t11\n"));
}

TEST_F(Z3950Tool, ServerErrors)
{
    // freePort gives a port no server was started on, so the connection itself fails, with status
    // 1 and the connection message alone on the error output.
    const ToolRun closed = tool({QStringLiteral("search"), QStringLiteral("127.0.0.1:%1/Default").arg(YazZtest::freePort()),
                             QStringLiteral("--title"), QStringLiteral("x")});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err.trimmed(), QStringLiteral("Nie można nawiązać połączenia"));
    // 1+ ends right after its operator; it is refused as incomplete, with status 1 like a failed
    // connection.
    const ToolRun bad = tool({QStringLiteral("search"), m_ztest.address(), QStringLiteral("--title"), QStringLiteral("x"),
                          QStringLiteral("--expression"), QStringLiteral("1+")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.trimmed(), QStringLiteral("Niekompletne wyrażenie wyszukiwawcze"));
}

// Answers written out here for a server of the test's own: a search of three hits whose first
// position has no record and whose second is no UTF-8 though its leader says so.
namespace handmade {

// Builds one element: identifier byte, length, contents. A length under 128 takes one byte; a
// longer one takes its big-endian bytes behind a byte of 0x80 plus their count, so 300 bytes of
// contents give 0x82 0x01 0x2C.
QByteArray tlv(quint8 identifier, const QByteArray &contents)
{
    QByteArray length;
    if (contents.size() < 128) {
        length += char(contents.size());
    } else {
        for (qsizetype n = contents.size(); n > 0; n >>= 8)
            length.prepend(char(n & 0xFF));
        length.prepend(char(0x80 | length.size()));
    }
    return char(identifier) + length + contents;
}

const QByteArray kInit = QByteArray::fromHex("B516" "830200E0" "840300C1A2" "85030186A0" "86030186A0" "8C01FF");
const QByteArray kSearch = QByteArray::fromHex("B70C" "970103" "980100" "990101" "9601FF");

// The third answer lists two entries in position order, each wrapped through tlv: first one
// carrying only a diagnostic with the text gone, then the record behind the bytes named marc21.
QByteArray present(const QByteArray &record)
{
    const QByteArray marc21 = QByteArray::fromHex("06072A8648CE13050A");
    const QByteArray diagnostic = QByteArray::fromHex("06072A8648CE130401" "02010E" "1A04") + "gone";
    const QByteArray gone = tlv(0x30, tlv(0xA1, tlv(0xA2, tlv(0x30, diagnostic))));
    const QByteArray held = tlv(0x30, tlv(0xA1, tlv(0xA1, tlv(0x28, marc21 + tlv(0x81, record)))));
    return tlv(0xB9, QByteArray::fromHex("980102" "990103" "9B0100") + tlv(0xBC, gone + held));
}

} // namespace handmade

TEST(Z3950ToolMessages, RecordMessagesNameTheHitPosition)
{
    // Leader (UTF-8 declared), directory (001 of 2 bytes at 0, 245 of 13 bytes at 2), the fields,
    // the end; the title holds a byte that is no UTF-8.
    const QByteArray record = QByteArray("00065nam a2200049 a 4500" "001000200000" "245001300002" "\x1e")
                              + "2\x1e" "10\x1f" "aZ\xe9nakiem\x1e" "\x1d";
    // 65 is the length the leader's first five digits declare, so the declared and the real length
    // agree.
    ASSERT_EQ(record.size(), 65);
    // The script sends kInit, kSearch and then the present answer, one for each request in turn.
    // It returns as soon as a request does not come, and after the last answer it waits for the
    // tool to close the connection.
    FakeZ3950Server server([&record](FakeZ3950Server::Peer &peer) {
        if (!peer.request())
            return;
        peer.send(handmade::kInit);
        if (!peer.request())
            return;
        peer.send(handmade::kSearch);
        if (!peer.request())
            return;
        peer.send(handmade::present(record));
        peer.waitForClose();
    });
    // --count 2 asks for positions 1 and 2 only, the two entries the hand-built answer holds.
    const ToolRun run = tool({QStringLiteral("search"), QStringLiteral("127.0.0.1:%1/Default").arg(server.port()),
                          QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The total of three hits comes first, though only two positions are fetched.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("3\n"))) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("Znaleziono 3 elementów.\n"
                                      "Rekord 1: serwer nie przysłał rekordu\n"
                                      "Rekord 2: znaki nie są zapisane w UTF-8, lecz w kodowaniu jednobajtowym (zapewne MARC-8)\n"))
        << run.err.toStdString();
}

TEST(Z3950ToolUsage, AnExpressionNamingACriterionNotGivenIsRefused)
{
    const QList<QPair<QStringList, int>> cases{
        {{QStringLiteral("--title"), QStringLiteral("2"), QStringLiteral("--expression"), QStringLiteral("1*3")}, 3},
        {{QStringLiteral("--title"), QStringLiteral("2"), QStringLiteral("--author"), QStringLiteral("x"), QStringLiteral("--expression"),
          QStringLiteral("(1+2)/6")},
         6},
    };
    for (const auto &[criteria, named] : cases) {
        const ToolRun run = tool(QStringList{QStringLiteral("search"), QStringLiteral("127.0.0.1:1/Default")} + criteria);
        EXPECT_EQ(run.status, 2) << criteria.join(u' ').toStdString();
        // criteria.size() / 2 - 1 counts the criteria given: the first case has four arguments,
        // two option pairs, one of them --expression, so 1; the second has six, so 2. The numbers
        // 3 and 6 that the expressions use exceed these counts.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("z3950: wyrażenie używa kryterium %1, a podano tylko %2").arg(named).arg(criteria.size() / 2 - 1)))
            << run.err.toStdString();
    }
}

TEST(Z3950ToolUsage, CommandLinesItCannotRead)
{
    const QList<QStringList> cases{
        {},
        {QStringLiteral("find"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("host/db"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("h:1/db")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--count"), QStringLiteral("many")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--syntax"), QStringLiteral("marc")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--charset"), QStringLiteral("klingon")},
        {QStringLiteral("scan"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--author"), QStringLiteral("y")},
        {QStringLiteral("scan"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--output"), QStringLiteral("f")},
        {QStringLiteral("scan"), QStringLiteral("http://h/sru"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("scan"), QStringLiteral("h:1/db"), QStringLiteral("h:2/db"), QStringLiteral("--title"), QStringLiteral("x")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--format"), QStringLiteral("mrc")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--output-charset"), QStringLiteral("ala")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--format"), QStringLiteral("xml"),
         QStringLiteral("--output-charset"), QStringLiteral("marc8")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--term-charset"), QStringLiteral("klingon-1")},
        {QStringLiteral("search"), QStringLiteral("h:1/db"), QStringLiteral("ftp://x/y"), QStringLiteral("--title"), QStringLiteral("x")},
    };
    // Every line, scan ones included, must be refused with status 2 and the search command's usage
    // text on the error output.
    for (const QStringList &arguments : cases) {
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("katalog-tool z3950 search"))) << run.err.toStdString();
    }
}

// Two yaz-ztest servers, one of them also over SRU, and a dead one, searched at once: a line a
// server on the error output, the total first, every record in one file that yaz-marcdump reads.
TEST(Z3950ToolSeveral, AllServersIntoOneFile)
{
    if (!YazZtest::available())
        GTEST_SKIP() << "yaz-ztest is not installed";
    YazZtest first;
    YazZtest second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    // Nothing listens on dead's port. The SRU address reaches the second yaz-ztest over http, on
    // the same port as its Z39.50 address.
    const QString dead = QStringLiteral("127.0.0.1:%1/Default").arg(YazZtest::freePort());
    const QString sru = QStringLiteral("http://127.0.0.1:%1/Default").arg(second.port());
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("wszystkie.mrc"));
    const ToolRun run = tool({QStringLiteral("search"), first.address(), second.address(), sru, dead, QStringLiteral("--title"), QStringLiteral("7"),
                              QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--timeout"), QStringLiteral("5"),
                              QStringLiteral("--output"), output});
    // One server did not answer: status 1, the others' records written all the same.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so four lines mean one per
    // target, in the order the targets were given.
    const QStringList err = run.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(err.size(), 4) << run.err.toStdString();
    EXPECT_EQ(err[0], first.address() + QStringLiteral(": Znaleziono 7 elementów."));
    EXPECT_EQ(err[1], second.address() + QStringLiteral(": Znaleziono 7 elementów."));
    // yaz-ztest's SRU count is its own, fixed for a query.
    EXPECT_TRUE(err[2].startsWith(sru + QStringLiteral(": Znaleziono "))) << err[2].toStdString();
    const int sruHits = err[2].section(u' ', 2, 2).toInt();
    // At least three hits, so that --count 3 yields three SRU records, which the record count
    // below relies on.
    ASSERT_GE(sruHits, 3);
    EXPECT_EQ(err[3], dead + QStringLiteral(": odmowa: Nie można nawiązać połączenia"));
    const QStringList out = run.out.split(u'\n');
    // The total adds every answering target's hits: 7 and 7 from the two Z39.50 searches plus the
    // SRU count.
    EXPECT_EQ(out.first(), QString::number(14 + sruHits));
    // Nine records: three from each of the three targets that answered, none from the dead one.
    EXPECT_EQ(run.out.count(QStringLiteral("\nL.1=")), 9);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n# ") + sru + QStringLiteral(", rekord 3\nL.1=")));
    // yaz-marcdump finds nine records in the file, first server's first.
    QProcess yaz;
    yaz.start(QStringLiteral("yaz-marcdump"), {QStringLiteral("-n"), output});
    ASSERT_TRUE(yaz.waitForFinished(10000));
    EXPECT_EQ(yaz.exitCode(), 0);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int records = 0;
    // Counts records by hopping from leader to leader; a length of 0 fails the assertion and ends
    // the test, so the walk cannot stall.
    for (qsizetype at = 0; at + 5 <= bytes.size(); at += bytes.mid(at, 5).toInt(), ++records)
        ASSERT_GT(bytes.mid(at, 5).toInt(), 0);
    EXPECT_EQ(records, 9);
    // The file opens with the first server's three records exactly as yaz-client receives them.
    EXPECT_TRUE(bytes.startsWith(first.yazClientRecords(QStringLiteral("7"), 3)));
}

// Saved as MARC XML or in MARC-8, each record as yaz-marcdump reads it back.
TEST(Z3950ToolSeveral, OutputFormats)
{
    if (!YazZtest::available())
        GTEST_SKIP() << "yaz-ztest is not installed";
    YazZtest ztest;
    ASSERT_TRUE(ztest.start());
    QTemporaryDir dir;
    // Runs yaz-marcdump and returns what it prints. Its exit status is not checked, so a failed
    // read shows up as a dump that differs from the reference.
    const auto dump = [](const QStringList &arguments) {
        QProcess yaz;
        yaz.start(QStringLiteral("yaz-marcdump"), arguments);
        yaz.waitForFinished(10000);
        return QString::fromUtf8(yaz.readAllStandardOutput());
    };
    const QString iso = dir.filePath(QStringLiteral("z.mrc"));
    // With neither --format nor --output-charset, this file is the reference that the other two
    // forms are compared with.
    ASSERT_EQ(tool({QStringLiteral("search"), ztest.address(), QStringLiteral("--title"), QStringLiteral("4"), QStringLiteral("--output"), iso}).status, 0);
    const QString reference = dump({iso});
    // yaz-ztest's records are plain ASCII: the same dump whatever the form, leaders aside (their
    // lengths and the coding of the set differ).
    const QString xml = dir.filePath(QStringLiteral("z.xml"));
    ToolRun run = tool({QStringLiteral("search"), ztest.address(), QStringLiteral("--title"), QStringLiteral("4"), QStringLiteral("--output"), xml,
                        QStringLiteral("--format"), QStringLiteral("xml")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // -i marcxml makes yaz-marcdump read the file as MARC XML.
    const QString fromXml = dump({QStringLiteral("-i"), QStringLiteral("marcxml"), xml});
    const QString marc8 = dir.filePath(QStringLiteral("m.mrc"));
    run = tool({QStringLiteral("search"), ztest.address(), QStringLiteral("--title"), QStringLiteral("4"), QStringLiteral("--output"), marc8,
                QStringLiteral("--output-charset"), QStringLiteral("marc8")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString fromMarc8 = dump({marc8});
    const auto withoutLeaders = [](const QString &text) {
        QStringList lines = text.split(u'\n');
        // Any 24-character line that starts with a digit counts as a leader and becomes one fixed
        // placeholder, so leaders that differ do not break the comparison.
        for (QString &line : lines)
            if (line.size() == 24 && line.at(0).isDigit())
                line = QStringLiteral("(etykieta)");
        return lines;
    };
    // The term 4 gives four hits, below the ten taken when --count is absent, so the reference
    // holds four records, each with one 245 line.
    ASSERT_EQ(reference.count(QStringLiteral("\n245 ")), 4);
    EXPECT_EQ(withoutLeaders(fromXml), withoutLeaders(reference));
    EXPECT_EQ(withoutLeaders(fromMarc8), withoutLeaders(reference));
}

} // namespace
