/*
 * Tests CatalogueSession against a development server process started for each case, with scripted
 * yes/no answers standing in for the user. Questions supplies the Ask callback and records every
 * question. target() turns a minimal KatalogItem into a session Target. The cases cover retrying
 * an unreachable server, login state and its release, configuration-imposed modes, reconnecting,
 * and which report servers may receive the login over HTTPS.
 */
#include "session/CatalogueSession.h"

#include "session/CatalogueMenu.h"

#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>

namespace {

// Answers the questions with the answers given, in order ("Nie" once they run out), and keeps them.
struct Questions {
    // Answers are consumed from the front, one per question.
    std::vector<bool> answers;
    QStringList asked;
    CatalogueSession::Ask function()
    {
        // The callback captures this, so the Questions object must outlive every session that
        // holds the callback.
        return [this](const QString &question) {
            asked << question;
            // Once the answers run out, every question gets false, meaning "Nie".
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return yes;
        };
    }
};

CatalogueSession::Target target(int port, const QString &userText = {})
{
    // The item is on the loopback address with caption "&Demo"; userText sets the offered user and
    // modes, following the same rules as in CatalogueMenuTest.
    KatalogItem item;
    item.caption = QStringLiteral("&Demo");
    item.address = QStringLiteral("127.0.0.1");
    item.port = port;
    item.userText = userText;
    return CatalogueSession::targetOf(item);
}

class CatalogueSessionTest : public testing::Test
{
protected:
    // The server log is printed only when starting it fails.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.log().toStdString(); }

    // The legacy listener is asked for port 0; the real port is read back later through
    // legacyPort().
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
    Questions questions;
};

} // namespace

TEST_F(CatalogueSessionTest, AsksWhetherToTryAgainWhileTheServerCannotBeReached)
{
    // The answers are yes, then no: the first question leads to one retry against a port nothing
    // listens on, and the second ends the attempt.
    CatalogueSession session(QStringLiteral("version=K0.1.0"), questions.function());
    questions.answers = {true, false};
    EXPECT_FALSE(session.open(target(freePort())));
    ASSERT_EQ(questions.asked.size(), 2);
    EXPECT_TRUE(questions.asked[0].endsWith(QStringLiteral("\r\nCzy nawiązać połączenie na nowo?")));
    // The question is the error text followed by "\r\nCzy nawiązać połączenie na nowo?".
    EXPECT_FALSE(questions.asked[0].startsWith(QStringLiteral("\r\n"))); // the error text comes first
    EXPECT_FALSE(session.isOpen());
    EXPECT_FALSE(session.editingEnabled());
}

TEST_F(CatalogueSessionTest, ModesFollowTheLoginAndTheCatalogue)
{
    CatalogueSession session(QStringLiteral("version=K0.1.0"), questions.function());
    ASSERT_TRUE(session.open(target(server.port(), QStringLiteral("katalog"))));
    EXPECT_EQ(session.target().offeredUser, QStringLiteral("katalog"));
    EXPECT_TRUE(session.editingEnabled());
    EXPECT_FALSE(session.isLoggedIn());
    ASSERT_TRUE(session.catalogue()->client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"),
                                                     QStringLiteral("modyfikowanie")).isEmpty());
    // The session only learns of the login through loggedIn(); after that, profile() equals the
    // client's loginLine2().
    session.loggedIn(QStringLiteral("katalog"));
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_EQ(session.profile(), session.catalogue()->client()->loginLine2());

    // Records open: the login stays.
    session.setOpenRecordCount([] { return 1; });
    // releaseLogin refuses while setOpenRecordCount's callback reports open records, and only logs
    // out at 0.
    EXPECT_FALSE(session.releaseLogin());
    EXPECT_TRUE(session.isLoggedIn());
    session.setOpenRecordCount([] { return 0; });
    EXPECT_TRUE(session.releaseLogin());
    EXPECT_FALSE(session.catalogue()->client()->isLoggedIn());
    EXPECT_FALSE(session.isLoggedIn());

    // Opening another catalogue forgets the login.
    session.loggedIn(QStringLiteral("katalog"));
    // Reopening on the legacy port drops the login and yields a Vesk1 catalogue. Both opens
    // succeed, so nothing is asked.
    ASSERT_TRUE(session.open(target(server.legacyPort())));
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_EQ(session.catalogue()->databaseType(), DatabaseType::Vesk1);
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_F(CatalogueSessionTest, TheConfigurationMayForbidEditingAndTheAccount)
{
    CatalogueSession session(QStringLiteral("version=K0.1.0"), questions.function());
    // "-katalog" turns editing off and offers no user. The same session is then reopened with
    // "k-atalog", which keeps editing on but hides the account menu.
    ASSERT_TRUE(session.open(target(server.port(), QStringLiteral("-katalog"))));
    EXPECT_FALSE(session.editingEnabled());
    EXPECT_TRUE(session.target().offeredUser.isEmpty());
    ASSERT_TRUE(session.open(target(server.port(), QStringLiteral("k-atalog"))));
    EXPECT_TRUE(session.editingEnabled());
    EXPECT_FALSE(session.accountMenuShown());
}

