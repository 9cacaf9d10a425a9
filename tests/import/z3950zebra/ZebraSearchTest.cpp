#include "import/z3950/Z3950Client.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// zebra_fixture.py serving the demo records for one test program.
class ZebraSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_process = new QProcess;
        s_process->start(QStringLiteral("python3"),
                         {QStringLiteral(KATALOG_SOURCE_DIR "/tests/import/z3950zebra/zebra_fixture.py"), QStringLiteral("serve")});
        QDeadlineTimer deadline(90000); // indexing, then the server's start
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && s_process->waitForReadyRead(int(deadline.remainingTime())))
            out += s_process->readAllStandardOutput();
        if (out.startsWith("PORT "))
            s_port = out.mid(5).trimmed().toInt();
    }
    static void TearDownTestSuite()
    {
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
        const std::optional<int> hits = m_client.search(expression, criteria);
        EXPECT_TRUE(hits.has_value()) << m_client.errorString().toStdString();
        if (!hits || *hits == 0)
            return {};
        EXPECT_TRUE(m_client.present(1, *hits)) << m_client.errorString().toStdString();
        QStringList titles;
        for (const QByteArray &record : m_client.records())
            titles << titleOf(record);
        EXPECT_EQ(titles.size(), *hits);
        titles.sort();
        return titles;
    }

    // Subfield a of field 245 of an ISO 2709 record, read from its directory (composed: some demo
    // records spell letters with combining marks).
    static QString titleOf(const QByteArray &record)
    {
        if (record.size() < 25)
            return QStringLiteral("(no record)");
        const int base = record.mid(12, 5).toInt();
        for (int at = 24; at + 12 <= base - 1; at += 12) {
            if (record.mid(at, 3) != "245")
                continue;
            const QByteArray data = record.mid(base + record.mid(at + 7, 5).toInt(), record.mid(at + 3, 4).toInt());
            for (const QByteArray &subfield : data.split('\x1f'))
                if (subfield.startsWith('a'))
                    return QString::fromUtf8(subfield.mid(1)).remove(u'\x1e').trimmed().normalized(QString::NormalizationForm_C);
        }
        return QStringLiteral("(no title)");
    }

    static inline QProcess *s_process = nullptr;
    static inline int s_port = 0;
    Z3950Client m_client;
};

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
        EXPECT_EQ(titlesFound({}, {{QChar(c.code), QString::fromUtf8(c.term)}}), sorted(c.titles));
    }
}

TEST_F(ZebraSearch, SubjectFindsTheOperaRecords)
{
    const QStringList titles = titlesFound({}, {{QChar(u'&'), QStringLiteral("opera")}});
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

} // namespace
