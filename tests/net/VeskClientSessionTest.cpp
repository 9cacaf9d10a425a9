// The session over TCP: password encoding, login, reconnection with its retries, the keep-alive.
#include "VeskClientHarness.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace wire;

const QByteArray kParameters = s("VESK3&wersja=2024.01.15&message=").bytes;

// The two steps of a login with the given answers.
void expectLogin(ClientHarness &harness, const QByteArray &name, const QByteArray &nameAnswer,
                 const QByteArray &password, const QByteArray &passwordAnswer)
{
    harness.expect(bytes({b(128)}) + name, nameAnswer);
    if (!passwordAnswer.isEmpty()) // no answer given: the password step must not happen
        harness.expect(bytes({b(129)}) + password, passwordAnswer);
}

} // namespace

// Worked by hand: "ab" with seed 5 gives 5+0+97+1 = 103 and 5+1+98+1 = 105, so the work string is
// "3103" "3105"; taken from the end and the start alternately: 5 3 0 1 1 0 3 3.
TEST(PasswordEncoding, HandWorkedVectors)
{
    EXPECT_EQ(EncodePassword(QStringLiteral("ab"), 5), QStringLiteral("53011033"));
    // -200+0+97+1 = -102: the length counts the minus sign. "4-102" -> 2 4 0 - 1
    EXPECT_EQ(EncodePassword(QStringLiteral("a"), -200), QStringLiteral("240-1"));
    EXPECT_EQ(EncodePassword(QStringLiteral("tajne"), 0), QStringLiteral("tajne"));
    EXPECT_EQ(EncodePassword(QString(), 77), QString());
    // n characters of 3 digits each: twice... n length characters plus the digits.
    EXPECT_EQ(EncodePassword(QStringLiteral("xyz"), 1000).size(), 3 + 3 * 4);
}

TEST(Login, NameAndPasswordStepsThenHandshakeAgain)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes,
                answer({"modyfikowanie,administrowanie", "Jan Kowalski"}));
    harness.expectHandshake();
    EXPECT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QStringLiteral("modyfikowanie")), QString());
    EXPECT_EQ(harness.peer.take(37).toHex(' '),
              bytes({b(128), s("jan"), b(129), s("53011033"), b(253), s("UTF8|version=K1.2.3"), b(30)}).toHex(' '));
    EXPECT_TRUE(harness.client->isLoggedIn());
    EXPECT_EQ(harness.client->userName(), QStringLiteral("jan"));
    EXPECT_EQ(harness.client->loginLine2(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(harness.client->passwordSeed(), 5);
    EXPECT_TRUE(harness.client->connection()->transferKey().isEmpty()); // two lines: no key
}

struct LoginCase {
    const char *name;
    QByteArray nameAnswer;
    QByteArray passwordAnswer; // none: the password step must not happen
    QByteArray request;
    QString result;
    bool loggedIn;
};

void PrintTo(const LoginCase &c, std::ostream *out)
{
    *out << c.name;
}

class LoginAnswers : public testing::TestWithParam<LoginCase> {};

TEST_P(LoginAnswers, GiveTheirResult)
{
    const LoginCase &c = GetParam();
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, c.nameAnswer, s("53011033").bytes, c.passwordAnswer);
    harness.expectHandshake(); // after every login that left the connection healthy
    EXPECT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QStringLiteral("modyfikowanie")), c.result);
    EXPECT_EQ(harness.peer.take(int(c.request.size()), 1000).toHex(' '), c.request.toHex(' '));
    EXPECT_EQ(harness.client->isLoggedIn(), c.loggedIn);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginAnswers, testing::Values(
    // An unknown name: no password goes out.
    LoginCase{"unknown_name", answer({}), {}, bytes({b(128), s("jan"), b(253), s("UTF8|version=K1.2.3"), b(30)}),
              QStringLiteral("Błędna nazwa użytkownika"), false},
    LoginCase{"wrong_password", answer({"5"}), answer({}),
              bytes({b(128), s("jan"), b(129), s("53011033"), b(253), s("UTF8|version=K1.2.3"), b(30)}),
              QStringLiteral("Błędne hasło"), false},
    // Logged in all the same, without the right the caller needs.
    LoginCase{"missing_right", answer({"5"}), answer({"czytanie"}),
              bytes({b(128), s("jan"), b(129), s("53011033"), b(253), s("UTF8|version=K1.2.3"), b(30)}),
              QStringLiteral("Brak uprawnień"), true}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A third line is the transfer key: strings of the next requests are transformed, alternately by
// its third and fourth bytes (here 1 and 2); the fourth line asks for a new password.
TEST(Login, ThirdLineIsTheTransferKeyFromTheNextRequestOn)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"0"}), s("x").bytes,
                answer({"modyfikowanie", "", "ab\x01\x02", "Zmien haslo"}));
    // The handshake that follows is already transformed (same sizes); its answer is plain here,
    // as the test peer does not transform.
    harness.expect(ClientHarness::helloBytes(), answer({"serwer"}));
    harness.expect(QByteArray(1, char(30)), hex("5848554e3500").bytes); // "VESK3" shifted by 1, 2, 1, 2, 1 (+1 each)
    ASSERT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("x"), QString()), QString());
    EXPECT_EQ(harness.client->connection()->transferKey(), QByteArray("ab\x01\x02"));
    EXPECT_EQ(harness.client->loginLine4(), QStringLiteral("Zmien haslo"));
    EXPECT_EQ(harness.client->databaseType(), QStringLiteral("VESK3"));
    harness.peer.take(30);
    // "ab": 97+1+1 = 99, 98+2+1 = 101.
    harness.expect(hex("fe 6365 00").bytes, bytes({i(1), hex("6365 00")}));
    EXPECT_EQ(harness.client->Ping(QStringLiteral("ab")), QString());
    EXPECT_EQ(harness.peer.take(4).toHex(' '), hex("fe 6365 00").bytes.toHex(' '));
}

