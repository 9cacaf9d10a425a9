/*
 * Runs searches against a local Z39.50 server that a Python fixture script starts once for the
 * whole test program, and compares the sorted titles each search finds. SetUpTestSuite starts the
 * script and reads the port from the first line the script prints. SetUp then opens a fresh
 * Z3950Client for each test, and fails early when no port arrived. titlesFound runs a search,
 * presents every hit, and reduces each ISO 2709 record to its 245 $a through titleOf. The SRU and
 * MARC XML tests use titleOf too, so results from both transports and both record syntaxes are
 * compared the same way.
 */
#include "import/z3950/Z3950Client.h"

#include "import/marcrecord/MarcRecord.h"
#include "import/targets/SruTarget.h"
#include "import/targets/TargetRecords.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// zebra_fixture.py serving the demo records for one test program.
class ZebraSearch : public ::testing::Test
{
protected:
    // Runs once for the suite, so every test shares one server process and one index; s_process
    // stays owned here until TearDownTestSuite deletes it.
    static void SetUpTestSuite()
    {
        s_process = new QProcess;
        s_process->start(QStringLiteral("python3"),
                         {QStringLiteral(KATALOG_SOURCE_DIR "/tests/import/z3950zebra/zebra_fixture.py"), QStringLiteral("serve")});
        QDeadlineTimer deadline(90000); // indexing, then the server's start
        QByteArray out;
        // Reads until a whole line has arrived, the deadline passes, or waitForReadyRead gives up,
        // for example because the script exited; the remaining time is recomputed on each pass, so
        // the total wait stays within the deadline.
        while (!out.contains('\n') && !deadline.hasExpired() && s_process->waitForReadyRead(int(deadline.remainingTime())))
            out += s_process->readAllStandardOutput();
        // Any output other than a "PORT n" line leaves s_port at 0, and then each SetUp fails with
        // the script's stderr instead of hanging; "PORT 21210\n" gives mid(5) = "21210\n", which
        // trims to 21210.
        if (out.startsWith("PORT "))
            s_port = out.mid(5).trimmed().toInt();
    }
    static void TearDownTestSuite()
    {
        // Relies on the script exiting once its stdin closes; if it is still running after 20 s it
        // is killed and given another 10 s.
        s_process->closeWriteChannel();
        if (!s_process->waitForFinished(20000)) {
            s_process->kill();
            s_process->waitForFinished(10000);
        }
        delete s_process;
        s_process = nullptr;
    }

    void SetUp() override
    {
        // Reading stderr here puts the fixture's own failure text into the report of the first
        // test that runs.
        ASSERT_GT(s_port, 0) << "Zebra did not start: " << s_process->readAllStandardError().toStdString();
        Z3950Server server;
        server.name = QStringLiteral("Zebra");
        server.port = s_port;
        server.database = QStringLiteral("Default");
        server.timeoutSeconds = 20;
        ASSERT_TRUE(m_client.connect(server)) << m_client.errorString().toStdString();
    }

    // The 245 $a of every record found, sorted.
    QStringList titlesFound(const QString &expression, const QList<Z3950Criterion> &criteria)
    {
        // The checks are EXPECT and not ASSERT because gtest's fatal assertions may only be used
        // in functions that return void.
        const std::optional<int> hits = m_client.search(expression, criteria);
        EXPECT_TRUE(hits.has_value()) << m_client.errorString().toStdString();
        // A failed search or a search with no hits returns an empty list without calling present,
        // so an expected empty list matches it.
        if (!hits || *hits == 0)
            return {};
        // Fetches positions 1 through hits in one call; the size check below then confirms that
        // records() returned exactly that many.
        EXPECT_TRUE(m_client.present(1, *hits)) << m_client.errorString().toStdString();
        QStringList titles;
        for (const QByteArray &record : m_client.records())
            titles << titleOf(record);
        EXPECT_EQ(titles.size(), *hits);
        // Sorting removes the server's result order from the comparison; duplicate titles are
        // kept, so two records with the same title count twice.
        titles.sort();
        return titles;
    }

