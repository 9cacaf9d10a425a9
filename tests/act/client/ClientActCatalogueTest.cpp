// The server built-ins of ACT over a client connected to the development server's demo catalogue.
#include "act/client/ClientActCatalogue.h"

#include "act/ActServerBuiltins.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ClientActCatalogueTest : public testing::Test
{
protected:
    // Starts a server with these arguments and opens its catalogue on the main port, or on the
    // first-generation port when asked.
    void open(const QStringList &arguments, bool firstGeneration = false)
    {
        server = std::make_unique<DevServerProcess>(QStringLiteral(KATALOG_SOURCE_DIR), arguments);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        const int port = firstGeneration ? server->legacyPort() : server->port();
        ASSERT_NE(port, 0);
        catalogue.open({QStringLiteral("127.0.0.1"), port, {}, false, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    }

    void login()
    {
        ASSERT_EQ(catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"),
                                            QStringLiteral("modyfikowanie")),
                  QString());
    }

    // Saves a new record of a kind; its key as the server gives it back.
    QString save(const QString &kind, const QString &changes)
    {
        TAnswer answer;
        catalogue.client()->SaveRecord(kind, changes, answer);
        EXPECT_EQ(answer.line(1), QString()) << answer.line(2).toStdString();
        return answer.line(2);
    }

    std::unique_ptr<DevServerProcess> server;
    vesk_files catalogue;
};

const QString kShange = QStringLiteral("245Z.1.1.1.1=^aW kolorach tęczy\r100Z.1.1.1.1=^aShange, Ntozake\r");

} // namespace