TEST(Login, PasswordChangeUsesTheSeedAndClearsTheRequest)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"r", "", "", "Zmien haslo"}));
    harness.expectHandshake();
    harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString());
    harness.peer.takeAll();
    harness.expect(bytes({b(134), s("53011033")}), answer({""}));
    EXPECT_EQ(harness.client->ChangePassword(QStringLiteral("ab")), QString()); // same seed, same code
    EXPECT_EQ(harness.peer.take(10), bytes({b(134), s("53011033")}));
    EXPECT_TRUE(harness.client->loginLine4().isEmpty());
}

TEST(Handshake, MessageParameterGoesToTheMessageCallback)
{
    ClientHarness harness("VESK3&wersja=2024&message=Serwer zostanie zatrzymany o 18");
    EXPECT_EQ(harness.messages, QStringList{QStringLiteral("Serwer zostanie zatrzymany o 18")});
    EXPECT_EQ(harness.client->serverParameter(QStringLiteral("wersja")), QStringLiteral("2024"));
    EXPECT_EQ(harness.client->serverParameter(QStringLiteral("brak")), QString());
    EXPECT_EQ(harness.client->databaseType(), QStringLiteral("VESK3"));
}

TEST(Handshake, HelloAnswerWithUtf8SwitchesTheConnection)
{
    ClientHarness harness;
    harness.expect(ClientHarness::helloBytes(), answer({"x&UTF8=T"}));
    harness.expect(QByteArray(1, char(30)), s("VESK2&wersja=1").bytes);
    harness.client->Handshake(false, false);
    EXPECT_TRUE(harness.client->IsUtf8());
    EXPECT_EQ(harness.client->serverParameters(), QStringLiteral("VESK2&wersja=1"));
    EXPECT_EQ(harness.peer.take(22), ClientHarness::handshakeBytes());
    harness.expect(hex("fe c582 00").bytes, bytes({i(1), hex("c582 00")}));
    EXPECT_EQ(harness.client->Ping(QStringLiteral("ł")), QString());
    EXPECT_EQ(harness.peer.take(4).toHex(' '), hex("fe c582 00").bytes.toHex(' '));
}

TEST(Logout, ForgetsTheLoginAndShakesHandsAgain)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"r", "", "abcd"}));
    harness.expectHandshake();
    harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString());
    ASSERT_FALSE(harness.client->connection()->transferKey().isEmpty());
    harness.peer.takeAll();
    // The logout request itself still travels transformed; its answer here is plain.
    harness.expect(bytes({b(128), s("")}), answer({""}));
    harness.expectHandshake();
    harness.client->Logout();
    EXPECT_FALSE(harness.client->isLoggedIn());
    EXPECT_EQ(harness.client->passwordSeed(), 0);
    EXPECT_TRUE(harness.client->connection()->transferKey().isEmpty());
    EXPECT_EQ(harness.peer.take(24), bytes({b(128), s("")}) + ClientHarness::handshakeBytes());
}