    // Subfield a of field 245 of an ISO 2709 record, read from its directory (composed: some demo
    // records spell letters with combining marks).
    static QString titleOf(const QByteArray &record)
    {
        // A record no longer than its 24-byte leader has no directory to read, so a placeholder
        // title is returned.
        if (record.size() < 25)
            return QStringLiteral("(no record)");
        // Leader bytes 12–16 give the base address of the data; the directory starts at 24 and is
        // made of 12-byte entries (tag 3, length 4, start 5).
        const int base = record.mid(12, 5).toInt();
        // The bound keeps each whole entry before the field terminator at base − 1; with base 61,
        // entries are read at 24, 36 and 48, and 60 is excluded.
        for (int at = 24; at + 12 <= base - 1; at += 12) {
            if (record.mid(at, 3) != "245")
                continue;
            // An entry "245004500120" would give the 45 bytes that start at base + 120.
            const QByteArray data = record.mid(base + record.mid(at + 7, 5).toInt(), record.mid(at + 3, 4).toInt());
            // The piece before the first 0x1f holds the indicators; the terminator 0x1e left on
            // the last subfield is removed, and NFC makes composed and decomposed letters compare
            // equal.
            for (const QByteArray &subfield : data.split('\x1f'))
                if (subfield.startsWith('a'))
                    return QString::fromUtf8(subfield.mid(1)).remove(u'\x1e').trimmed().normalized(QString::NormalizationForm_C);
        }
        return QStringLiteral("(no title)");
    }

    // Shared by every test of the suite; inline lets them be defined inside the class.
    static inline QProcess *s_process = nullptr;
    static inline int s_port = 0;
    Z3950Client m_client;
};

// Takes the list by value, so an expected list can be sorted inline and compared with
// titlesFound's sorted result.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST_F(ZebraSearch, EachKindFindsItsRecords)
{
    struct Case {
        char16_t code;
        const char *term;
        QStringList titles;
    };
    // Each case uses one criterion whose code selects the kind of search; the last case expects no
    // hits at all.
    const Case cases[] = {
        {u'@', "Wall", {QStringLiteral("Programming Perl /")}},
        {u'@', "Martinss", {QStringLiteral("ActivePerl with ASP and ADO /")}}, // cut short
        {u'@', "Verdi, Giuseppe", {QStringLiteral("Aïda."), QStringLiteral("Verdi arias III")}},
        {u'!', "Programming Perl", {QStringLiteral("Programming Perl /")}},
        {u'!', "ActivePerl", {QStringLiteral("ActivePerl with ASP and ADO /")}},
        {u'&', "Database management", {QStringLiteral("Programming the Perl DBI /")}},
        {u'$', "0596000278", {QStringLiteral("Programming Perl /")}},
        {u'$', "0471383147", {QStringLiteral("ActivePerl with ASP and ADO /")}},
        {u'#', "1064-3923", {QStringLiteral("Internet world.")}},
        {u'^', "John Wiley", {QStringLiteral("ActivePerl with ASP and ADO /")}},
        // Any word: a word of the title and one of the author.
        {u'*', "perl wall", {QStringLiteral("Programming Perl /")}},
        {u'=', "fol05754809", {QStringLiteral("Programming the Perl DBI /")}},
        {u'%', "1984", {QStringLiteral("Technology programs that work /")}},
        {u'%', "1971",
         {QStringLiteral("Électre"), QStringLiteral("Washington metropolitan area rail computer feasibility study;"),
          QStringLiteral("A plan for community college computer development.")}},
        {u'@', "Nieistniejący Autor", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(QChar(c.code)).toStdString() + " " + c.term);
        // An empty expression with a one-element list runs that criterion on its own.
        EXPECT_EQ(titlesFound({}, {{QChar(c.code), QString::fromUtf8(c.term)}}), sorted(c.titles));
    }
}