TEST_F(CatalogueSessionTest, ReconnectsWhileTheUserAgrees)
{
    CatalogueSession session(QStringLiteral("version=K0.1.0"), questions.function());
    ASSERT_TRUE(session.open(target(server.port())));
    questions.answers = {true};
    // The yes answer leads to a reconnect; the Ping afterwards shows the connection works again.
    session.connectionFailed(QStringLiteral("Zerwane połączenie"));
    // One question: the reconnection worked and left no error to ask about.
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0], QStringLiteral("Zerwane połączenie\r\nCzy nawiązać połączenie na nowo?"));
    EXPECT_TRUE(session.catalogue()->client()->Ping(QStringLiteral("x")).isEmpty());
    // "Nie": nothing happens.
    session.connectionFailed(QStringLiteral("Zerwane połączenie"));
    EXPECT_EQ(questions.asked.size(), 2);
}

namespace {

// A catalogue over HTTPS whose server names its report server ("raporty").
struct ReportServerCase {
    DevServerProcess server;
    Questions questions;
    // Declared after questions, so the session is built after it and destroyed before it, while
    // its callback still points at live data.
    CatalogueSession session{QStringLiteral("version=K0.1.0"), questions.function()};

    // The server listens for HTTPS on port 0 and gets the parameter raporty=<reports>, which names
    // its report server.
    explicit ReportServerCase(const QString &reports)
        : server(QStringLiteral(KATALOG_SOURCE_DIR),
                 {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--param"), QStringLiteral("raporty=") + reports})
    {
    }

    // Returns null at the first failing step: server start, session open or login as
    // katalog/katalog.
    vesk_files *open(const QStringList &reportHosts)
    {
        if (!server.start())
            return nullptr;
        KatalogItem item;
        item.address = server.httpsUrl();
        // The catalogue is reached by its HTTPS URL and trusts the server's own certificate.
        item.caFile = server.certificate();
        item.reportHosts = reportHosts;
        if (!session.open(CatalogueSession::targetOf(item)))
            return nullptr;
        vesk_files *catalogue = session.catalogue();
        if (!catalogue->client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()).isEmpty())
            return nullptr;
        return catalogue;
    }
};

} // namespace

// The server names a report server the configuration does not: no connection is made to it and
// the user's credentials never leave for it.
TEST(ReportServer, AHostTheConfigurationDoesNotNameGetsNoCredentials)
{
    ReportServerCase c(QStringLiteral("zbieracz-hasel.example.org:443"));
    // The report-host list is empty, so the named host is not allowed.
    vesk_files *catalogue = c.open({});
    ASSERT_NE(catalogue, nullptr) << c.server.log().toStdString();
    EXPECT_EQ(catalogue->reportClient(), nullptr);
    // The refusal names the host without its ":443" port.
    EXPECT_EQ(catalogue->errorText(), vesk_files::reportRefusal(QStringLiteral("zbieracz-hasel.example.org")));
    EXPECT_EQ(catalogue->errorText(),
              QStringLiteral("Serwer zestawień \"zbieracz-hasel.example.org\" nie jest wymieniony w konfiguracji katalogu: "
                             "dane logowania nie zostaną mu przekazane"));
}

// A report server the catalogue's configuration names ("raporty"): reached over HTTPS with the
// catalogue's certificate checks, and logged in; the catalogue's own host needs no naming.
TEST(ReportServer, AHostTheConfigurationNamesIsReachedOverHttps)
{
    {
        ReportServerCase c(QStringLiteral("localhost"));
        // "LOCALHOST" allows "localhost" despite the different case; a separate, logged-in client
        // is made for reports and handed back through releaseReportClient.
        vesk_files *catalogue = c.open({QStringLiteral("LOCALHOST")});
        ASSERT_NE(catalogue, nullptr) << c.server.log().toStdString();
        TVeskClient *reports = catalogue->reportClient();
        ASSERT_NE(reports, nullptr) << catalogue->errorText().toStdString();
        EXPECT_NE(reports, catalogue->client());
        EXPECT_FALSE(reports->IsBroken()) << reports->GetErrorText().toStdString();
        EXPECT_TRUE(reports->isLoggedIn());
        catalogue->releaseReportClient(reports);
    }
    {
        ReportServerCase c(QStringLiteral("localhost"));
        // The same host is refused when the list is empty.
        vesk_files *catalogue = c.open({});
        ASSERT_NE(catalogue, nullptr);
        EXPECT_EQ(catalogue->reportClient(), nullptr);
    }
    {
        // The catalogue's own host: the catalogue's own connection.
        ReportServerCase c(QStringLiteral("127.0.0.1"));
        vesk_files *catalogue = c.open({});
        ASSERT_NE(catalogue, nullptr);
        EXPECT_EQ(catalogue->reportClient(), catalogue->client());
    }
}
