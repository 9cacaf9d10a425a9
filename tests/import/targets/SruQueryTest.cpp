/*
 * Checks the pure SruQuery helpers without any network. clause turns one criterion into a CQL
 * clause and cql combines numbered criteria by a parsed expression. searchUrl builds the
 * searchRetrieve address and read turns a response body into a hit count, positioned records or an
 * error. The tests cover each of these in that order, and the MARC XML that read returns is fed
 * back through MarcRecords to show it stays a whole record.
 */
#include "import/targets/SruQuery.h"

#include "import/marcrecord/MarcRecord.h"

#include <gtest/gtest.h>

namespace {

// Creator, title, subject and publisher terms end with an added truncation mask; ISBN, ISSN,
// record id and date stay exact, and the serverChoice index uses the all relation.
TEST(SruQuery, EachCriterionAsCql)
{
    // One criterion code, its term as UTF-8, and the whole CQL clause expected from them.
    struct Case {
        char16_t code;
        const char *term;
        const char *cql;
    } const cases[] = {
        {u'@', "Wall, Larry", R"(dc.creator = "Wall, Larry*")"},
        {u'!', "Pan Tadeusz", R"(dc.title = "Pan Tadeusz*")"},
        {u'&', "Opera", R"(dc.subject = "Opera*")"},
        {u'$', "0-596-00027-8", R"(bath.isbn = "0-596-00027-8")"},
        {u'#', "1064-3923", R"(bath.issn = "1064-3923")"},
        {u'^', "O'Reilly", R"(dc.publisher = "O'Reilly*")"},
        {u'*', "perl wall", R"(cql.serverChoice all "perl wall")"},
        {u'=', "fol05754809", R"(rec.id = "fol05754809")"},
        {u'%', "1999", R"(dc.date = "1999")"},
        // Quotation marks, backslashes, masks and anchors of the term are the term's own.
        {u'!', " \"Quo\\ vadis?\" *^ ", R"(dc.title = "\"Quo\\ vadis\?\" \*\^*")"},
    };
    // The failure message shows the expected CQL, so a broken case can be found among the ten.
    for (const Case &c : cases)
        EXPECT_EQ(SruQuery::clause({QChar(c.code), QString::fromUtf8(c.term)}), QString::fromUtf8(c.cql)) << c.cql;
}

// Digits in the expression are 1-based indexes into the criteria. The expression's * becomes and,
// + becomes or and / becomes not, and every binary node gets its own parentheses.
TEST(SruQuery, ExpressionAsCql)
{
    const QList<Z3950Criterion> criteria{{u'@', QStringLiteral("Brown")}, {u'!', QStringLiteral("Perl")}, {u'!', QStringLiteral("Active")}};
    struct Case {
        const char *expression;
        const char *cql;
    } const cases[] = {
        {"1", R"(dc.creator = "Brown*")"},
        {"1*2", R"((dc.creator = "Brown*" and dc.title = "Perl*"))"},
        {"1+2/3", R"((dc.creator = "Brown*" or (dc.title = "Perl*" not dc.title = "Active*")))"},
        {"(1+2)/3", R"(((dc.creator = "Brown*" or dc.title = "Perl*") not dc.title = "Active*"))"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SruQuery::cql(QueryExpression::parse(QString::fromLatin1(c.expression), nullptr), criteria), QString::fromUtf8(c.cql)) << c.expression;
}

// The query is percent-encoded as UTF-8, so the L with stroke becomes two escaped bytes and even
// the asterisk is escaped. The third and fourth arguments become startRecord and maximumRecords,
// and the schema and packing are fixed.
TEST(SruQuery, SearchRetrieveAddress)
{
    EXPECT_EQ(SruQuery::searchUrl(QStringLiteral("http://sru.example.org/biblio"), QStringLiteral("dc.title = \"Łódź*\""), 51, 50),
              QStringLiteral("http://sru.example.org/biblio?version=1.2&operation=searchRetrieve&query=dc.title%20%3D%20%22%C5%81%C3%B3d%C5%BA%2A%22"
                             "&startRecord=51&maximumRecords=50&recordSchema=marcxml&recordPacking=xml"));
    // A base address with parameters of its own keeps them.
    EXPECT_TRUE(SruQuery::searchUrl(QStringLiteral("https://x.org/sru?x-db=books"), QStringLiteral("a"), 1, 1)
                    .startsWith(QStringLiteral("https://x.org/sru?x-db=books&version=1.2&")));
}

// A minimal MARC XML record whose title subfield holds an escaped ampersand; after reading it must
// come back as a plain ampersand.
const QByteArray kRecord = QByteArrayLiteral("<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>00000nam a2200000 a 4500</leader>"
                                              "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">T&amp;1</subfield></datafield></record>");

TEST(SruQuery, AnswerWithRecordsInEveryPacking)
{
    // Three records in one response: one embedded as XML, one escaped as text with no position of
    // its own, and one diagnostic.
    const QByteArray body = QByteArrayLiteral(
        "<?xml version=\"1.0\"?><zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\">"
        "<zs:version>1.2</zs:version><zs:numberOfRecords>120</zs:numberOfRecords><zs:records>"
        "<zs:record><zs:recordSchema>info:srw/schema/1/marcxml-v1.1</zs:recordSchema><zs:recordPacking>xml</zs:recordPacking>"
        "<zs:recordData>") + kRecord + QByteArrayLiteral("</zs:recordData><zs:recordPosition>11</zs:recordPosition></zs:record>"
        // Packed as a string, the record is the element's text.
        "<zs:record><zs:recordPacking>string</zs:recordPacking><zs:recordData>&lt;record xmlns=\"http://www.loc.gov/MARC21/slim\"&gt;"
        "&lt;datafield tag=\"245\" ind1=\"0\" ind2=\"0\"&gt;&lt;subfield code=\"a\"&gt;Two&lt;/subfield&gt;&lt;/datafield&gt;&lt;/record&gt;"
        "</zs:recordData></zs:record>"
        // A diagnostic in place of a record: none.
        "<zs:record><zs:recordSchema>info:srw/schema/1/diagnostics-v1.1</zs:recordSchema><zs:recordPacking>xml</zs:recordPacking>"
        "<zs:recordData><diagnostic xmlns=\"http://www.loc.gov/zing/srw/diagnostic/\"><uri>info:srw/diagnostic/1/64</uri></diagnostic>"
        "</zs:recordData><zs:recordPosition>13</zs:recordPosition></zs:record>"
        "</zs:records></zs:searchRetrieveResponse>");
    // The second argument is the position asked for first; a record without recordPosition takes
    // the next position after the one before it, here 12.
    const SruQuery::Answer answer = SruQuery::read(body, 11);
    ASSERT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    EXPECT_EQ(answer.count, 120);
    // The diagnostic record still takes a slot, so positions stay aligned with the server's
    // numbering, but its xml is empty.
    ASSERT_EQ(answer.records.size(), 3u);
    EXPECT_EQ(answer.records[0].position, 11);
    EXPECT_EQ(answer.records[1].position, 12);
    EXPECT_EQ(answer.records[2].position, 13);
    EXPECT_TRUE(answer.records[2].xml.isEmpty());
    // The embedded record must come out as standalone MARC XML, namespace included, or this parse
    // fails.
    const auto first = MarcRecords::fromMarcXml(answer.records[0].xml);
    ASSERT_TRUE(first && first->size() == 1u);
    EXPECT_EQ(first->front().subfield(QStringLiteral("245"), u'a'), QStringLiteral("T&1"));
    EXPECT_EQ(first->front().leader, QStringLiteral("00000nam a2200000 a 4500"));
    const auto second = MarcRecords::fromMarcXml(answer.records[1].xml);
    ASSERT_TRUE(second && second->size() == 1u);
    EXPECT_EQ(second->front().subfield(QStringLiteral("245"), u'a'), QStringLiteral("Two"));
}

// Diagnostics are found without the SRU namespace. A standard diagnostic URI gives its number and
// meaning, with the details in parentheses. Any other URI gives the server's message, and every
// body that is no usable answer gives one generic error.
TEST(SruQuery, RefusalsAndBadAnswers)
{
    struct Case {
        QByteArray body;
        QString error;
    } const cases[] = {
        {QByteArrayLiteral("<searchRetrieveResponse><numberOfRecords>0</numberOfRecords><diagnostics><diagnostic>"
                           "<uri>info:srw/diagnostic/1/16</uri><details>dc.date</details><message>Unsupported index</message>"
                           "</diagnostic></diagnostics></searchRetrieveResponse>"),
         QStringLiteral("Serwer SRU zgłosił błąd 16: nieobsługiwany indeks (dc.date)")},
        {QByteArrayLiteral("<searchRetrieveResponse><diagnostics><diagnostic><uri>info:example/x</uri><message>Nope</message>"
                           "</diagnostic></diagnostics></searchRetrieveResponse>"),
         QStringLiteral("Serwer SRU zgłosił błąd: Nope")},
        {QByteArrayLiteral("<html><body>Not found</body></html>"), QStringLiteral("Błędna odpowiedź serwera SRU")},
        {QByteArrayLiteral("<searchRetrieveResponse><numberOfRecords>x</numberOfRecords></searchRetrieveResponse>"),
         QStringLiteral("Błędna odpowiedź serwera SRU")},
        {QByteArrayLiteral("<searchRetrieveResponse><numberOfRecords>-1</numberOfRecords></searchRetrieveResponse>"),
         QStringLiteral("Błędna odpowiedź serwera SRU")},
        {QByteArrayLiteral("<searchRetrieveResponse><version>1.2</version></searchRetrieveResponse>"),
         QStringLiteral("Błędna odpowiedź serwera SRU")},
        {QByteArrayLiteral(""), QStringLiteral("Błędna odpowiedź serwera SRU")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SruQuery::read(c.body, 1).error, c.error) << c.body.constData();
    // Besides the text, the number taken from the diagnostic URI is kept in its own field.
    EXPECT_EQ(SruQuery::read(cases[0].body, 1).diagnostic, 16);
    // A body cut off mid-element: the error is the generic text followed by a colon and the XML
    // parser's detail, and no partial record is kept.
    const SruQuery::Answer cut = SruQuery::read("<searchRetrieveResponse><numberOfRecords>3</numberOfRecords><records><record>", 1);
    EXPECT_TRUE(cut.error.startsWith(QStringLiteral("Błędna odpowiedź serwera SRU: "))) << cut.error.toStdString();
    EXPECT_TRUE(cut.records.empty());
}

} // namespace
