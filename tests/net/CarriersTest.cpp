// Both carriers of the server-access interface against the same development server: the same
// operations give the same results over TCP and over HTTPS.
#include "net/CurlSupport.h"
#include "net/THTTPSVeskClient.h"
#include "net/TStandardVeskClient.h"

#include "NetTestSupport.h"
#include "support/DevServerProcess.h"
#include "support/FreePort.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Selects which client class connect builds.
enum class Carrier { Tcp, Https };

// The callbacks capture this, so a Recorded must outlive any client it is given to.
struct Recorded {
    QStringList errors;
    QStringList messages;
    ClientCallbacks callbacks()
    {
        ClientCallbacks callbacks;
        callbacks.error = [this](const QString &text) { errors << text; };
        callbacks.message = [this](const QString &text) { messages << text; };
        return callbacks;
    }
};

// The function-local statics start the server on the first call, once per program; a failed start
// is cached and reported by every caller, not retried.
DevServerProcess &sharedServer()
{
    static DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--https-port"), QStringLiteral("0")});
    static const bool started = server.start();
    EXPECT_TRUE(started) << server.log().toStdString();
    return server;
}

// Both branches send the same identification and callbacks; for HTTPS a null caFile means the
// server's own certificate, while QString("") means an empty CA file, and verify can switch the
// check off.
std::unique_ptr<TVeskClient> connect(Carrier carrier, DevServerProcess &server, Recorded &recorded,
                                     TTimer &timerThread, const QString &caFile = {}, bool verify = true)
{
    if (carrier == Carrier::Tcp) {
        TStandardVeskClient::Setup setup;
        setup.address = QStringLiteral("127.0.0.1");
        setup.port = server.port();
        setup.callbacks = recorded.callbacks();
        setup.identification = QStringLiteral("version=K0.1.0");
        setup.timerThread = &timerThread;
        return std::make_unique<TStandardVeskClient>(setup);
    }
    THTTPSVeskClient::Setup setup;
    setup.url = server.httpsUrl();
    setup.callbacks = recorded.callbacks();
    setup.identification = QStringLiteral("version=K0.1.0");
    setup.caFile = caFile.isNull() ? server.certificate() : caFile;
    setup.verifyPeer = verify;
    setup.timerThread = &timerThread;
    return std::make_unique<THTTPSVeskClient>(setup);
}

class BothCarriers : public testing::TestWithParam<Carrier>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(sharedServer().port(), 0) << "the development server did not start";
        client = connect(GetParam(), sharedServer(), recorded, timerThread);
        // The client connects in its constructor, so a broken client here means the handshake
        // failed.
        ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    }

    TTimer timerThread{500};
    Recorded recorded;
    std::unique_ptr<TVeskClient> client;
};

} // namespace

