// Logging in through the login window's model and changing the password, against a development
// server of each test's own (the password of "nowy" changes on it). The users: admin and katalog
// may edit, czytelnik may not, and nowy must change the password at the first login.
#include "session/LoginFlow.h"
#include "session/PasswordChange.h"
#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

#include "session/SessionTestSupport.h"
#include "session/messages/FakePresenter.h"
#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace {

// Answers the password questions from a script; an exhausted script closes the window.
class ScriptedAsker : public NewPasswordAsker
{
public:
    // The label is recorded before answering, so the questions asked can be checked even when the
    // script has run out. An empty script answers nullopt, the same as a scripted nullopt: the
    // window was closed.
    std::optional<QString> askNewPassword(const QString &label) override
    {
        labels << label;
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Counts how many times the flow reports it has finished asking; the tests expect one call per
    // password change.
    void finishAsking() override { ++finished; }
    // Runs the work at once, on this thread, and counts it. The tests expect one busy call per
    // password sent to the server, and none when the entries differ.
    void whileBusy(const std::function<void()> &work) override
    {
        ++busy;
        work();
    }

    // Answers handed out front first, one per question.
    std::deque<std::optional<QString>> answers;
    QStringList labels;
    int finished = 0;
    int busy = 0;
};

// A message as the tests compare it: its kind and text, with defaulted equality.
struct Shown {
    MessageRequest::Kind kind;
    QString text;
    bool operator==(const Shown &) const = default;
};

// The kind is printed as its number next to the text.
void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << int(shown.kind) << ": " << shown.text.toStdString();
}

// The two questions, as the user reads them.
const QString kNew = QStringLiteral("Nowe hasło:");
const QString kRepeat = QStringLiteral("Powtórz nowe hasło:");

class LoginFlowTest : public testing::Test
{
protected:
    // Each test gets its own server, so password changes cannot leak between tests. The ASSERTs
    // here end only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(const QStringList &arguments = {})
    {
        server = std::make_unique<DevServerProcess>(QStringLiteral(KATALOG_SOURCE_DIR), arguments);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        catalogue.open(openArguments(server->port()));
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    }

    // Every catalogue connects to the local server on the port it reported, sending the same
    // identification.
    static vesk_files::OpenArguments openArguments(int port)
    {
        vesk_files::OpenArguments arguments;
        arguments.address = QStringLiteral("127.0.0.1");
        arguments.port = port;
        arguments.identification = QStringLiteral("version=K0.1.0");
        return arguments;
    }

    // Copies the fake presenter's requests into pairs that can be compared and printed.
    std::vector<Shown> shown() const
    {
        std::vector<Shown> list;
        for (const FakePresenter::Seen &seen : messages.presenter->requests())
            list.push_back({seen.request.kind, seen.request.text});
        return list;
    }

    TVeskClient &client() { return *catalogue.client(); }

    RecordOperationsHooks countingHooks()
    {
        // The first hook counts calls made with the client and the second counts calls without
        // arguments; the tests read them back as created and forgotten.
        return {[this](TVeskClient &) { ++created; }, [this] { ++forgotten; }};
    }

    // Whether the user can log in with this password now, on a connection of its own.
    bool canLogIn(const QString &user, const QString &password)
    {
        // A separate catalogue and connection keep the test's own logged-in connection untouched.
        // A connection that cannot be opened counts as not able to log in.
        vesk_files other;
        other.open(openArguments(server->port()));
        return other.ready() && other.client()->Login(user, password, LoginFlow::kRequiredRight).isEmpty();
    }

    PresenterScope messages;
    // Created by start; tests that never call it, such as the one at 734, leave it empty.
    std::unique_ptr<DevServerProcess> server;
    vesk_files catalogue;
    ScriptedAsker asker;
    int created = 0;
    int forgotten = 0;
};

using Kind = MessageRequest::Kind;

TEST_F(LoginFlowTest, ACataloguerLogsInAndTheDescriptionIsReadForTheNewProfile)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    catalogue.description().clear(); // so that reading it again shows
    // created 1 and forgotten 0 afterwards show one successful login calling the first hook once
    // and the second not at all.
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("katalog")), LoginFlow::Outcome::LoggedIn);
    EXPECT_TRUE(client().isLoggedIn());
    EXPECT_EQ(client().userName(), QStringLiteral("katalog"));
    EXPECT_EQ(flow.profile(), QStringLiteral("Katalogerka Anna Nowak"));
    EXPECT_FALSE(catalogue.description().indexes.isEmpty());
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(asker.labels.isEmpty());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(forgotten, 0);
}

