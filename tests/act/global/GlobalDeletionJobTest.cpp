// Global deletion as the main window runs it, a job of the long-operation facility: "Przerwij",
// confirmed, stops before the next record; the records deleted so far are gone from the local
// collection and the rest stay.
#include "act/global/GlobalDeletion.h"

#include "browse/collections/LMcollection.h"
#include "session/catalogue/RecordNumbers.h"
#include "session/jobs/LongOperation.h"
#include "session/jobs/ProgressView.h"
#include "session/messages/Messages.h"

#include "support/MessageCapture.h"
#include "support/ScriptedClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Presses "Przerwij" (what the button does) while the n-th record is being deleted.
class AbortingClient : public ScriptedClient
{
public:
    AbortingClient(LongOperation &operation, int abortAt) : m_operation(operation), m_abortAt(abortAt) {}
    void DeleteRecord(const QString &number, TAnswer &answer) override
    {
        if (++m_deletes == m_abortAt)
            m_operation.requestAbort();
        ScriptedClient::DeleteRecord(number, answer);
    }

private:
    LongOperation &m_operation;
    int m_abortAt;
    int m_deletes = 0;
};

} // namespace

TEST(GlobalDeletionJob, AConfirmedAbortStopsBeforeTheNextRecord)
{
    for (const int answer : {Messages::kYes, Messages::kNo}) {
        MessageCapture messages;
        messages.answerWith(answer);
        EventLoopProgressView view;
        LongOperation operation(view);
        operation.setStartDelay(std::chrono::milliseconds(0));
        AbortingClient client(operation, 2);
        for (int i = 0; i < 8; ++i)
            client.answer({QString()});
        QTemporaryDir folder;
        LMcollection collection;
        ASSERT_TRUE(collection.create(folder.path()));
        for (const std::uint32_t n : {40u, 41u, 43u, 44u})
            ASSERT_TRUE(collection.add(n));
        const RecordNumbers numbers(DatabaseType::Vesk3, QStringLiteral("UNSAC"));
        GlobalDeletion::Outcome outcome;
        EXPECT_TRUE(operation.runWithProgressAndAbort(QString(), [&](const LongOperation::Report &report) {
            const GlobalDeletion::Report throttled = GlobalDeletion::throttled(report, [&operation] {
                return operation.state().abortRequested() || !operation.state().pendingMessage().isEmpty();
            });
            outcome = GlobalDeletion::run(client, collection, numbers, throttled,
                                          [&operation](const QString &text) { operation.reportMessage(text); });
        }));
        EXPECT_TRUE(view.setup().abortShown);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Przerwać wykonywanie programu?")});
        if (answer == Messages::kYes) {
            // Asked before the third record: two deleted, two left.
            EXPECT_TRUE(outcome.stopped);
            EXPECT_EQ(outcome.deleted, 2);
            EXPECT_EQ(collection.count(), 2u);
            EXPECT_EQ(collection.first(), 43u);
        } else {
            EXPECT_FALSE(outcome.stopped);
            EXPECT_EQ(outcome.deleted, 4);
            EXPECT_TRUE(collection.isEmpty());
        }
    }
}