TEST_F(ClientActCatalogueTest, KeyedCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--legacy-port"), QStringLiteral("0")}));
    ClientActCatalogue act(catalogue);
    EXPECT_EQ(act.numberingMode(), 2);
    using namespace ActServerBuiltins;

    // SELECT over index 21: titles that begin with "Perl", in the server's order.
    EXPECT_EQ(select(&act, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl*")),
              QStringLiteral("U7|U9|U3|U4|"));
    EXPECT_EQ(select(&act, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl p*")), QStringLiteral("U9|U3|"));
    EXPECT_EQ(select(&act, QStringLiteral("U"), QStringLiteral("AUT wall"), QStringLiteral("Wall, Larry")),
              QStringLiteral("U8|"));
    EXPECT_EQ(select(&act, QStringLiteral("N"), QStringLiteral("AUT wall"), QStringLiteral("Wall*")), QString());
    EXPECT_EQ(select(&act, QString(), QStringLiteral("AUT bach"), QStringLiteral("Bach, Johann*")), QStringLiteral("N37|"));
    EXPECT_EQ(limited(&act, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl*"), QStringLiteral("10")),
              QStringLiteral("U7|U9|U3|U4|"));
    EXPECT_EQ(limited(&act, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl*"), QStringLiteral("0")), QString());

    // LAST: the heading of the last entry of a heading list.
    EXPECT_EQ(last(&act, QStringLiteral("AUT"), QString()), QStringLiteral("Zuddas, Paolo"));
    EXPECT_EQ(last(&act, QStringLiteral("A"), QStringLiteral(" Sh")), QStringLiteral("Shange, Ntozake"));
    EXPECT_EQ(last(&act, QStringLiteral("A"), QStringLiteral(" Qqq")), QString());

    // CFG: parameters the server declares.
    EXPECT_EQ(cfg(&act, QStringLiteral("CFG_EGZ_ID")), QStringLiteral("99999999"));
    EXPECT_EQ(cfg(&act, QStringLiteral("rekordy")), QStringLiteral("UNSAC"));
    EXPECT_EQ(cfg(&act, QStringLiteral("CFG_HELP_N")), QStringLiteral("A"));
    EXPECT_EQ(cfg(&act, QStringLiteral("nieznany")), QString());

    // REFERENCES: nothing in the demo catalogue refers to the authority records; new records do.
    EXPECT_EQ(references(&act, QStringLiteral("A26")), QString());
    login();
    const QString book = save(QStringLiteral("U"), kShange);
    const QString score = save(QStringLiteral("N"), QStringLiteral("245Z.1.1.1.1=^aPieśni\r"
                                                                   "700Z.1.1.1.1=^aShange, Ntozake\r"
                                                                   "650Z.1.1.1.1=^aKite, Black-shouldered\r"));
    // Two headings of A27 (its own and a reference to it): the record comes once.
    const QString twice = save(QStringLiteral("U"), QStringLiteral("245Z.1.1.1.1=^aDzienniki\r"
                                                                   "100Z.1.1.1.1=^aBen-Gurion, David, ^d1886-1973\r"
                                                                   "700Z.1.1.1.1=^aGryn, David, ^d1886-1973\r"));
    ASSERT_EQ(book, QStringLiteral("U118"));
    ASSERT_EQ(score, QStringLiteral("N119"));
    ASSERT_EQ(twice, QStringLiteral("U120"));
    EXPECT_EQ(references(&act, QStringLiteral("A26")), QStringLiteral("U118|N119|"));
    EXPECT_EQ(refs(&act, QStringLiteral("A26"), QStringLiteral("N")), QStringLiteral("N119|"));
    EXPECT_EQ(refs(&act, QStringLiteral("A26"), QStringLiteral("US")), QStringLiteral("U118|"));
    EXPECT_EQ(refs(&act, QStringLiteral("A26"), QStringLiteral("S")), QString());
    EXPECT_EQ(references(&act, QStringLiteral("C99")), QStringLiteral("N119|"));
    EXPECT_EQ(references(&act, QStringLiteral("A27")), QStringLiteral("U120|"));
    EXPECT_EQ(references(&act, QStringLiteral("A11")), QString());
    EXPECT_EQ(references(&act, QStringLiteral("U8")), QString());

    // The same server as a first-generation catalogue: numbering mode 0, no index look-ups.
    vesk_files first;
    first.open({QStringLiteral("127.0.0.1"), server->legacyPort(), {}, false, QString(), {}, {}, true, 0, {}});
    ASSERT_TRUE(first.ready()) << first.errorText().toStdString();
    ClientActCatalogue plain(first);
    EXPECT_EQ(plain.numberingMode(), 0);
    EXPECT_EQ(select(&plain, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl*")), QString());
    EXPECT_EQ(last(&plain, QStringLiteral("AUT"), QString()), QString());
    EXPECT_EQ(references(&plain, QStringLiteral("26")), QString());
    EXPECT_EQ(cfg(&plain, QStringLiteral("CFG_EGZ_ID")), QStringLiteral("99999999"));
    first.close();
}

// A second-generation catalogue: keys in index entries carry a base-75 code, shown as decimals.
TEST_F(ClientActCatalogueTest, SecondGenerationNumbers)
{
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--db-type"), QStringLiteral("VESK2")}));
    ClientActCatalogue act(catalogue);
    EXPECT_EQ(act.numberingMode(), 1);
    EXPECT_EQ(act.indexKey(QStringLiteral("A26")), QStringLiteral("A    J"));
    EXPECT_EQ(act.displayNumber(QStringLiteral("A    J")), QStringLiteral("A26"));
    using namespace ActServerBuiltins;

    EXPECT_EQ(select(&act, QString(), QStringLiteral("TYT perl"), QStringLiteral("Perl*")),
              QStringLiteral("U7|U9|U3|U4|"));
    EXPECT_EQ(last(&act, QStringLiteral("AUT"), QString()), QStringLiteral("Zuddas, Paolo"));

    login();
    save(QStringLiteral("U"), kShange);
    EXPECT_EQ(references(&act, QStringLiteral("A26")), QStringLiteral("U118|"));
    EXPECT_EQ(refs(&act, QStringLiteral("A26"), QStringLiteral("N")), QString());
}

// Without a client every look-up comes back empty.
TEST(ClientActCatalogue, WithoutClient)
{
    ClientActCatalogue act(nullptr, RecordNumbers(DatabaseType::Vesk3, QStringLiteral("UNSAC")));
    EXPECT_EQ(act.numberingMode(), 2);
    EXPECT_TRUE(act.firstEntry(21, 0, 5, QStringLiteral("TYT")).isEmpty());
    EXPECT_TRUE(act.nextEntry(21, 0, 5, QStringLiteral("x"), QStringLiteral("TYT")).isEmpty());
    EXPECT_TRUE(act.lastEntry(22, 0, 2, QStringLiteral("A")).isEmpty());
    EXPECT_EQ(act.parameter(QStringLiteral("rekordy")), QString());
    EXPECT_EQ(ActServerBuiltins::select(&act, QString(), QStringLiteral("TYT"), QStringLiteral("*")), QString());
}