TEST_F(LoginFlowTest, TheSameProfileAgainLeavesTheDescriptionAlone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker);
    flow.setCatalogue(&catalogue);
    // The profile set beforehand is the one this user gets, so the login must not read the
    // description again, which the still-empty index list below proves.
    flow.setProfile(QStringLiteral("Katalogerka Anna Nowak"));
    catalogue.description().clear();
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("katalog")), LoginFlow::Outcome::LoggedIn);
    EXPECT_TRUE(catalogue.description().indexes.isEmpty());

    // Another user with another profile: read again.
    EXPECT_EQ(flow.submit(QStringLiteral("admin"), QStringLiteral("admin")), LoginFlow::Outcome::LoggedIn);
    EXPECT_EQ(flow.profile(), QStringLiteral("Administrator katalogu"));
    EXPECT_FALSE(catalogue.description().indexes.isEmpty());
}

TEST_F(LoginFlowTest, AWrongPasswordIsShownAndNobodyIsLoggedIn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // The first hook still runs once and the second once more: a failed login undoes what it set
    // up.
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("zle")), LoginFlow::Outcome::LoginFailed);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Błędne hasło")}}));
    EXPECT_FALSE(client().isLoggedIn());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(forgotten, 1);
    EXPECT_TRUE(flow.profile().isEmpty());

    // The window stays open for another try, on the same connection.
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("katalog")), LoginFlow::Outcome::LoggedIn);
    EXPECT_TRUE(client().isLoggedIn());
}

TEST_F(LoginFlowTest, AnUnknownUserIsShown)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker);
    flow.setCatalogue(&catalogue);
    EXPECT_EQ(flow.submit(QStringLiteral("nikt"), QStringLiteral("nikt")), LoginFlow::Outcome::LoginFailed);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Błędna nazwa użytkownika")}}));
    EXPECT_FALSE(client().isLoggedIn());
}

TEST_F(LoginFlowTest, AUserWithoutTheRightToEditIsLoggedOutAgain)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // The login succeeds on the server but lacks LoginFlow::kRequiredRight, so the flow logs out
    // again and reports missing rights.
    EXPECT_EQ(flow.submit(QStringLiteral("czytelnik"), QStringLiteral("czytelnik")), LoginFlow::Outcome::LoginFailed);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Brak uprawnień")}}));
    EXPECT_FALSE(client().isLoggedIn());
    EXPECT_EQ(forgotten, 1);
}

TEST_F(LoginFlowTest, TheForcedChangeWithMatchingEntriesLogsIn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // Two matching answers complete the forced change in one round: one busy call, one finish, an
    // information message and an empty loginLine4.
    asker.answers = {QStringLiteral("tajne1"), QStringLiteral("tajne1")};
    EXPECT_EQ(flow.submit(QStringLiteral("nowy"), QStringLiteral("nowy")), LoginFlow::Outcome::LoggedIn);
    EXPECT_EQ(asker.labels, (QStringList{kNew, kRepeat}));
    EXPECT_EQ(asker.finished, 1);
    EXPECT_EQ(asker.busy, 1);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Information, QStringLiteral("Hasło zostało zmienione")}}));
    EXPECT_TRUE(client().isLoggedIn());
    EXPECT_TRUE(client().loginLine4().isEmpty());
    EXPECT_EQ(flow.profile(), QStringLiteral("Nowy pracownik"));
    EXPECT_EQ(forgotten, 0);

    // Checking on a second connection proves the server changed the password, not just the flow's
    // state.
    EXPECT_TRUE(canLogIn(QStringLiteral("nowy"), QStringLiteral("tajne1")));
    EXPECT_FALSE(canLogIn(QStringLiteral("nowy"), QStringLiteral("nowy")));
}

TEST_F(LoginFlowTest, DifferingEntriesSendNothingAndLogOut)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // Differing entries are caught locally: no busy call, so nothing is sent, and the old password
    // still works afterwards.
    asker.answers = {QStringLiteral("tajne1"), QStringLiteral("tajne2")};
    EXPECT_EQ(flow.submit(QStringLiteral("nowy"), QStringLiteral("nowy")), LoginFlow::Outcome::PasswordNotChanged);
    EXPECT_EQ(asker.labels, (QStringList{kNew, kRepeat}));
    EXPECT_EQ(asker.busy, 0);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Nowe hasło zostało źle powtórzone")}}));
    EXPECT_FALSE(client().isLoggedIn());
    EXPECT_EQ(forgotten, 1);
    EXPECT_TRUE(flow.profile().isEmpty());
    EXPECT_TRUE(canLogIn(QStringLiteral("nowy"), QStringLiteral("nowy")));
}