TEST_P(BothCarriers, SessionIndexesCollectionsAndRecords)
{
    EXPECT_TRUE(client->serverParameters().startsWith(QStringLiteral("VESK3&wersja="))) << client->serverParameters().toStdString();
    // An empty result means success; the text mixes Polish and Cyrillic letters to test the round
    // trip.
    EXPECT_EQ(client->Ping(QStringLiteral("Zażółć gęślą jaźń \u0416")), QString());

    // Login returns the error text, or an empty string on success.
    EXPECT_EQ(client->Login(QStringLiteral("katalog"), QStringLiteral("złe"), QString()), QStringLiteral("Błędne hasło"));
    ASSERT_EQ(client->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QStringLiteral("modyfikowanie")), QString());
    EXPECT_TRUE(client->hasRight(QStringLiteral("modyfikowanie")));

    // The first three titles, walked forwards.
    QStringList keys;
    // Walks index 3 onwards from each returned key; a null entry ends the loop early, and the size
    // check then catches it.
    auto entry = client->GetFirstEntry(3, 0, 0, QString());
    for (int i = 0; i < 3 && entry; ++i) {
        keys << entry->line(1);
        entry = client->GetNextEntry(3, 0, 0, keys.last(), QString());
    }
    EXPECT_EQ(keys.size(), 3);
    EXPECT_TRUE(keys.value(0).startsWith(QStringLiteral("TYT:"))) << keys.value(0).toStdString();

    const auto collection = client->GetCollection(QStringLiteral("tytul=opera"));
    ASSERT_NE(collection, nullptr);
    EXPECT_GE(collection->count, 2);
    // The first line of the collection answer is the collection's number, used by CollectionSense
    // and ReportCollection.
    const int number = collection->line(1).toInt();
    EXPECT_GT(number, 0);
    EXPECT_FALSE(client->CollectionSense(number).isEmpty());

    TAnswer answer;
    // An empty first line means success; the second line holds the record's text.
    client->OpenRecord(QStringLiteral("3"), answer);
    ASSERT_EQ(answer.line(1), QString()) << answer.line(1).toStdString();
    EXPECT_TRUE(answer.line(2).contains(QStringLiteral("245Z.1.1.1.1="))) << answer.line(2).toStdString();
    // A 245 with an empty subfield gets a non-empty first line and a second line that names the
    // field.
    client->CheckRecord(QStringLiteral("3"), QStringLiteral("245Z.1.1.1.1=\r"), answer);
    EXPECT_FALSE(answer.line(1).isEmpty());
    ASSERT_EQ(answer.count, 2);
    EXPECT_TRUE(answer.line(2).contains(QStringLiteral("245"))) << answer.line(2).toStdString();
    client->LeaveRecord(QStringLiteral("3"), answer);
    EXPECT_EQ(answer.line(1), QString());

    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("raport.txt"));
    EXPECT_TRUE(client->ReportCollection(number, 1, report, QStringLiteral("NAGLOWEK=Opery")));
    EXPECT_TRUE(QFile(report).size() > 0);

    client->Logout();
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    EXPECT_TRUE(recorded.errors.isEmpty()) << recorded.errors.join(u'\n').toStdString();
    // After Logout the client is still whole; only CloseConnection leaves it broken.
    client->CloseConnection();
    EXPECT_TRUE(client->IsBroken());
}

INSTANTIATE_TEST_SUITE_P(Carriers, BothCarriers, testing::Values(Carrier::Tcp, Carrier::Https),
                         [](const auto &testInfo) { return testInfo.param == Carrier::Tcp ? "Tcp" : "Https"; });

TEST(HttpsCarrier, ServersCertificateIsVerified)
{
    DevServerProcess &server = sharedServer();
    ASSERT_NE(server.port(), 0) << "the development server did not start";
    TTimer timerThread{500};
    Recorded untrusted;
    // An empty CA file leaves nothing to verify the server's certificate against, so the handshake
    // is refused.
    const auto refused = connect(Carrier::Https, server, untrusted, timerThread, QString(""));
    EXPECT_TRUE(refused->IsBroken());
    EXPECT_TRUE(refused->GetErrorText().startsWith(QStringLiteral("Błąd połączenia (certyfikat serwera nie został potwierdzony; szczegóły: ")))
        << refused->GetErrorText().toStdString();

    // Switched off on purpose: it works, and the user is told each time.
    Recorded unchecked;
    // The same empty CA file with checking switched off connects, and a message says the
    // certificate was not checked.
    const auto allowed = connect(Carrier::Https, server, unchecked, timerThread, QString(""), false);
    EXPECT_FALSE(allowed->IsBroken()) << allowed->GetErrorText().toStdString();
    ASSERT_FALSE(unchecked.messages.isEmpty());
    EXPECT_TRUE(unchecked.messages.first().contains(QStringLiteral("bez sprawdzania certyfikatu")));
}