// A failed answer, the user agrees to reconnect: the operation runs again on the new connection.
TEST(Reconnection, RetriedOperationRepeatsOnTheNewConnection)
{
    ClientHarness harness;
    harness.onError = [&](const QString &) {
        harness.peer.acceptInBackground();
        harness.expectHandshake();
        harness.expect(bytes({b(50), i(3), i(0), i(1), s("k")}), answer({"klucz", "po ponownym polaczeniu"}));
        harness.client->Reconnect();
    };
    harness.peer.send(i(2).bytes + s("klucz").bytes);
    harness.peer.closeClient();
    const auto record = harness.client->GetEntry(3, 0, 1, QStringLiteral("k"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->line(2), QStringLiteral("po ponownym polaczeniu"));
    EXPECT_EQ(harness.errors, QStringList{QStringLiteral("Zerwane połączenie")});
    EXPECT_FALSE(harness.client->IsBroken());
    // The new connection saw the handshake of reconnect mode, then the request again.
    EXPECT_EQ(harness.peer.take(37), ClientHarness::handshakeBytes() + bytes({b(50), i(3), i(0), i(1), s("k")}));
}

TEST(Reconnection, ProgramIsNotRepeatedAndSaysItsResultIsUnreliable)
{
    ClientHarness harness;
    harness.onError = [&](const QString &) {
        harness.peer.acceptInBackground();
        harness.expectHandshake();
        harness.client->Reconnect();
    };
    harness.peer.closeClient();
    EXPECT_EQ(harness.client->RunProgram(QStringLiteral("P"), QString(), QString()),
              QStringLiteral("Wynik operacji nie jest wiarygodny"));
    EXPECT_EQ(harness.peer.take(ClientHarness::handshakeBytes().size()), ClientHarness::handshakeBytes());
    EXPECT_EQ(harness.peer.takeAll(), QByteArray()); // not sent again
}

TEST(Reconnection, ReportToFileIsNotRepeated)
{
    ClientHarness harness;
    harness.onError = [&](const QString &) {
        harness.peer.acceptInBackground();
        harness.expectHandshake();
        harness.client->Reconnect();
    };
    QTemporaryDir dir;
    harness.peer.send(blocks("niepełny").left(10));
    harness.peer.closeClient();
    EXPECT_FALSE(harness.client->ReportCollection(7, 3, dir.filePath(QStringLiteral("r.srp"))));
    EXPECT_EQ(harness.peer.take(ClientHarness::handshakeBytes().size()), ClientHarness::handshakeBytes());
    EXPECT_EQ(harness.peer.takeAll(), QByteArray());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r.srp"))));
}

// Writes whose effect would happen twice are not sent again on the new connection: a save (of a
// new record, say, which the server may have stored already), adding or replacing an attached
// file, and the circulation operations that lend, return, reserve, book or remind. Each gives an
// outcome the caller can tell the user is unknown; the new connection sees only its handshake.
TEST(Reconnection, WritesAreNotRepeatedAndTheirOutcomeIsUnknown)
{
    QTemporaryDir dir;
    const QString scan = dir.filePath(QStringLiteral("skan.jpg"));
    {
        QFile file(scan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("JPEG");
    }
    const QString unknown = QStringLiteral("Wynik operacji nie jest wiarygodny: ");
    // A circulation operation: the line its answer is given, which the caller shows.
    const auto answered = [](const std::function<void(TVeskClient &, TAnswer &)> &call) {
        return [call](TVeskClient &client) {
            TAnswer answer;
            call(client, answer);
            return answer.count == 1 ? answer.line(1) : QStringLiteral("?");
        };
    };
    struct Case {
        const char *name;
        std::function<QString(TVeskClient &)> run; // what the caller is given to show
        QString mentions;                           // what it names for the user to check
    };
    const QString card = QStringLiteral("karta 12");
    const QString copy = QStringLiteral("egz 20000001");
    const std::vector<Case> cases{
        // A save's answer stays empty; the caller (the edit window) says what is unknown.
        {"SaveRecord",
         [&](TVeskClient &client) {
             TAnswer answer;
             client.SaveRecord(QStringLiteral("U"), QStringLiteral("245Z.1.1.1.1=^aNowy\r"), answer);
             return answer.count == 0 && client.WasReconnected() && !client.IsBroken() ? unknown : QStringLiteral("odpowiedź");
         },
         QString()},
        {"BlobAdd", [&](TVeskClient &client) { return client.BlobAdd(QStringLiteral("U7"), scan); },
         QStringLiteral("skan.jpg do rekordu U7")},
        {"BlobAddText",
         [](TVeskClient &client) { return client.BlobAddText(QStringLiteral("U7"), QStringLiteral("opis.txt"), "tekst"); },
         QStringLiteral("listę plików rekordu U7")},
        {"BlobSaveAs", [&](TVeskClient &client) { return client.BlobSaveAs(QStringLiteral("U7"), QStringLiteral("okładka"), scan); },
         QStringLiteral("plik okładka rekordu U7")},
        {"Lend", answered([&](TVeskClient &c, TAnswer &a) { c.Lend(card, copy, QString(), a); }),
         QStringLiteral("LEND (karta 12, egz 20000001, )")},
        {"Return", answered([&](TVeskClient &c, TAnswer &a) { c.Return(copy, a); }), QStringLiteral("RETURN (egz 20000001)")},
        {"ReturnBad", answered([&](TVeskClient &c, TAnswer &a) { c.ReturnBad(card, copy, QString(), a); }),
         QStringLiteral("RETURN_BAD")},
        {"Reserve", answered([&](TVeskClient &c, TAnswer &a) { c.Reserve(card, copy, a); }),
         QStringLiteral("RESERVE (karta 12, egz 20000001)")},
        {"Book", answered([&](TVeskClient &c, TAnswer &a) { c.Book(card, copy, QString(), a); }), QStringLiteral("BOOK")},
        {"ProlongBooking", answered([&](TVeskClient &c, TAnswer &a) { c.ProlongBooking(card, copy, a); }),
         QStringLiteral("PROLONG_BOOKING")},
        {"SendMonit", answered([&](TVeskClient &c, TAnswer &a) { c.SendMonit(card, QStringLiteral("upomnienie"), a); }),
         QStringLiteral("SEND_MONIT (karta 12, upomnienie)")},
        {"NewPerson", answered([](TVeskClient &c, TAnswer &a) { c.NewPerson(QStringLiteral("Nowak"), a); }),
         QStringLiteral("NEW_PERSON (Nowak)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientHarness harness;
        harness.onError = [&](const QString &) {
            harness.peer.acceptInBackground();
            harness.expectHandshake();
            harness.client->Reconnect();
        };
        harness.peer.closeClient();
        const QString result = c.run(*harness.client);
        EXPECT_TRUE(result.startsWith(unknown)) << result.toStdString();
        EXPECT_TRUE(result.contains(c.mentions)) << result.toStdString();
        EXPECT_FALSE(harness.client->IsBroken());
        EXPECT_EQ(harness.peer.take(ClientHarness::handshakeBytes().size()), ClientHarness::handshakeBytes());
        EXPECT_EQ(harness.peer.takeAll(), QByteArray()); // not sent again
    }
}

// A reconnection whose login failed (the server was still starting, say) leaves the connection
// broken; the next reconnection logs in again, although the failed attempt cleared "logged in".
TEST(Reconnection, AFailedReLoginIsTriedAgainAtTheNextReconnection)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    ASSERT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString()), QString());
    harness.peer.takeAll();
    harness.peer.acceptInBackground();
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({}));
    harness.client->Reconnect();
    ASSERT_TRUE(harness.peer.waitAccepted());
    ASSERT_TRUE(harness.client->IsBroken());
    EXPECT_FALSE(harness.client->isLoggedIn());
    harness.peer.takeAll();

    harness.peer.acceptInBackground();
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    harness.client->Reconnect();
    EXPECT_FALSE(harness.client->IsBroken()) << harness.client->GetErrorText().toStdString();
    EXPECT_TRUE(harness.client->isLoggedIn());
    EXPECT_EQ(harness.peer.take(37), bytes({b(128), s("jan"), b(129), s("53011033")}) + ClientHarness::handshakeBytes());
}