TEST_F(LoginFlowTest, ClosingThePasswordWindowGivesUpAtEitherQuestion)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // With no answers the window closes at the first question. Nothing is shown and the user ends
    // up logged out.
    EXPECT_EQ(flow.submit(QStringLiteral("nowy"), QStringLiteral("nowy")), LoginFlow::Outcome::PasswordNotChanged);
    EXPECT_EQ(asker.labels, QStringList{kNew});
    EXPECT_EQ(asker.finished, 1);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(client().isLoggedIn());

    asker.labels.clear();
    // One answer lets the flow reach the second question, which then closes; the second hook has
    // now run for both attempts, giving 2.
    asker.answers = {QStringLiteral("tajne1")};
    EXPECT_EQ(flow.submit(QStringLiteral("nowy"), QStringLiteral("nowy")), LoginFlow::Outcome::PasswordNotChanged);
    EXPECT_EQ(asker.labels, (QStringList{kNew, kRepeat}));
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(client().isLoggedIn());
    EXPECT_EQ(forgotten, 2);
}

TEST_F(LoginFlowTest, ARefusedPasswordIsShownAndAskedForAgain)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker);
    flow.setCatalogue(&catalogue);
    // Each refused pair is followed by the two questions again: first a password that is too
    // short, then one equal to the old password, then an accepted one.
    asker.answers = {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("nowy"), QStringLiteral("nowy"),
                     QStringLiteral("tajne1"), QStringLiteral("tajne1")};
    EXPECT_EQ(flow.submit(QStringLiteral("nowy"), QStringLiteral("nowy")), LoginFlow::Outcome::LoggedIn);
    EXPECT_EQ(asker.labels, (QStringList{kNew, kRepeat, kNew, kRepeat, kNew, kRepeat}));
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Hasło musi mieć co najmniej 4 znaki")},
                                           {Kind::Error, QStringLiteral("Nowe hasło musi być inne niż dotychczasowe")},
                                           {Kind::Information, QStringLiteral("Hasło zostało zmienione")}}));
    EXPECT_TRUE(client().isLoggedIn());
}

TEST_F(LoginFlowTest, WithoutACatalogueTheFlowOpensItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker);
    // Without setCatalogue, the flow opens its own catalogue from these arguments. catalogue()
    // stays null until a login succeeds.
    flow.setOwnCatalogueArguments(openArguments(server->port()));
    EXPECT_EQ(flow.catalogue(), nullptr);
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("zle")), LoginFlow::Outcome::LoginFailed);
    vesk_files *own = flow.ownCatalogue();
    ASSERT_NE(own, nullptr);
    TVeskClient *firstClient = own->client();
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("katalog")), LoginFlow::Outcome::LoggedIn);
    EXPECT_EQ(flow.catalogue(), own);
    // The failed first try and the successful second share one client, so the flow keeps its own
    // catalogue open between tries.
    EXPECT_EQ(own->client(), firstClient); // the second try used the same connection
    EXPECT_TRUE(own->client()->isLoggedIn());
}

TEST_F(LoginFlowTest, AnOwnCatalogueThatCannotBeOpenedIsShown)
{
    LoginFlow flow(asker, countingHooks());
    flow.setOwnCatalogueArguments(openArguments(1));
    EXPECT_EQ(flow.submit(QStringLiteral("katalog"), QStringLiteral("katalog")), LoginFlow::Outcome::NoCatalogue);
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Brak połączenia z serwerem 127.0.0.1/1")}}));
    EXPECT_EQ(created, 0);
}

TEST_F(LoginFlowTest, CommandLineCredentialsAreUsedOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker, countingHooks());
    flow.setCatalogue(&catalogue);
    // With no pending credentials there is nothing to try, and the call returns false.
    EXPECT_FALSE(flow.loginWithPendingCredentials()); // none given

    flow.setPendingCredentials(LoginCredentials{QStringLiteral("katalog"), QStringLiteral("katalog")});
    EXPECT_TRUE(flow.hasPendingCredentials());
    EXPECT_TRUE(flow.loginWithPendingCredentials());
    // The credentials are consumed by the attempt, so after a logout the next call has nothing
    // left to use.
    EXPECT_FALSE(flow.hasPendingCredentials());
    EXPECT_TRUE(client().isLoggedIn());
    EXPECT_EQ(flow.profile(), QStringLiteral("Katalogerka Anna Nowak"));
    EXPECT_EQ(created, 1);
    client().Logout();
    EXPECT_FALSE(flow.loginWithPendingCredentials()); // forgotten
    EXPECT_FALSE(client().isLoggedIn());
}