TEST_F(ZebraSearch, SubjectFindsTheOperaRecords)
{
    const QStringList titles = titlesFound({}, {{QChar(u'&'), QStringLiteral("opera")}});
    // Besides the count, two titles whose letters carry combining marks are checked, which depends
    // on the NFC step in titleOf.
    EXPECT_EQ(titles.size(), 13);
    EXPECT_TRUE(titles.contains(QStringLiteral("Aïda.")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Arii͡a Orfei͡a")));
}

TEST_F(ZebraSearch, ExpressionCombinesCriteria)
{
    // Martin C. Brown wrote two Perl books; one of them is "the complete reference".
    const QList<Z3950Criterion> criteria{{QChar(u'@'), QStringLiteral("Brown, Martin")},
                                         {QChar(u'!'), QStringLiteral("complete reference")},
                                         {QChar(u'!'), QStringLiteral("ActivePerl")}};
    struct Case {
        const char *expression;
        QStringList titles;
    };
    // Numbers in an expression refer to criteria by position from 1; "1" lists its title twice
    // because two records share it, "1+3" gives the union, and "1*3" finds nothing.
    const Case cases[] = {
        {"1", {QStringLiteral("Perl :"), QStringLiteral("Perl :")}},
        {"1*2", {QStringLiteral("Perl :")}},
        {"1/2", {QStringLiteral("Perl :")}},
        {"1+3", {QStringLiteral("ActivePerl with ASP and ADO /"), QStringLiteral("Perl :"), QStringLiteral("Perl :")}},
        {"(1+3)/2", {QStringLiteral("ActivePerl with ASP and ADO /"), QStringLiteral("Perl :")}},
        {"1*3", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(titlesFound(QString::fromUtf8(c.expression), criteria), sorted(c.titles));
    }
}

// The same searches over SRU, on the same port: CQL from the same criteria finds the same
// records, which come as MARC XML.
TEST_F(ZebraSearch, SruFindsWhatZ3950Finds)
{
    // The SRU endpoint is reached by URL on the fixture's port, so the port field is left unset.
    Z3950Server server;
    server.name = QStringLiteral("Zebra SRU");
    server.host = QStringLiteral("http://127.0.0.1:%1/Default").arg(s_port);
    server.timeoutSeconds = 20;
    const QList<QList<Z3950Criterion>> searches{
        {{u'@', QStringLiteral("Wall")}},
        {{u'@', QStringLiteral("Martinss")}},
        {{u'!', QStringLiteral("Programming Perl")}},
        {{u'&', QStringLiteral("Database management")}},
        {{u'$', QStringLiteral("0596000278")}},
        {{u'#', QStringLiteral("1064-3923")}},
        {{u'^', QStringLiteral("John Wiley")}},
        {{u'*', QStringLiteral("perl wall")}},
        {{u'=', QStringLiteral("fol05754809")}},
        {{u'%', QStringLiteral("1971")}},
        {{u'&', QStringLiteral("opera")}},
        {{u'@', QStringLiteral("Brown, Martin")}, {u'!', QStringLiteral("complete reference")}},
    };
    for (const QList<Z3950Criterion> &criteria : searches) {
        SCOPED_TRACE(criteria.first().term.toStdString());
        // Two-criterion searches are combined as "1/2"; single criteria use an empty expression,
        // as in the tests above.
        const QString expression = criteria.size() == 2 ? QStringLiteral("1/2") : QString();
        const QStringList z3950 = titlesFound(expression, criteria);
        SruTarget sru(server);
        ASSERT_TRUE(sru.open());
        const std::optional<int> hits = sru.search(expression, criteria);
        ASSERT_TRUE(hits) << sru.errorString().toStdString() << " " << sru.lastQuery().toStdString();
        // Fetches positions 1 through hits; record() is then read by the same 1-based positions.
        ASSERT_TRUE(sru.fetch(1, *hits)) << sru.errorString().toStdString();
        QStringList titles;
        for (int position = 1; position <= *hits; ++position) {
            const TargetRecord record = sru.record(position);
            ASSERT_EQ(record.form, TargetRecord::Form::MarcXml) << position;
            // Converted to ISO 2709 so that the same titleOf reads SRU and Z39.50 records alike.
            titles << titleOf(TargetRecords::iso2709(record));
        }
        titles.sort();
        EXPECT_EQ(titles, z3950) << sru.lastQuery().toStdString();
        // Without this check, an empty result on both sides would pass the comparison above.
        EXPECT_FALSE(titles.isEmpty());
    }
}

// Z39.50 asking for MARC XML: the records are those of MARC 21, field for field.
TEST_F(ZebraSearch, MarcXmlOverZ3950)
{
    const QList<Z3950Criterion> criteria{{u'!', QStringLiteral("perl")}};
    const std::optional<int> hits = m_client.search(QString(), criteria);
    // More than three hits, so the field comparison covers several records.
    ASSERT_TRUE(hits && *hits > 3);
    ASSERT_TRUE(m_client.present(1, *hits));
    const std::vector<QByteArray> marc21 = m_client.records();
    Z3950Server server;
    server.port = s_port;
    server.database = QStringLiteral("Default");
    server.syntax = MarcRecords::xmlSyntax();
    Z3950Client xml;
    ASSERT_TRUE(xml.connect(server)) << xml.errorString().toStdString();
    // The XML client must report the same hit count before its records are compared position by
    // position.
    ASSERT_EQ(xml.search(QString(), criteria), hits);
    ASSERT_TRUE(xml.present(1, *hits)) << xml.errorString().toStdString();
    EXPECT_TRUE(xml.lastNotice().isEmpty()) << xml.lastNotice().toStdString();
    for (int i = 1; i <= *hits; ++i) {
        EXPECT_EQ(xml.recordSyntax(i), MarcRecords::xmlSyntax());
        const auto fromXml = MarcRecords::fromIso2709(xml.record(i));
        // marc21 is indexed from 0, while present positions start at 1.
        const auto fromMarc = MarcRecords::fromIso2709(marc21[std::size_t(i - 1)]);
        ASSERT_TRUE(fromXml && fromMarc);
        EXPECT_EQ(fromXml->fields, fromMarc->fields) << i;
    }
}

} // namespace
