/*
 * Tests how LongOperation runs a job behind a progress view, on a worker thread or on the main
 * thread, and how it turns the user's abort presses, pending messages and thrown errors into
 * windows shown through the message presenter. Each fixture test installs a FakePresenter through
 * PresenterScope and builds a LongOperation bound to an EventLoopProgressView, with the start
 * delay set to zero. The job gets a report callback whose result tells it whether to go on. Work
 * that must touch the view from the job is sent to the main thread with onMain. Outcomes are read
 * back from the presenter's recorded requests, from operation.state() and from the view.
 */
#include "session/jobs/JobError.h"
#include "session/jobs/LongOperation.h"

#include "net/ConnectionGate.h"
#include "session/messages/FakePresenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs on the main thread and waits, as a job does to touch the window.
void onMain(const std::function<void()> &work)
{
    // BlockingQueuedConnection makes the caller wait until qApp's thread has run the work. Qt
    // deadlocks when this connection type is used from the receiver's own thread, so onMain must
    // be called off the main thread, as it is from every job here.
    QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

class LongOperationTest : public testing::Test
{
protected:
    // A zero start delay skips the pause before the worker begins the job, 100 ms by default as
    // the last test checks. Without it each fixture test would wait that long per run.
    LongOperationTest() : operation(view) { operation.setStartDelay(0ms); }

    // What the user does with the "Przerwij" button, from inside a job on the worker.
    void pressAbort()
    {
        // The press reaches the view on the main thread. The job only sees it at its next report
        // call.
        onMain([this] { view.pressAbort(); });
    }

    // Copies just the request of each recorded presentation, in the order they were shown, and
    // drops the presenting thread.
    std::vector<MessageRequest> shown() const
    {
        std::vector<MessageRequest> requests;
        for (const auto &seen : scope.presenter->requests())
            requests.push_back(seen.request);
        return requests;
    }

    // Members are built in declaration order, so view exists before operation(view) uses it. The
    // fake presenter is installed before the operation and removed only after it is destroyed.
    PresenterScope scope;
    EventLoopProgressView view;
    LongOperation operation;
};

TEST_F(LongOperationTest, ConfirmedAbortStopsTheJobAndLaterReportsSayStopUnasked)
{
    // Every question gets Yes, so the abort prompt is confirmed.
    scope.presenter->answerWith = [](const MessageRequest &) { return Messages::kYes; };
    std::vector<bool> results;
    const bool succeeded = operation.runWithProgressAndAbort(QStringLiteral("Operacja globalna"), [&](const auto &report) {
        for (int i = 0; i < 5; ++i) {
            // Trace: i=0 and i=1 report true. At i=2 the press is seen, the question is answered
            // Yes and report returns false, so the loop breaks. The extra report(3, 5) after the
            // loop returns false again without asking, which gives {true, true, false, false} and
            // a single question.
            if (i == 2)
                pressAbort();
            const bool goOn = report(i, 5);
            results.push_back(goOn);
            if (!goOn)
                break;
        }
        results.push_back(report(3, 5));
    });
    // A confirmed abort still counts as a successful run.
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false}));
    const auto requests = shown();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, MessageRequest::Kind::Question);
    EXPECT_EQ(requests[0].text, QStringLiteral("Przerwać wykonywanie programu?"));
    // The abort question defaults to No.
    EXPECT_EQ(requests[0].defaultAnswer, Messages::kNo);
    EXPECT_EQ(requests[0].icon, Messages::Icon::Question);
    EXPECT_TRUE(operation.state().abortRequested());
}

TEST_F(LongOperationTest, RefusedAbortLetsTheJobRunOnAndPressingAgainAsksAgain)
{
    scope.presenter->answerWith = [](const MessageRequest &) { return Messages::kNo; };
    std::vector<bool> results;
    operation.runWithProgressAndAbort(QStringLiteral("Operacja globalna"), [&](const auto &report) {
        for (int i = 0; i < 6; ++i) {
            // Both presses are refused with No, so all six reports return true. Each press asks
            // once, giving two questions, and the refusal clears the abort request.
            if (i == 1 || i == 4)
                pressAbort();
            results.push_back(report(i, 6));
        }
    });
    EXPECT_EQ(results, std::vector<bool>(6, true));
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_FALSE(operation.state().abortRequested());
}

TEST_F(LongOperationTest, AJobThatNeverReportsCannotBeAborted)
{
    bool finished = false;
    // The press is only examined inside report, so a job that never reports runs to its end and
    // nothing is asked.
    const bool succeeded = operation.runWithProgressAndAbort(QString(), [&](const auto &) {
        pressAbort();
        std::this_thread::sleep_for(20ms);
        finished = true;
    });
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(shown().empty());
}