// The server restarts under a logged-in client (its sessions, the client's among them, are gone).
// The next request breaks; the user agrees to reconnect, and the reconnection logs in again, as the
// TCP carrier does, so that the request is answered as the logged-in user and a save goes through.
TEST(HttpsCarrier, AfterTheServerRestartsAReconnectionLogsInAgain)
{
    // A fixed free port, because after the restart the client must find the server at the same
    // URL, as the check after the restart confirms.
    const int port = freePort();
    ASSERT_NE(port, 0);
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--https-port"), QString::number(port)});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TTimer timerThread{500};
    QStringList errors;
    std::unique_ptr<TVeskClient> client;
    THTTPSVeskClient::Setup setup;
    setup.url = server.httpsUrl();
    setup.caFile = server.certificate();
    setup.timerThread = &timerThread;
    // Reconnecting from inside the error callback acts as the user's answer; client is reached by
    // reference.
    setup.callbacks.error = [&](const QString &text) {
        errors << text;
        client->Reconnect(); // "Tak"
    };
    setup.callbacks.message = [](const QString &) {};
    client = std::make_unique<THTTPSVeskClient>(setup);
    ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    ASSERT_EQ(client->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QStringLiteral("modyfikowanie")), QString());
    TAnswer answer;
    client->OpenRecord(QStringLiteral("U3"), answer);
    ASSERT_EQ(answer.line(1), QString());

    // Restarting drops every session, the client's included.
    server.stop();
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    ASSERT_EQ(server.httpsPort(), port);
    // This request fails once, the callback reconnects, and the reconnection logs in again; a
    // single reported error and an empty first line show the request was answered.
    client->OpenRecord(QStringLiteral("U4"), answer);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(answer.line(1), QString()) << answer.line(1).toStdString();
    EXPECT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    EXPECT_TRUE(client->isLoggedIn());
    // Saving needs the logged-in rights; the second line of the answer repeats the record's
    // identifier.
    client->SaveRecord(QStringLiteral("U4"), QStringLiteral("500Z.1.1.8.1=^aPo restarcie\r"), answer);
    EXPECT_EQ(answer.line(1), QString()) << answer.line(1).toStdString();
    EXPECT_EQ(answer.line(2), QStringLiteral("U4"));
}

TEST(HttpsCarrier, OperationsWithoutAnHttpsForm)
{
    DevServerProcess &server = sharedServer();
    ASSERT_NE(server.port(), 0) << "the development server did not start";
    TTimer timerThread{500};
    Recorded recorded;
    const auto client = connect(Carrier::Https, server, recorded, timerThread);
    QString second;
    // These operations are answered with a text over HTTPS and do not break the connection.
    EXPECT_EQ(client->Command136(QStringLiteral("x"), second), QStringLiteral("Funkcja niedostępna"));
    const auto status = client->StatusQuery130();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->line(1), QStringLiteral("Funkcja niedostępna"));
    EXPECT_FALSE(client->IsUtf8());
    EXPECT_FALSE(client->IsBroken());
}

struct FaultCase {
    const char *fault;
    QString error;
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.fault;
}

class HttpsAnswerFaults : public testing::TestWithParam<FaultCase> {};

// Each check of an answer document against a server that breaks it on purpose (pings only, so
// that the handshake at creation goes through).
TEST_P(HttpsAnswerFaults, BreakTheConnectionWithTheirText)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--https-fault"),
                             QString::fromUtf8(GetParam().fault), QStringLiteral("--https-fault-on"), QStringLiteral("254,100")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TTimer timerThread{500};
    Recorded recorded;
    const auto client = connect(Carrier::Https, server, recorded, timerThread);
    ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    // blob-as-text is reached through CollectionSense, which expects a blob; every other fault is
    // reached through a ping.
    if (QString::fromUtf8(GetParam().fault) == QStringLiteral("blob-as-text"))
        client->CollectionSense(1);
    else
        client->Ping(QStringLiteral("x"));
    EXPECT_TRUE(client->IsBroken());
    EXPECT_EQ(client->GetErrorText(), GetParam().error);
    // The failure text reaches the error callback exactly once.
    EXPECT_EQ(recorded.errors, QStringList{GetParam().error});
}

