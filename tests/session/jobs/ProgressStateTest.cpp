/*
 * Tests ProgressState, the per-run state behind a progress report: the abort request, the pending
 * message, the last error and the last position and maximum. report decides, from that state and
 * an Ask function, whether to ask the user something and whether the job goes on. The abort
 * question comes first; the pending-message question is asked only if there was no abort or the
 * abort was refused. Asker supplies Ask from a script so each test can check both the answers used
 * and the exact question texts, in order.
 */
#include "session/jobs/ProgressState.h"

#include "session/messages/Messages.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers questions from a script and remembers them.
struct Asker {
    // Scripted answers, used front first. Once the queue is empty, every further question gets
    // kNo.
    std::deque<int> answers;
    QStringList asked;

    // The lambda captures this, so the Asker must outlive every report call that uses it.
    ProgressState::Ask function()
    {
        return [this](const QString &question) {
            asked.append(question);
            const int answer = answers.empty() ? Messages::kNo : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        };
    }
};

TEST(ProgressStateTest, WithoutAbortOrMessagesTheJobGoesOnUnasked)
{
    ProgressState state;
    Asker asker;
    // With no abort and no message, report returns true without asking and records 10 of 100.
    EXPECT_TRUE(state.report(10, 100, asker.function()));
    EXPECT_TRUE(asker.asked.isEmpty());
    EXPECT_EQ(state.lastPosition(), 10);
    EXPECT_EQ(state.lastMaximum(), 100);
}

TEST(ProgressStateTest, ConfirmedAbortStopsAndIsNotAskedAgain)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kYes};
    state.requestAbort();
    // Yes stops the job. The next report returns false without asking again, and the abort flag
    // stays set.
    EXPECT_FALSE(state.report(1, 10, asker.function()));
    EXPECT_FALSE(state.report(2, 10, asker.function()));
    EXPECT_EQ(asker.asked, QStringList{QStringLiteral("Przerwać wykonywanie programu?")});
    EXPECT_TRUE(state.abortRequested());
    EXPECT_TRUE(state.lastSeenAbort());
}

TEST(ProgressStateTest, RefusedAbortGoesOnAndPressingAgainAsksAgain)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kNo, Messages::kYes};
    state.requestAbort();
    // No clears the abort request, so the next report does not ask. A new press asks again, and
    // Yes then stops.
    EXPECT_TRUE(state.report(1, 10, asker.function()));
    EXPECT_FALSE(state.abortRequested());
    EXPECT_TRUE(state.report(2, 10, asker.function()));
    EXPECT_EQ(asker.asked.size(), 1);
    state.requestAbort();
    EXPECT_FALSE(state.report(3, 10, asker.function()));
    EXPECT_EQ(asker.asked.size(), 2);
}

TEST(ProgressStateTest, PendingMessageAsksWhetherToContinue)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kYes, Messages::kNo};
    state.appendMessage(QStringLiteral("Rekord 5 pominięty"));
    state.appendMessage(QStringLiteral("Rekord 7 pominięty"));
    // Messages build up joined with \r\n until a report asks about them.
    EXPECT_EQ(state.pendingMessage(), QStringLiteral("Rekord 5 pominięty\r\nRekord 7 pominięty"));
    // Yes goes on and clears the message. A later No stops the job and sets the abort flag, so
    // report(3, 10) returns false with no third question.
    EXPECT_TRUE(state.report(1, 10, asker.function()));
    EXPECT_TRUE(state.pendingMessage().isEmpty());
    state.appendMessage(QStringLiteral("Rekord 9 pominięty"));
    EXPECT_FALSE(state.report(2, 10, asker.function()));
    EXPECT_TRUE(state.abortRequested());
    EXPECT_FALSE(state.report(3, 10, asker.function()));
    EXPECT_EQ(asker.asked,
              QStringList({QStringLiteral("Rekord 5 pominięty\r\nRekord 7 pominięty\r\nKontynuować wykonywanie programu?"),
                           QStringLiteral("Rekord 9 pominięty\r\nKontynuować wykonywanie programu?")}));
}

TEST(ProgressStateTest, ClosingTheContinueQuestionStops)
{
    ProgressState state;
    Asker asker;
    // kCancel, the answer of a closed window, stops the job as No does.
    asker.answers = {Messages::kCancel};
    state.appendMessage(QStringLiteral("Uwaga"));
    EXPECT_FALSE(state.report(1, 10, asker.function()));
}

// Not asked about (the job is stopping anyway), but kept for the end of the job, when it is shown.
TEST(ProgressStateTest, AConfirmedAbortKeepsThePendingMessageUnasked)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kYes};
    state.appendMessage(QStringLiteral("Uwaga"));
    state.requestAbort();
    // Only the abort question is asked. The message stays pending and is not cleared.
    EXPECT_FALSE(state.report(1, 10, asker.function()));
    EXPECT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(state.pendingMessage(), QStringLiteral("Uwaga"));
}

TEST(ProgressStateTest, RefusedAbortThenAsksAboutThePendingMessage)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kNo, Messages::kYes};
    state.appendMessage(QStringLiteral("Uwaga"));
    state.requestAbort();
    // The refused abort is followed in the same report by the question about the message, answered
    // Yes, so the job goes on.
    EXPECT_TRUE(state.report(1, 10, asker.function()));
    EXPECT_EQ(asker.asked, QStringList({QStringLiteral("Przerwać wykonywanie programu?"),
                                        QStringLiteral("Uwaga\r\nKontynuować wykonywanie programu?")}));
}

TEST(ProgressStateTest, ResetForgetsEverything)
{
    ProgressState state;
    Asker asker;
    asker.answers = {Messages::kYes};
    state.requestAbort();
    state.report(4, 8, asker.function());
    state.appendMessage(QStringLiteral("x"));
    state.setLastError(QStringLiteral("błąd"));
    // reset clears the abort and seen-abort flags, the message, the error, and the position and
    // maximum.
    state.reset();
    EXPECT_FALSE(state.abortRequested());
    EXPECT_FALSE(state.lastSeenAbort());
    EXPECT_TRUE(state.pendingMessage().isEmpty());
    EXPECT_TRUE(state.lastError().isEmpty());
    EXPECT_EQ(state.lastPosition(), 0);
    EXPECT_EQ(state.lastMaximum(), 0);
}

} // namespace