TEST_F(LoginFlowTest, CommandLineCredentialsOfferNoPasswordChange)
{
    ASSERT_NO_FATAL_FAILURE(start());
    LoginFlow flow(asker);
    flow.setCatalogue(&catalogue);
    flow.setPendingCredentials(LoginCredentials{QStringLiteral("nowy"), QStringLiteral("nowy")});
    // Credentials that need a password change fail quietly: no questions and no message. Only the
    // interactive submit offers the change.
    EXPECT_FALSE(flow.loginWithPendingCredentials());
    EXPECT_FALSE(client().isLoggedIn());
    EXPECT_TRUE(asker.labels.isEmpty());
    EXPECT_TRUE(shown().empty());

    flow.setPendingCredentials(LoginCredentials{QStringLiteral("katalog"), QStringLiteral("zle")});
    EXPECT_FALSE(flow.loginWithPendingCredentials());
    // A wrong password given this way is still reported the same way as in the window.
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Błędne hasło")}}));
}

// --- the menu command and the password change on its own -----------------------------------------

TEST_F(LoginFlowTest, TheMenuCommandChangesThePasswordOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Logged in directly through the client, outside LoginFlow, so only PasswordChange is tested.
    ASSERT_TRUE(client().Login(QStringLiteral("katalog"), QStringLiteral("katalog"), LoginFlow::kRequiredRight).isEmpty());
    PasswordChange change(client(), asker);
    asker.answers = {QStringLiteral("abc"), QStringLiteral("abc")};
    // After a refused password fromMenu returns Refused and does not ask again; only the two
    // labels of one round are recorded.
    EXPECT_EQ(change.fromMenu(), PasswordChange::Outcome::Refused); // once: not asked again
    EXPECT_EQ(asker.labels, (QStringList{kNew, kRepeat}));
    EXPECT_EQ(shown(), (std::vector<Shown>{{Kind::Error, QStringLiteral("Hasło musi mieć co najmniej 4 znaki")}}));

    asker.answers = {QStringLiteral("katalog2"), QStringLiteral("katalog2")};
    EXPECT_EQ(change.fromMenu(), PasswordChange::Outcome::Changed);
    EXPECT_TRUE(canLogIn(QStringLiteral("katalog"), QStringLiteral("katalog2")));
}

TEST_F(LoginFlowTest, TheMenuCommandIsRefusedOnAServerOlderThanTheChange)
{
    // The server is started with an older version, from before the password change existed.
    // fromMenu returns Unavailable without asking anything and shows why.
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--version"), QStringLiteral("2003.04.17")}));
    ASSERT_TRUE(client().Login(QStringLiteral("katalog"), QStringLiteral("katalog"), LoginFlow::kRequiredRight).isEmpty());
    PasswordChange change(client(), asker);
    EXPECT_FALSE(PasswordChange::serverCanChangePassword(client()));
    asker.answers = {QStringLiteral("katalog2"), QStringLiteral("katalog2")};
    EXPECT_EQ(change.fromMenu(), PasswordChange::Outcome::Unavailable);
    EXPECT_TRUE(asker.labels.isEmpty());
    EXPECT_EQ(shown(),
              (std::vector<Shown>{{Kind::Error, QStringLiteral("Operacja nie jest dostępna dla tej wersji serwera")}}));
}

TEST_F(LoginFlowTest, TheFirstServerVersionWithTheChangeHasIt)
{
    // The version right after the refused one already supports the change, so the first version
    // with the change is accepted.
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--version"), QStringLiteral("2003.04.18")}));
    EXPECT_TRUE(PasswordChange::serverCanChangePassword(client()));
    ASSERT_TRUE(client().Login(QStringLiteral("katalog"), QStringLiteral("katalog"), LoginFlow::kRequiredRight).isEmpty());
    asker.answers = {QStringLiteral("katalog2"), QStringLiteral("katalog2")};
    EXPECT_EQ(PasswordChange(client(), asker).fromMenu(), PasswordChange::Outcome::Changed);
}

TEST_F(LoginFlowTest, NothingIsAskedOnABrokenConnection)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(client().Login(QStringLiteral("nowy"), QStringLiteral("nowy"), LoginFlow::kRequiredRight).isEmpty());
    ASSERT_FALSE(client().loginLine4().isEmpty());
    // Stopping the server and then pinging makes the client notice the broken connection before
    // PasswordChange is built.
    server->stop();
    client().Ping(QStringLiteral("x"));
    ASSERT_TRUE(client().IsBroken());

    PasswordChange change(client(), asker);
    asker.answers = {QStringLiteral("tajne1"), QStringLiteral("tajne1")};
    EXPECT_EQ(change.changeOnce(), PasswordChange::Outcome::NotAsked);
    EXPECT_EQ(change.fromMenu(), PasswordChange::Outcome::NotAsked);
    // On a broken connection the forced change returns false instead of asking again and again.
    EXPECT_FALSE(change.forcedChange()); // and the forced change does not go round for ever
    EXPECT_TRUE(asker.labels.isEmpty());
}

} // namespace