INSTANTIATE_TEST_SUITE_P(Faults, HttpsAnswerFaults, testing::Values(
    FaultCase{"status500", QStringLiteral("Błąd połączenia (500)")},
    FaultCase{"object-top", QStringLiteral("Błąd połączenia (Type mismatch (1))")},
    FaultCase{"bad-status", QStringLiteral("Błąd odpowiedzi (status)")},
    FaultCase{"no-data", QStringLiteral("Błąd odpowiedzi (data)")},
    FaultCase{"data-not-object", QStringLiteral("Błąd odpowiedzi (data)")},
    FaultCase{"no-connection-id", QStringLiteral("Błąd odpowiedzi (connection_id)")},
    FaultCase{"no-results", QStringLiteral("Błąd odpowiedzi (results)")},
    FaultCase{"short-results", QStringLiteral("Zła wielkość odpowiedzi (1)")},
    FaultCase{"blob-as-text", QStringLiteral("Spodziewane [3,blob]")}),
    [](const auto &testInfo) {
        std::string name = testInfo.param.fault;
        // gtest parameter names may hold only letters, digits and underscores, so hyphens are
        // replaced.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(HttpsCarrier, GzipAnswersAreUnpacked)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--https-fault"), QStringLiteral("always-gzip")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TTimer timerThread{500};
    Recorded recorded;
    const auto client = connect(Carrier::Https, server, recorded, timerThread);
    ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    // With every answer gzipped, the ping and the parameters read at creation still come through
    // unpacked.
    EXPECT_EQ(client->Ping(QStringLiteral("spakowane")), QString());
    EXPECT_TRUE(client->serverParameters().startsWith(QStringLiteral("VESK3")));
}

namespace {

// Uses the same defaults as connect's HTTPS branch, and adjust then changes the Setup before the
// client is built.
std::unique_ptr<THTTPSVeskClient> connectHttps(DevServerProcess &server, Recorded &recorded, TTimer &timerThread,
                                               const std::function<void(THTTPSVeskClient::Setup &)> &adjust)
{
    THTTPSVeskClient::Setup setup;
    setup.url = server.httpsUrl();
    setup.callbacks = recorded.callbacks();
    setup.identification = QStringLiteral("version=K0.1.0");
    setup.caFile = server.certificate();
    setup.timerThread = &timerThread;
    adjust(setup);
    return std::make_unique<THTTPSVeskClient>(setup);
}

} // namespace

// A server that stalls after the handshake (it reads the ping and never answers) is cut off by the
// answer wait, the same setting the TCP connection waits by, instead of freezing the program.
TEST(HttpsCarrier, AStalledServerIsCutOffByTheAnswerWait)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--https-fault"),
                             QStringLiteral("stall"), QStringLiteral("--https-fault-on"), QStringLiteral("254")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TTimer timerThread{500};
    Recorded recorded;
    // A 2-second answer wait; the time bounds below allow slack on both sides.
    const auto client = connectHttps(server, recorded, timerThread, [](THTTPSVeskClient::Setup &s) { s.answerWaitMs = 2000; });
    ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
    QElapsedTimer clock;
    clock.start();
    client->Ping(QStringLiteral("x"));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_TRUE(client->IsBroken());
    EXPECT_EQ(client->GetErrorText(), QStringLiteral("Błąd połączenia (Przekroczony czas oczekiwania)"));
}

// A small gzip answer that unpacks to 64 MiB, and a body that goes on for 64 MiB: both stop at the
// answer limit (here 8 MiB) with a clear text, the gzip one while it is being unpacked, the long
// one while it arrives.
TEST(HttpsCarrier, AnswersPastTheLimitAreStopped)
{
    for (const char *fault : {"gzip-bomb", "huge-body"}) {
        SCOPED_TRACE(fault);
        DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR),
                                {QStringLiteral("--https-port"), QStringLiteral("0"), QStringLiteral("--https-fault"),
                                 QString::fromUtf8(fault), QStringLiteral("--https-fault-on"), QStringLiteral("254")});
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        TTimer timerThread{500};
        Recorded recorded;
        const auto client =
            connectHttps(server, recorded, timerThread, [](THTTPSVeskClient::Setup &s) { s.largestAnswer = 8 << 20; });
        ASSERT_FALSE(client->IsBroken()) << client->GetErrorText().toStdString();
        client->Ping(QStringLiteral("x"));
        EXPECT_TRUE(client->IsBroken());
        EXPECT_EQ(client->GetErrorText(), QStringLiteral("Błąd połączenia (Odpowiedź jest za duża (ponad 8388608 bajtów))"));
    }
}