// After a reconnection a logged-in client logs in again with what it remembered.
TEST(Reconnection, LogsInAgainWithTheRememberedCredentials)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    ASSERT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString()), QString());
    harness.peer.takeAll();
    harness.peer.acceptInBackground();
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    harness.client->Reconnect();
    EXPECT_FALSE(harness.client->IsBroken()) << harness.client->GetErrorText().toStdString();
    EXPECT_TRUE(harness.client->WasReconnected());
    EXPECT_EQ(harness.peer.take(37),
              bytes({b(128), s("jan"), b(129), s("53011033")}) + ClientHarness::handshakeBytes());
}

TEST(Reconnection, FailedReLoginLeavesTheConnectionBroken)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString());
    harness.peer.acceptInBackground();
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({}));
    harness.client->Reconnect();
    EXPECT_TRUE(harness.client->IsBroken());
    EXPECT_EQ(harness.client->GetErrorText(), QStringLiteral("Błędne hasło"));
}

TEST(CloneConnection, LogsInTheNewConnectionAsTheSameUser)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"modyfikowanie"}));
    harness.expectHandshake();
    harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QString());
    ScriptedPeer reportServer;
    reportServer.acceptInBackground();
    for (int round = 0; round < 2; ++round) {
        reportServer.expect(ClientHarness::helloBytes(), answer({"serwer"}));
        reportServer.expect(QByteArray(1, char(30)), kParameters);
        if (round == 0) {
            reportServer.expect(bytes({b(128), s("jan")}), answer({"7"}));
            reportServer.expect(bytes({b(129), s("73011035")}), answer({"modyfikowanie"}));
        }
    }
    const auto clone = harness.client->CloneConnection(QStringLiteral("127.0.0.1"), reportServer.port());
    ASSERT_TRUE(reportServer.waitAccepted());
    EXPECT_FALSE(clone->IsBroken()) << clone->GetErrorText().toStdString();
    EXPECT_TRUE(clone->isLoggedIn());
    const QByteArray handshake = ClientHarness::handshakeBytes();
    // Seed 7: 7+0+97+1 = 105 and 7+1+98+1 = 107, "3105" "3107" -> 7 3 0 1 1 0 3 5
    EXPECT_EQ(reportServer.take(2 * int(handshake.size()) + 15),
              handshake + bytes({b(128), s("jan"), b(129), s("73011035")}) + handshake);
}

