// The facility inside an application: every window is shown by the main thread, one at a time.
#include "session/messages/MessagePresenter.h"
#include "session/messages/Messages.h"

#include "FakePresenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs the main thread's event loop until `done` holds; false when it did not within the time.
bool serveUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    // Polls done every 2 ms. The timeout exits with code 1, so only a quit caused by done makes
    // exec return 0 and the function return true.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

TEST(MessagesFacility, AWorkersMessageIsShownByTheMainThread)
{
    PresenterScope scope;
    // A short modal pause lets the fake serve the main thread's events while a window is up.
    scope.presenter->modalMs = 5;
    std::atomic<int> answer{0};
    // The worker blocks until the main thread presents its question, so the test must keep serving
    // events on the main thread until the answer arrives.
    std::thread worker([&] { answer = Messages::question(QStringLiteral("Przerwać?"), Messages::kYes); });
    EXPECT_TRUE(serveUntil([&] { return answer.load() != 0; }));
    worker.join();

    EXPECT_EQ(answer.load(), Messages::kYes);
    const auto seen = scope.presenter->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, qApp->thread());
    EXPECT_EQ(seen[0].request.kind, MessageRequest::Kind::Question);
    EXPECT_EQ(seen[0].request.text, QStringLiteral("Przerwać?"));
    // The facility is free again once the answer is returned.
    EXPECT_FALSE(Messages::busy());
}

TEST(MessagesFacility, TwoWorkersAtOnceAreServedOneAfterTheOther)
{
    PresenterScope scope;
    scope.presenter->modalMs = 10;
    // Answers depend on the first letter, so each worker can be checked to get back its own
    // answers and not the other's.
    scope.presenter->answerWith = [](const MessageRequest &request) {
        return request.text.startsWith(QLatin1Char('A')) ? Messages::kYes : Messages::kNo;
    };
    constexpr int kEach = 4;
    std::atomic<int> finished{0};
    std::vector<int> answersA(kEach), answersB(kEach);
    auto ask = [&](QChar name, std::vector<int> &answers) {
        for (int i = 0; i < kEach; ++i)
            answers[static_cast<size_t>(i)] = Messages::question(QString(name) + QString::number(i));
        ++finished;
    };
    std::thread a(ask, QLatin1Char('A'), std::ref(answersA));
    std::thread b(ask, QLatin1Char('B'), std::ref(answersB));
    EXPECT_TRUE(serveUntil([&] { return finished.load() == 2; }));
    a.join();
    b.join();

    // maxActive of 1 shows that the eight windows from two threads never overlapped.
    EXPECT_EQ(scope.presenter->maxActive.load(), 1);
    EXPECT_EQ(scope.presenter->requests().size(), static_cast<size_t>(2 * kEach));
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(answersA[static_cast<size_t>(i)], Messages::kYes);
        EXPECT_EQ(answersB[static_cast<size_t>(i)], Messages::kNo);
    }
    for (const auto &seen : scope.presenter->requests())
        EXPECT_EQ(seen.thread, qApp->thread());
}

TEST(MessagesFacility, TheMainThreadAsksWhileAWorkerWaitsForIt)
{
    PresenterScope scope;
    scope.presenter->modalMs = 5;
    std::atomic<int> workerAnswer{0};
    std::thread worker([&] {
        workerAnswer = Messages::warningQuestion(QStringLiteral("Z wątku"), QStringLiteral("Zrezygnuj"));
    });
    // The worker holds the facility and waits for the main thread, which has not served any event yet.
    while (!Messages::busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The main thread's own question serves the waiting worker's request first (seen[0]) and then
    // its own, never overlapping. The worker gets kCancel, the fake's default for a warning
    // question.
    const int mainAnswer = Messages::question(QStringLiteral("Z głównego"), Messages::kYes);
    worker.join();

    EXPECT_EQ(mainAnswer, Messages::kYes);
    EXPECT_EQ(workerAnswer.load(), Messages::kCancel);
    const auto seen = scope.presenter->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.text, QStringLiteral("Z wątku"));
    EXPECT_EQ(seen[1].request.text, QStringLiteral("Z głównego"));
    EXPECT_EQ(scope.presenter->maxActive.load(), 1);
}

TEST(MessagesFacility, AMessageAskedFromInsideAWindowIsShownOverIt)
{
    // A window's own event loop may run something that asks again; the main thread holds the
    // facility already and must not wait for itself.
    PresenterScope scope;
    bool nestedAsked = false;
    // While the outer error is being answered, a warning is raised on the same thread. nestedAsked
    // limits this to once, and maxActive of 2 shows the inner window was shown over the outer one
    // rather than waiting for it.
    scope.presenter->answerWith = [&](const MessageRequest &request) {
        if (request.text == QStringLiteral("zewnętrzny") && !nestedAsked) {
            nestedAsked = true;
            Messages::showWarning(QStringLiteral("wewnętrzny"));
        }
        return FakePresenter::defaultAnswer(request);
    };
    Messages::showError(QStringLiteral("zewnętrzny"));
    const auto seen = scope.presenter->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].request.kind, MessageRequest::Kind::Warning);
    EXPECT_EQ(scope.presenter->maxActive.load(), 2);
    EXPECT_FALSE(Messages::busy());
}

TEST(MessagesFacility, AWorkersGridAnswerComesBackAsTheCaption)
{
    PresenterScope scope;
    // With two columns (the longest row), answer 5 is 3 + 1 × 2 + 0, row 1, column 0, so the
    // worker gets back "Pomiń".
    scope.presenter->answerWith = [](const MessageRequest &) { return 5; };
    QString chosen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        chosen = Messages::buttonGrid(QStringLiteral("Import|Rekord już istnieje"),
                                      {{QStringLiteral("Zastąp"), QStringLiteral("Dodaj")}, {QStringLiteral("Pomiń")}}, 150);
        done = true;
    });
    EXPECT_TRUE(serveUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(chosen, QStringLiteral("Pomiń"));
}

TEST(MessagesFacility, WithoutAPresenterAWorkerDoesNotWaitForTheMainThread)
{
    // With no presenter installed, the worker's question returns its default, kYes, even though no
    // event loop runs. Standard error is captured and discarded around the call, and the previous
    // presenter is put back before the checks.
    const auto previous = Messages::setPresenter(nullptr);
    testing::internal::CaptureStderr();
    int answer = 0;
    std::thread worker([&] { answer = Messages::question(QStringLiteral("Dalej?"), Messages::kYes); });
    worker.join(); // no event loop runs meanwhile
    testing::internal::GetCapturedStderr();
    Messages::setPresenter(previous);
    EXPECT_EQ(answer, Messages::kYes);
}

} // namespace