// The report server's connection: the catalogue's scheme and certificate checks, another host or
// port only. Over HTTPS the clone logs in (the certificate names "localhost" too); from a
// catalogue reached over plain HTTP no clone is made, so no password travels in the clear.
TEST(HttpsCarrier, CloneKeepsTheSchemeAndTheCertificateChecks)
{
    DevServerProcess &server = sharedServer();
    TTimer timerThread{500};
    Recorded recorded;
    const auto client = connectHttps(server, recorded, timerThread, [](THTTPSVeskClient::Setup &) {});
    ASSERT_EQ(client->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
    // The clone goes to the same server under "localhost" and comes up already logged in.
    const auto clone = client->CloneConnection(QStringLiteral("localhost"), server.httpsPort());
    ASSERT_FALSE(clone->IsBroken()) << clone->GetErrorText().toStdString();
    EXPECT_TRUE(clone->isLoggedIn());
    clone->CloseConnection();

    // Without the catalogue's CA file the clone would not trust the server: the check is kept.
    const auto unchecked = connectHttps(server, recorded, timerThread, [](THTTPSVeskClient::Setup &s) { s.caFile.clear(); });
    EXPECT_TRUE(unchecked->IsBroken());

    Recorded plainRecorded;
    const auto plain = connectHttps(server, plainRecorded, timerThread, [&](THTTPSVeskClient::Setup &s) {
        s.url = QStringLiteral("http://127.0.0.1:%1/").arg(server.httpsPort());
    });
    // Only the clone's refusal is checked; the plain client's own state is not examined.
    const auto refused = plain->CloneConnection(QStringLiteral("127.0.0.1"), server.httpsPort());
    EXPECT_TRUE(refused->IsBroken());
    EXPECT_EQ(refused->GetErrorText(), QStringLiteral("Serwer zestawień: połączenie bez szyfrowania (HTTP) jest niedozwolone"));
    EXPECT_FALSE(refused->isLoggedIn());
}

// libcurl's failures reach the user in Polish, its own English text kept as the detail.
TEST(CurlFailures, AreToldInPolishWithTheTechnicalTextAsDetail)
{
    const struct {
        CURLcode code;
        const char *plain;
    } cases[] = {
        {CURLE_COULDNT_CONNECT, "nie można nawiązać połączenia z serwerem"},
        {CURLE_COULDNT_RESOLVE_HOST, "nie znaleziono serwera o podanej nazwie"},
        {CURLE_PEER_FAILED_VERIFICATION, "certyfikat serwera nie został potwierdzony"},
        {CURLE_SSL_CONNECT_ERROR, "nie udało się nawiązać bezpiecznego połączenia"},
        {CURLE_GOT_NOTHING, "serwer zakończył połączenie bez odpowiedzi"},
        {CURLE_FTP_WEIRD_PASV_REPLY, "błąd połączenia HTTPS"},
    };
    // Each text is the Polish description, then "; szczegóły: ", then curl_easy_strerror's text; a
    // code with no description of its own gets the general HTTPS text.
    for (const auto &c : cases)
        EXPECT_EQ(CurlSupport::failureText(c.code), QString::fromUtf8(c.plain) + QStringLiteral("; szczegóły: ")
                                                        + QString::fromUtf8(curl_easy_strerror(c.code)));
    // A timeout gets its text with no detail suffix; the stall test above sees it inside its
    // connection-error text.
    EXPECT_EQ(CurlSupport::failureText(CURLE_OPERATION_TIMEDOUT), QStringLiteral("Przekroczony czas oczekiwania"));
}