TEST_F(LongOperationTest, APendingMessageAtTheEndIsShownAsAnError)
{
    // Messages added after the last report stay pending. At the end of the run they are shown
    // together as one Error, joined with \r\n.
    operation.runWithProgress(QStringLiteral("Pobieranie pliku"), [&](const auto &report) {
        report(1, 2);
        operation.reportMessage(QStringLiteral("Plik 1 pominięty"));
        operation.reportMessage(QStringLiteral("Plik 2 pominięty"));
    });
    const auto requests = shown();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, MessageRequest::Kind::Error);
    EXPECT_EQ(requests[0].text, QStringLiteral("Plik 1 pominięty\r\nPlik 2 pominięty"));
}

TEST_F(LongOperationTest, APendingMessageIsAskedAboutAtTheNextReport)
{
    scope.presenter->answerWith = [](const MessageRequest &) { return Messages::kNo; };
    bool goOn = true;
    operation.runWithProgress(QString(), [&](const auto &report) {
        operation.reportMessage(QStringLiteral("Rekord 5 pominięty"));
        // The pending message becomes a continue question at the next report. The No answer makes
        // report return false and clears the message, so nothing is left to show at the end.
        goOn = report(1, 2);
    });
    EXPECT_FALSE(goOn);
    const auto requests = shown();
    ASSERT_EQ(requests.size(), 1u); // the message was cleared: nothing more at the end
    EXPECT_EQ(requests[0].kind, MessageRequest::Kind::Question);
    EXPECT_EQ(requests[0].text, QStringLiteral("Rekord 5 pominięty\r\nKontynuować wykonywanie programu?"));
}

TEST_F(LongOperationTest, AnErrorInsideTheJobIsShownAndTheRunReturns)
{
    bool after = false;
    // A JobError ends the job at the throw. runAndWait returns false, shows the error text, keeps
    // it as lastError and leaves the operation no longer running.
    const bool succeeded = operation.runAndWait(QStringLiteral("Trwa wyszukiwanie"), false, [&] {
        throw JobError(QStringLiteral("Nie udało się wyszukać."));
        after = true;
    });
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(after);
    const auto requests = shown();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, MessageRequest::Kind::Error);
    EXPECT_EQ(requests[0].text, QStringLiteral("Nie udało się wyszukać."));
    EXPECT_EQ(operation.state().lastError(), QStringLiteral("Nie udało się wyszukać."));
    EXPECT_FALSE(operation.isRunning());
}

TEST_F(LongOperationTest, AnyStandardExceptionIsAnErrorToo)
{
    // A std::runtime_error is shown with its what() text. The message still pending when it was
    // thrown is shown after it, as a second window.
    const bool succeeded = operation.runWithProgress(QString(), [&](const auto &) {
        operation.reportMessage(QStringLiteral("zostało"));
        throw std::runtime_error("Brak pamięci");
    });
    EXPECT_FALSE(succeeded);
    const auto requests = shown();
    ASSERT_EQ(requests.size(), 2u); // the error, then what was left to say
    EXPECT_EQ(requests[0].text, QStringLiteral("Brak pamięci"));
    EXPECT_EQ(requests[1].text, QStringLiteral("zostało"));
}

TEST_F(LongOperationTest, TheJobRunsOnAWorkerOrOnTheMainThreadWhenAsked)
{
    QThread *worker = nullptr;
    QThread *main = nullptr;
    operation.runAndWait(QStringLiteral("Pobieranie kolekcji"), false, [&] { worker = QThread::currentThread(); });
    // The second argument true runs the job on the main thread; false runs it on a worker.
    operation.runAndWait(QStringLiteral("Łączenie..."), true, [&] { main = QThread::currentThread(); });
    EXPECT_NE(worker, qApp->thread());
    EXPECT_NE(worker, nullptr);
    EXPECT_EQ(main, qApp->thread());
}

TEST_F(LongOperationTest, TheConnectionIsHeldWhileTheJobRuns)
{
    bool heldInJob = false;
    bool deferredRanInJob = false;
    bool deferredRan = false;
    EXPECT_FALSE(ConnectionGate::held());
    operation.runAndWait(QStringLiteral("Pobieranie danych..."), false, [&] {
        heldInJob = ConnectionGate::held();
        // whenFree is registered on the main thread while the job runs. Because the gate is held,
        // the callback is deferred: it has not run when onMain returns, and it runs only once the
        // run releases the gate.
        onMain([&] { ConnectionGate::whenFree(nullptr, [&] { deferredRan = true; }); });
        deferredRanInJob = deferredRan;
    });
    EXPECT_TRUE(heldInJob);
    EXPECT_FALSE(deferredRanInJob);
    EXPECT_TRUE(deferredRan);
    EXPECT_FALSE(ConnectionGate::held());
}

