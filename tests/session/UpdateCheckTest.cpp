/*
 * Tests UpdateCheck with fake parts: a fetcher that records each request and returns a set answer,
 * a starter that records each launch, and callbacks for the yes/no question and for today's date.
 * A check reads version.inf and looks for the updater in the program folder before asking the
 * service. It then compares the service's version with the installed one, asks the user and starts
 * the updater, and records the day in UserSettings so that it runs at most once a day.
 */
#include "session/UpdateCheck.h"
#include "session/UserSettings.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FakeFetcher : public VersionDocumentFetcher
{
public:
    // An empty answer stands for a service that did not answer at all.
    std::optional<VersionDocumentAnswer> fetch(const VersionDocumentRequest &request) override
    {
        requests.push_back(request);
        return answer;
    }

    std::optional<VersionDocumentAnswer> answer;
    std::vector<VersionDocumentRequest> requests;
};

class FakeStarter : public ProgramStarter
{
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder) override
    {
        starts.push_back({program, arguments, workingFolder});
        return succeeds;
    }

    bool succeeds = true;
    std::vector<Start> starts;
};

// The version text is pasted in without escaping, so it must not contain quotes.
QByteArray versionDocument(const char *version)
{
    return QByteArray("{\"version\": {\"ver\": \"") + version + "\", \"notes\": \"x\"}}";
}

// A program folder (with a blank in its name) holding version.inf and the updater.
class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds a blank and a non-ASCII letter, so paths and the /invoker argument
        // have to carry them through unchanged.
        folder = dir.filePath(QStringLiteral("Mój katalog/"));
        programPath = folder + QStringLiteral("katalog");
        installVersion("9.9");
        SessionTest::writeFile(folder + QStringLiteral("vesk_upd"), "#!/bin/sh\n");
        // By default the service offers 10.0 against the installed 9.9, so a plain check finds an
        // update.
        fetcher.answer = VersionDocumentAnswer{200, versionDocument("10.0")};
    }

    void installVersion(const QByteArray &version)
    {
        SessionTest::writeFile(folder + QStringLiteral("version.inf"), "[VERSION]\r\nver=" + version + "\r\n");
    }

    UpdateCheck::Outcome check(bool answerYes = true)
    {
        // A new UpdateCheck is built for every call, so userSettings alone carries state, the day
        // of the last check, from one check to the next.
        UpdateCheck updateCheck(userSettings, fetcher, starter, [&](const QString &question, const QString &caption) {
            questions.push_back(question + QLatin1Char('|') + caption);
            return answerYes;
        }, [&] { return today; });
        return updateCheck.CheckForUpdate(programPath, service);
    }

    QTemporaryDir dir;
    QString folder;
    QString programPath;
    // dir is declared before this member, so the temporary folder already exists when its path is
    // taken here.
    UserSettings userSettings{dir.filePath(QStringLiteral("user/katalog-user.ini"))};
    FakeFetcher fetcher;
    FakeStarter starter;
    UpdateCheck::Service service{QStringLiteral("https://aktualizacje.example"), QStringLiteral("KLUCZ-1")};
    QDate today{2024, 5, 1};
    QStringList questions;
};

TEST_F(UpdateCheckTest, OffersANewerVersionAndStartsTheUpdater)
{
    EXPECT_EQ(check(), UpdateCheck::Outcome::UpdaterStarted);
    ASSERT_EQ(fetcher.requests.size(), 1u);
    const VersionDocumentRequest &request = fetcher.requests.front();
    EXPECT_EQ(request.serviceAddress, QStringLiteral("https://aktualizacje.example"));
    EXPECT_EQ(request.path, QStringLiteral("/release/client/version.json"));
    EXPECT_EQ(request.connectTimeoutMs, 1000);
    // Both headers are expected, in this order, with the key taken from the service settings.
    EXPECT_EQ(request.headers, (QList<QPair<QByteArray, QByteArray>>{{"Accept-Encoding", "identity"}, {"X-Vesk-Auth-Key", "KLUCZ-1"}}));

    EXPECT_EQ(questions, QStringList{QStringLiteral("Dostępna jest nowa wersja oprogramowania VESK. Czy chcesz uruchomić program "
                                                    "aktualizujący?|Aktualizacja programu")});
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts.front().program, folder + QStringLiteral("vesk_upd"));
    // The updater gets the full program path as one argument and runs in the program folder.
    EXPECT_EQ(starter.starts.front().arguments, QStringList{QStringLiteral("/invoker=") + programPath});
    EXPECT_EQ(starter.starts.front().workingFolder, folder);
}

TEST_F(UpdateCheckTest, ChecksAtMostOnceADay)
{
    EXPECT_EQ(check(false), UpdateCheck::Outcome::Declined);
    // Declining still records the day.
    EXPECT_EQ(userSettings.lastUpdateCheck(), today);
    EXPECT_EQ(check(false), UpdateCheck::Outcome::CheckedToday);
    EXPECT_EQ(fetcher.requests.size(), 1u);
    EXPECT_EQ(questions.size(), 1);

    // A day later the service is asked again.
    today = today.addDays(1);
    EXPECT_EQ(check(false), UpdateCheck::Outcome::Declined);
    EXPECT_EQ(fetcher.requests.size(), 2u);
    EXPECT_TRUE(starter.starts.empty());
}