TEST(CloseConnection, SendsTheClosingByteAndLeavesTheClientBroken)
{
    ClientHarness harness;
    harness.client->CloseConnection();
    EXPECT_EQ(harness.peer.take(1), QByteArray(1, '\0'));
    EXPECT_TRUE(harness.client->IsBroken());
    EXPECT_FALSE(harness.client->GetErrorText().isEmpty());
    EXPECT_EQ(harness.client->Ping(QStringLiteral("x")), harness.client->GetErrorText());
}

TEST(Booking, FailedConnectionGivesErrPrefix)
{
    ClientHarness harness;
    harness.peer.closeClient();
    const QString result = harness.client->Booking(QStringLiteral("&x=1"));
    EXPECT_EQ(result, QStringLiteral("err=Zerwane połączenie"));
    EXPECT_EQ(harness.errors, QStringList{QStringLiteral("Zerwane połączenie")}); // not repeated, though
}

TEST(Money, OlderServersGetThreeTexts)
{
    ClientHarness harness("VESK3&wersja=20171112");
    harness.expect(bytes({b(150), b(18), s("a"), s("b"), s("c")}), answer({""}));
    TAnswer answer;
    harness.client->Money(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("e"), QStringLiteral("f"), answer);
    EXPECT_EQ(harness.peer.take(8), bytes({b(150), b(18), s("a"), s("b"), s("c")}));
}

// The keep-alive of an idle connection: the echo on servers new enough for it, else the parameter
// request; a wrong echo is reported through the error callback.
struct KeepAliveCase {
    const char *name;
    const char *parameters;
    QByteArray answer;
    QByteArray request;
    QString report;
};