TEST_F(LongOperationTest, TheViewIsConfiguredForEachForm)
{
    // runAndWait uses the fixed caption "Proszę czekać...", shows the given text, and shows
    // neither gauge nor abort button.
    operation.runAndWait(QStringLiteral("Trwa wyszukiwanie"), false, [] {});
    EXPECT_EQ(view.setup().caption, QStringLiteral("Proszę czekać..."));
    EXPECT_EQ(view.setup().text, QStringLiteral("Trwa wyszukiwanie"));
    EXPECT_FALSE(view.setup().gaugeShown);
    EXPECT_FALSE(view.setup().abortShown);

    // runWithProgress uses its text as the caption. Before any report the gauge stands at 0 of
    // 1000; report(30, 60) sets 30 of 60, and that position is still there after the run.
    operation.runWithProgress(QStringLiteral("Wysyłanie pliku"), [&](const auto &report) {
        onMain([&] {
            EXPECT_EQ(view.position(), 0);
            EXPECT_EQ(view.maximum(), 1000);
        });
        report(30, 60);
    });
    EXPECT_EQ(view.setup().caption, QStringLiteral("Wysyłanie pliku"));
    EXPECT_TRUE(view.setup().gaugeShown);
    EXPECT_FALSE(view.setup().abortShown);
    EXPECT_EQ(view.position(), 30);
    EXPECT_EQ(view.maximum(), 60);

    // An empty text falls back to the fixed caption. The abort form shows both gauge and button,
    // and the view is down once the run returns.
    operation.runWithProgressAndAbort(QString(), [](const auto &) {});
    EXPECT_EQ(view.setup().caption, QStringLiteral("Proszę czekać..."));
    EXPECT_TRUE(view.setup().gaugeShown);
    EXPECT_TRUE(view.setup().abortShown);
    EXPECT_FALSE(view.isUp());
}

TEST_F(LongOperationTest, TheJobMayAskQuestionsItself)
{
    int answer = 0;
    // A question asked from inside the job is presented on the main thread. The fake's default
    // rule answers it with the default passed, kYes.
    operation.runAndWait(QStringLiteral("Import"), false, [&] { answer = Messages::question(QStringLiteral("Zastąpić?"), Messages::kYes); });
    EXPECT_EQ(answer, Messages::kYes);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(scope.presenter->requests()[0].thread, qApp->thread());
}

TEST_F(LongOperationTest, ARunInsideARunningJobRunsAtOnce)
{
    QThread *outer = nullptr;
    QThread *inner = nullptr;
    bool innerSucceeded = true;
    operation.runAndWait(QStringLiteral("Zewnętrzne"), false, [&] {
        outer = QThread::currentThread();
        // A run started from inside a running job runs at once on the same thread rather than on a
        // new worker. Its error is shown once and only its own call returns false.
        innerSucceeded = operation.runAndWait(QStringLiteral("Wewnętrzne"), false, [&] {
            inner = QThread::currentThread();
            throw JobError(QStringLiteral("wewnątrz"));
        });
    });
    EXPECT_EQ(inner, outer);
    EXPECT_FALSE(innerSucceeded);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, QStringLiteral("wewnątrz"));
}

TEST_F(LongOperationTest, ARunAskedForFromAnotherThreadIsHandedToTheMainThread)
{
    std::atomic<bool> done{false};
    QThread *jobThread = nullptr;
    std::thread other([&] {
        // Here main=true is asked from a std::thread that is not the main thread, so the job is
        // handed over to the main thread. The loop below keeps that thread serving events until
        // the other thread finishes; without it the handed-over job would never run.
        operation.runAndWait(QStringLiteral("Z innego wątku"), true, [&] { jobThread = QThread::currentThread(); });
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    other.join();
    EXPECT_EQ(jobThread, qApp->thread());
}

// No fixture is used here, so the operation keeps its default start delay.
TEST(LongOperationDelay, TheWorkerWaitsBeforeTheJobSoTheWindowIsPaintedFirst)
{
    LongOperation operation;
    QElapsedTimer timer;
    qint64 startedAfter = 0;
    timer.start();
    operation.runAndWait(QStringLiteral("Łączenie..."), false, [&] { startedAfter = timer.elapsed(); });
    // The job started at least 95 ms after the timer, against the 100 ms constant checked below.
    EXPECT_GE(startedAfter, 95);
    EXPECT_EQ(LongOperation::kStartDelay, 100ms);
}

} // namespace