TEST_F(UpdateCheckTest, AServiceThatDoesNotAnswerStillCountsForTheDay)
{
    // No answer still records the day, so a failing service is not asked again until the next day.
    fetcher.answer.reset();
    EXPECT_EQ(check(), UpdateCheck::Outcome::NoAnswer);
    EXPECT_EQ(check(), UpdateCheck::Outcome::CheckedToday);
    EXPECT_EQ(fetcher.requests.size(), 1u);
}

struct VersionCase {
    const char *name;
    QByteArray installed;
    int status;
    QByteArray body;
    UpdateCheck::Outcome outcome;
};

void PrintTo(const VersionCase &c, std::ostream *out)
{
    *out << c.name;
}

class UpdateOffer : public UpdateCheckTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateOffer, OnlyForANewerVersion)
{
    installVersion(GetParam().installed);
    fetcher.answer = VersionDocumentAnswer{GetParam().status, GetParam().body};
    EXPECT_EQ(check(), GetParam().outcome);
    // Every case here answers yes, so the question is asked exactly when the updater gets started.
    EXPECT_EQ(questions.isEmpty(), GetParam().outcome != UpdateCheck::Outcome::UpdaterStarted);
}

// Parts compare as numbers, so 10.0 beats 9.9 and 2024.1.10 beats 2024.1.9, while 10.0.0 equals
// 10.0. A status other than 200, and any body without a readable version.ver string, count as no
// answer.
INSTANTIATE_TEST_SUITE_P(Versions, UpdateOffer, testing::Values(
    VersionCase{"newer by number, older by text", "9.9", 200, versionDocument("10.0"), UpdateCheck::Outcome::UpdaterStarted},
    VersionCase{"newer minor part", "2024.1.9", 200, versionDocument("2024.1.10"), UpdateCheck::Outcome::UpdaterStarted},
    VersionCase{"same version", "10.0", 200, versionDocument("10.0.0"), UpdateCheck::Outcome::UpToDate},
    VersionCase{"older on the service", "10.0", 200, versionDocument("9.9"), UpdateCheck::Outcome::UpToDate},
    VersionCase{"not found", "9.9", 404, versionDocument("10.0"), UpdateCheck::Outcome::NoAnswer},
    VersionCase{"not JSON", "9.9", 200, "<html>", UpdateCheck::Outcome::NoAnswer},
    VersionCase{"empty body", "9.9", 200, "", UpdateCheck::Outcome::NoAnswer},
    VersionCase{"no version member", "9.9", 200, "{\"wersja\": {\"ver\": \"10.0\"}}", UpdateCheck::Outcome::NoAnswer},
    VersionCase{"version not an object", "9.9", 200, "{\"version\": \"10.0\"}", UpdateCheck::Outcome::NoAnswer},
    VersionCase{"ver not a string", "9.9", 200, "{\"version\": {\"ver\": 10}}", UpdateCheck::Outcome::NoAnswer},
    VersionCase{"ver not a version", "9.9", 200, versionDocument("nowa"), UpdateCheck::Outcome::NoAnswer},
    VersionCase{"installed version unreadable", "?", 200, versionDocument("10.0"), UpdateCheck::Outcome::NoInstalledVersion}));

TEST_F(UpdateCheckTest, NothingIsAskedWithoutAnUpdater)
{
    // Without the updater there is nothing to start, so the service is not even asked.
    QFile::remove(folder + QStringLiteral("vesk_upd"));
    EXPECT_EQ(check(), UpdateCheck::Outcome::NoUpdater);
    EXPECT_TRUE(fetcher.requests.empty());
}

TEST_F(UpdateCheckTest, NothingIsAskedWithoutAnInstalledVersion)
{
    QFile::remove(folder + QStringLiteral("version.inf"));
    EXPECT_EQ(check(), UpdateCheck::Outcome::NoInstalledVersion);
    EXPECT_TRUE(fetcher.requests.empty());
}

TEST_F(UpdateCheckTest, NothingIsAskedWithoutAService)
{
    // An empty service address ends the check before any request.
    service.address.clear();
    EXPECT_EQ(check(), UpdateCheck::Outcome::NoService);
    EXPECT_TRUE(fetcher.requests.empty());
}

TEST_F(UpdateCheckTest, AnUpdaterThatDoesNotStartKeepsTheProgramRunning)
{
    starter.succeeds = false;
    // The failed start is attempted once and reported, not retried.
    EXPECT_EQ(check(), UpdateCheck::Outcome::UpdaterNotStarted);
    EXPECT_EQ(starter.starts.size(), 1u);
}

} // namespace