void PrintTo(const KeepAliveCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeepAliveExchange : public testing::TestWithParam<KeepAliveCase> {};

TEST_P(KeepAliveExchange, FollowsTheServersVersion)
{
    const KeepAliveCase &c = GetParam();
    // Half a second for the answer: enough on a loaded machine, short for the cut-off line.
    SocketTiming timing = quickTiming(100);
    timing.keepAliveIntervalMs = 1000; // two ticks
    ClientHarness harness(c.parameters, timing, 10, [&](ScriptedPeer &peer) { peer.expect(c.request, c.answer); });
    EXPECT_EQ(harness.takeAfterHandshake(int(c.request.size()), 3000).toHex(' '), c.request.toHex(' '));
    if (!c.report.isEmpty()) {
        for (int i = 0; i < 2000 && harness.errorList().isEmpty(); ++i) // up to 10 s on a loaded machine
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    harness.client->connection()->BeginRequest(); // holds off the next exchange
    if (c.report.isEmpty())
        EXPECT_TRUE(harness.errorList().isEmpty()) << harness.errorList().join(u'\n').toStdString();
    else
        EXPECT_EQ(harness.errorList(), QStringList{c.report});
    harness.client->connection()->EndRequest();
}

const QByteArray kEcho = bytes({b(254), hex("506f6474727a796d616e696520706fb3b9637a656e696100")});

INSTANTIATE_TEST_SUITE_P(Cases, KeepAliveExchange, testing::Values(
    KeepAliveCase{"vesk2_too_old_for_the_echo", "VESK2&wersja=2006.04.24", s("VESK2").bytes, bytes({b(30)}), {}},
    KeepAliveCase{"vesk2_echo", "VESK2&wersja=2006.04.25", i(1).bytes + hex("506f6474727a796d616e696520706fb3b9637a656e696100").bytes, kEcho, {}},
    KeepAliveCase{"vesk1_echo", "VESK1&wersja=2005.12.12", i(1).bytes + hex("506f6474727a796d616e696520706fb3b9637a656e696100").bytes, kEcho, {}},
    KeepAliveCase{"vesk3_echo_wrong_text", "VESK3&wersja=2012", answer({"inny"}), kEcho, QStringLiteral("PING: Błąd komunikacji")},
    // The line never comes whole: the string read is empty, not the text sent.
    KeepAliveCase{"echo_line_cut_off", "VESK3&wersja=2013", i(1).bytes + QByteArray("Podtrz"), kEcho, QStringLiteral("PING: Błąd komunikacji")},
    KeepAliveCase{"echo_two_lines", "VESK3&wersja=2013", answer({"a", "b"}), kEcho, QStringLiteral("PING: Zła wielkość odpowiedzi")},
    // -2 is not progress here.
    KeepAliveCase{"echo_bad_count", "VESK3&wersja=2013", i(-2).bytes, kEcho, QStringLiteral("PING: Zła postać odpowiedzi (-2)")}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// The right a login demanded is not demanded again when a reconnection logs in once more: a user
// logged in without it keeps the session.
TEST(Reconnection, LogsInAgainWithoutDemandingTheRightAgain)
{
    ClientHarness harness;
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"czytanie"}));
    harness.expectHandshake();
    ASSERT_EQ(harness.client->Login(QStringLiteral("jan"), QStringLiteral("ab"), QStringLiteral("modyfikowanie")),
              QStringLiteral("Brak uprawnień"));
    harness.peer.acceptInBackground();
    expectLogin(harness, s("jan").bytes, answer({"5"}), s("53011033").bytes, answer({"czytanie"}));
    harness.expectHandshake();
    harness.client->Reconnect();
    EXPECT_FALSE(harness.client->IsBroken()) << harness.client->GetErrorText().toStdString();
    EXPECT_TRUE(harness.client->isLoggedIn());
}

// After a reconnection that failed, the connection is broken and still marked as reconnected; a
// program must say why it did not run, not that its result is unreliable.
TEST(Reconnection, ProgramOnABrokenConnectionGivesTheErrorText)
{
    ClientHarness harness;
    const int port = harness.peer.port();
    harness.onError = [&](const QString &) {
        harness.peer.stopListening();
        harness.client->Reconnect();
    };
    harness.peer.closeClient();
    harness.client->Ping(QStringLiteral("x"));
    ASSERT_TRUE(harness.client->IsBroken());
    EXPECT_EQ(harness.client->RunProgram(QStringLiteral("P"), QString(), QString()),
              QStringLiteral("Brak połączenia z serwerem 127.0.0.1/%1").arg(port));
}

// Destroying a client while its keep-alive waits for an answer waits for the exchange to end.
TEST(KeepAliveLifetime, ClientDestroyedDuringAnExchange)
{
    SocketTiming timing = quickTiming(4);
    timing.keepAliveIntervalMs = 1000;
    ClientHarness harness("VESK3&wersja=2013", timing, 10);
    // The echo arrives and is never answered.
    EXPECT_EQ(harness.takeAfterHandshake(25, 3000).size(), 25);
    harness.client.reset();
    SUCCEED();
}
