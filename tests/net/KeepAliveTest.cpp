#include "net/MainThread.h"

#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <atomic>
#include <future>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Waits up to two seconds for a condition that another thread makes true.
template<typename Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 400; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// A one-second interval is two ticks; ticks of 5 ms make it 10 ms.
class KeepAlive : public testing::Test
{
protected:
    std::unique_ptr<LMSocket> connect()
    {
        SocketTiming timing = quickTiming();
        timing.keepAliveIntervalMs = 1000;
        auto socket = std::make_unique<LMSocket>(QStringLiteral("127.0.0.1"), &owner, peer.port(), timing, &timerThread);
        EXPECT_TRUE(peer.acceptClient());
        return socket;
    }

    TTimer timerThread{5};
    RecordingOwner owner;
    ScriptedPeer peer;
};

} // namespace

TEST_F(KeepAlive, IdleConnectionRunsTheOwnersHandlerOnTheTimerThread)
{
    std::atomic<bool> onOtherThread = false;
    const auto mainThread = std::this_thread::get_id();
    owner.onKeepAlive = [&] { onOtherThread = std::this_thread::get_id() != mainThread; };
    auto socket = connect();
    EXPECT_TRUE(eventually([&] { return owner.keepAliveCount() >= 2; }));
    EXPECT_TRUE(onOtherThread);
}

TEST_F(KeepAlive, TickDuringALongRequestWaitsForEndRequest)
{
    auto socket = connect();
    socket->BeginRequest();
    const int before = owner.keepAliveCount();
    std::this_thread::sleep_for(100ms); // ten intervals
    EXPECT_EQ(owner.keepAliveCount(), before);
    socket->EndRequest();
    EXPECT_TRUE(eventually([&] { return owner.keepAliveCount() > before; }));
}

TEST_F(KeepAlive, RequestStartedDuringAnExchangeWaitsForIt)
{
    std::promise<void> exchangeStarted;
    std::promise<void> finishExchange;
    std::shared_future<void> finish = finishExchange.get_future().share();
    std::atomic<bool> exchangeRunning = false;
    std::atomic<int> calls = 0;
    owner.onKeepAlive = [&] {
        if (calls++ > 0)
            return;
        exchangeRunning = true;
        exchangeStarted.set_value();
        finish.wait();
        exchangeRunning = false;
    };
    auto socket = connect();
    exchangeStarted.get_future().wait();

    std::atomic<bool> overlapped = false;
    std::thread request([&] {
        socket->BeginRequest();
        overlapped = exchangeRunning.load();
        socket->EndRequest();
    });
    std::this_thread::sleep_for(30ms);
    finishExchange.set_value();
    request.join();
    EXPECT_FALSE(overlapped);
}

// The handler hands its report to the main thread while the main thread is waiting in
// BeginRequest: the handler must not hold anything the main thread needs, or both wait forever.
TEST_F(KeepAlive, ReportHandedToTheMainThreadDoesNotDeadlockARequest)
{
    std::mutex queueLock;
    std::vector<std::function<void()>> queued;
    MainThread::setDispatcher([&](std::function<void()> work) {
        const std::lock_guard lock(queueLock);
        queued.push_back(std::move(work));
    });
    std::atomic<int> reports = 0;
    owner.onKeepAlive = [&] {
        MainThread::post([&] { ++reports; });
        std::this_thread::sleep_for(20ms);
    };
    auto socket = connect();
    // Pauses longer than the interval let exchanges start; the requests then meet them.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(15ms);
        socket->BeginRequest();
        socket->EndRequest();
    }
    socket.reset();
    MainThread::setDispatcher({});
    for (auto &work : queued)
        work();
    EXPECT_GT(reports.load(), 0);
}

TEST(LMTimerToken, IsTakenByOneHolderAtATime)
{
    LMTimer timer(1, [] { return LMTimer::FollowUp(); });
    EXPECT_TRUE(timer.tryTakeToken());
    EXPECT_FALSE(timer.tryTakeToken());
    timer.giveToken();
    EXPECT_EQ(timer.countdown(), 2); // reloaded to the full interval, in half-second ticks
    EXPECT_TRUE(timer.tryTakeToken());
}

TEST(LMTimerToken, ExceptionInTheCallbackIsSwallowed)
{
    int calls = 0;
    LMTimer timer(1, [&]() -> LMTimer::FollowUp {
        ++calls;
        throw std::runtime_error("keep-alive failed");
    });
    timer.tick();
    timer.tick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timer.tryTakeToken()); // the token came back despite the exception
}

TEST(LMTimerToken, StoppedTimerCallsNothing)
{
    int calls = 0;
    LMTimer timer(1, [&] {
        ++calls;
        return LMTimer::FollowUp();
    });
    timer.stop();
    timer.tick();
    timer.tick();
    EXPECT_EQ(calls, 0);
}
