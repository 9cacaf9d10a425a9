// Global deletion's record step and walk against a scripted client: what is sent for each record,
// which records stay in the local collection, and what the user is told.
#include "act/global/GlobalDeletion.h"

#include "browse/collections/LMcollection.h"
#include "net/Answers.h"
#include "session/catalogue/RecordNumbers.h"

#include "support/ScriptedClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The prefixes the scripted client records in sent() for each exchange, each followed by the
// record key: opening, deleting and leaving (releasing) a record.
const QString kOpen = QStringLiteral("200|O|");
const QString kDelete = QStringLiteral("200|D|");
const QString kLeave = QStringLiteral("200|X|");

// A client whose n-th OpenRecord or DeleteRecord throws, as a connection that fails hard would.
class ThrowingClient : public ScriptedClient
{
public:
    // The 1-based number of the call that throws. Each counter is raised before it is compared, so
    // the first call counts as 1 and 0 never matches.
    int throwOnOpen = 0;
    int throwOnDelete = 0;

    void OpenRecord(const QString &number, TAnswer &answer) override
    {
        // The throwing call never reaches the scripted client, so it adds nothing to sent() and
        // uses up no scripted answer. The "delete throws" case bears this out: it sends an open
        // and a leave, but no delete.
        if (++m_opens == throwOnOpen)
            throw std::runtime_error("Gniazdo zamknięte");
        ScriptedClient::OpenRecord(number, answer);
    }
    void DeleteRecord(const QString &number, TAnswer &answer) override
    {
        if (++m_deletes == throwOnDelete)
            throw std::runtime_error("Gniazdo zamknięte");
        ScriptedClient::DeleteRecord(number, answer);
    }

private:
    int m_opens = 0;
    int m_deletes = 0;
};

// Walks first() and next() until 0 comes back, so 0 ends the collection and the numbers keep the
// collection's order.
std::vector<std::uint32_t> numbersOf(const LMcollection &collection)
{
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t n = collection.first(); n != 0; n = collection.next(n))
        numbers.push_back(n);
    return numbers;
}

// With these numbers, collection numbers 40, 41 and 43 go out as the keys U8, N8 and A8, as the
// sent lists of the walk show.
const RecordNumbers kNumbers(DatabaseType::Vesk3, QStringLiteral("UNSAC"));

} // namespace

TEST(GlobalDeletion, TheRecordStepReleasesAnOpenedRecordOnEveryPathButDeletion)
{
    // One exchange script per case. The rule under test: once the open succeeds, every failure of
    // the delete is followed by a leave, while a failed open sends nothing more.
    struct Case {
        const char *what;
        QList<QStringList> answers; // open, delete, leave
        // As "delete on a lost connection" shows, breaking at exchange 2 also fails the leave
        // after it, and the step joins both texts with CRLF.
        int breakOn;                // an exchange that fails as a lost connection
        int throwOnDelete;
        QStringList sent;
        bool deleted;
        QString message;
    };
    const QString key = QStringLiteral("U8");
    const Case cases[] = {
        {"deleted", {{QString(), QStringLiteral("L.1=x")}, {QString()}}, 0, 0, {kOpen + key, kDelete + key}, true, QString()},
        {"locked by another user", {{QStringLiteral("Rekord zajęty przez: admin")}}, 0, 0, {kOpen + key}, false,
         QStringLiteral("Rekord zajęty przez: admin")},
        {"open without a line", {{}}, 0, 0, {kOpen + key}, false, QStringLiteral("Błąd komunikacji")},
        {"open on a lost connection", {}, 1, 0, {kOpen + key}, false, QStringLiteral("Zerwane")},
        {"delete refused", {{QString()}, {QStringLiteral("Rekord ma powiązania")}, {QString()}}, 0, 0,
         {kOpen + key, kDelete + key, kLeave + key}, false, QStringLiteral("Rekord ma powiązania")},
        {"delete refused, release refused too", {{QString()}, {QStringLiteral("Nie")}, {QStringLiteral("Nie ma blokady")}},
         0, 0, {kOpen + key, kDelete + key, kLeave + key}, false, QStringLiteral("Nie\r\nNie ma blokady")},
        {"delete without a line", {{QString()}, {}, {QString()}}, 0, 0, {kOpen + key, kDelete + key, kLeave + key}, false,
         QStringLiteral("Błąd komunikacji")},
        {"delete on a lost connection", {{QString()}}, 2, 0, {kOpen + key, kDelete + key, kLeave + key}, false,
         QStringLiteral("Zerwane\r\nZerwane")},
        {"delete throws", {{QString()}, {QString()}}, 0, 1, {kOpen + key, kLeave + key}, false, QStringLiteral("throw")},
    };
    // A fresh client for each case, so call counters and unused answers don't carry over.
    for (const Case &c : cases) {
        ThrowingClient client;
        for (const QStringList &lines : c.answers)
            client.answer(lines);
        if (c.breakOn)
            client.breakOn(c.breakOn, QStringLiteral("Zerwane"));
        client.throwOnDelete = c.throwOnDelete;
        GlobalDeletion::Step step;
        bool thrown = false;
        // When the step throws, the release is already sent before the exception leaves it, and
        // step keeps its default value.
        try {
            step = GlobalDeletion::deleteRecord(client, key);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        EXPECT_EQ(client.sent(), c.sent) << c.what;
        // The message "throw" marks the one case expected to throw.
        EXPECT_EQ(thrown, c.message == QStringLiteral("throw")) << c.what;
        if (thrown)
            continue;
        EXPECT_EQ(step.deleted, c.deleted) << c.what;
        EXPECT_EQ(step.message, c.message) << c.what;
    }
}

// The walk over U8, N8 and A8 (numbers 40, 41, 43): answers per record, the reports it gives and
// the messages it says, and what is left of the collection.
TEST(GlobalDeletion, TheWalkKeepsExactlyTheRecordsThatFailed)
{
    // An empty first line is the success answer; any text is a refusal that the step passes on as
    // its message.
    const QStringList ok{QString()};
    const QStringList locked{QStringLiteral("Rekord zajęty")};
    struct Case {
        const char *what;
        QList<QStringList> answers;
        int throwOnOpen;
        // For example, 2 makes the second report (position 1) return false, so only U8 is handled
        // and the result is {1, 0, 1, true}.
        int stopAtReport; // the report (from 1) that says stop; 0: none
        std::vector<std::uint32_t> left;
        QStringList messages;
        QStringList sent;
        GlobalDeletion::Outcome outcome;
    };
    // Outcomes read deleted, refused, attempts, stopped. In "a step that throws is tried again",
    // the second open throws and its text is said. N8 is then opened again, giving 3 deleted out
    // of 4 attempts.
    const Case cases[] = {
        {"all deleted", {ok, ok, ok, ok, ok, ok}, 0, 0, {}, {},
         {kOpen + "U8", kDelete + "U8", kOpen + "N8", kDelete + "N8", kOpen + "A8", kDelete + "A8"}, {3, 0, 3, false}},
        {"the middle one locked", {ok, ok, locked, ok, ok}, 0, 0, {41}, {QStringLiteral("Rekord zajęty")},
         {kOpen + "U8", kDelete + "U8", kOpen + "N8", kOpen + "A8", kDelete + "A8"}, {2, 1, 3, false}},
        {"the first refused at delete", {ok, locked, ok, ok, ok, ok, ok}, 0, 0, {40}, {QStringLiteral("Rekord zajęty")},
         {kOpen + "U8", kDelete + "U8", kLeave + "U8", kOpen + "N8", kDelete + "N8", kOpen + "A8", kDelete + "A8"},
         {2, 1, 3, false}},
        {"stopped before the second", {ok, ok}, 0, 2, {41, 43}, {}, {kOpen + "U8", kDelete + "U8"}, {1, 0, 1, true}},
        {"stopped at once", {}, 0, 1, {40, 41, 43}, {}, {}, {0, 0, 0, true}},
        {"a step that throws is tried again", {ok, ok, ok, ok, ok, ok}, 2, 0, {}, {QStringLiteral("Gniazdo zamknięte")},
         {kOpen + "U8", kDelete + "U8", kOpen + "N8", kDelete + "N8", kOpen + "A8", kDelete + "A8"}, {3, 0, 4, false}},
    };
    // A new folder and collection for each case, because the walk removes deleted numbers from it.
    for (const Case &c : cases) {
        QTemporaryDir folder;
        LMcollection collection;
        ASSERT_TRUE(collection.create(folder.path()));
        for (const std::uint32_t n : {40u, 41u, 43u})
            ASSERT_TRUE(collection.add(n));
        ThrowingClient client;
        for (const QStringList &lines : c.answers)
            client.answer(lines);
        client.throwOnOpen = c.throwOnOpen;
        QStringList messages;
        QList<std::pair<int, int>> reports;
        const GlobalDeletion::Outcome outcome = GlobalDeletion::run(
            client, collection, kNumbers,
            [&](int position, int maximum) {
                reports.append({position, maximum});
                // Returns false only on the stopAtReport-th report. When stopAtReport is 0 nothing
                // stops, because the count is at least 1 here.
                return int(reports.size()) != c.stopAtReport;
            },
            [&](const QString &text) { messages << text; });
        EXPECT_EQ(numbersOf(collection), c.left) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(client.sent(), c.sent) << c.what;
        EXPECT_EQ(outcome.deleted, c.outcome.deleted) << c.what;
        EXPECT_EQ(outcome.refused, c.outcome.refused) << c.what;
        EXPECT_EQ(outcome.attempts, c.outcome.attempts) << c.what;
        EXPECT_EQ(outcome.stopped, c.outcome.stopped) << c.what;
        // One report before each step, counting the steps so far against the count at the start.
        for (int i = 0; i < reports.size(); ++i)
            EXPECT_EQ(reports[i], std::make_pair(i, 3)) << c.what;
    }
}

TEST(GlobalDeletion, TheQuestionCountsTheRecords)
{
    // Polish plurals: 1 takes "rekord", counts ending in 2 to 4 (outside 12 to 14) take "rekordy",
    // and 5 takes "rekordów".
    EXPECT_EQ(GlobalDeletion::question(5), QStringLiteral("Czy rzeczywiście chcesz usunąć 5 rekordów"));
    EXPECT_EQ(GlobalDeletion::question(1), QStringLiteral("Czy rzeczywiście chcesz usunąć 1 rekord"));
    EXPECT_EQ(GlobalDeletion::question(22), QStringLiteral("Czy rzeczywiście chcesz usunąć 22 rekordy"));
}

TEST(GlobalDeletion, TheSummarySaysWhatWasDeletedAndWhatWasNot)
{
    // In these cases the "Nie usunięto" line appears only when refused is nonzero, and the last
    // line only when stopped is set. Its verb is "pozostają" for 3 but "pozostaje" for 1 and 5.
    const struct {
        GlobalDeletion::Outcome outcome;
        QString said;
    } cases[] = {
        {{3, 0, 3, false}, QStringLiteral("Usunięto: 3 rekordy.")},
        {{0, 0, 0, false}, QStringLiteral("Usunięto: 0 rekordów.")},
        {{1, 1, 2, false}, QStringLiteral("Usunięto: 1 rekord.\r\nNie usunięto: 1 rekord (pozostaje w kolekcji lokalnej).")},
        {{5, 3, 8, false}, QStringLiteral("Usunięto: 5 rekordów.\r\nNie usunięto: 3 rekordy (pozostają w kolekcji lokalnej).")},
        {{12, 5, 17, true}, QStringLiteral("Usunięto: 12 rekordów.\r\nNie usunięto: 5 rekordów (pozostaje w kolekcji lokalnej).\r\n"
                                           "Przerwano przed końcem kolekcji lokalnej.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GlobalDeletion::summary(c.outcome), c.said) << c.said.toStdString();
}

TEST(GlobalDeletion, AThrottledReportHandsOverWhatMatters)
{
    // handedOver counts the calls that reach the inner report, and pending plays the throttle's
    // question of whether something waits to be asked.
    int handedOver = 0;
    bool pending = false;
    bool goOn = true;
    const GlobalDeletion::Report report = GlobalDeletion::throttled(
        [&](int, int) {
            ++handedOver;
            return goOn;
        },
        [&pending] { return pending; });
    // 10,000 records: the first report, each thousandth of the gauge, and the last.
    for (int position = 0; position < 10'000; ++position)
        EXPECT_TRUE(report(position, 10'000));
    // A thousandth of 10,000 is every tenth position, so about 1,000 of the 10,000 calls pass
    // through.
    EXPECT_GE(handedOver, 1000);
    EXPECT_LE(handedOver, 1100); // and those the 50 ms rule adds on a slow machine
    // Something to ask: handed over at once, and its answer is the report's.
    handedOver = 0;
    // The same position twice is handed over both times, so a pending question bypasses the
    // throttle even when the gauge doesn't move. With goOn set to false, the inner answer comes
    // back as the result.
    pending = true;
    goOn = false;
    EXPECT_FALSE(report(5001, 10'000));
    EXPECT_FALSE(report(5001, 10'000));
    EXPECT_EQ(handedOver, 2);
}
