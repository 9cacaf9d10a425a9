#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An idle countdown that calls its callback each time it runs out, driven by the TTimer thread
// in ticks of 500 ms. Its running flag doubles as the connection's idle token: a request holds
// the token from BeginRequest to EndRequest, the keep-alive exchange holds it while it talks to
// the server, so the two never overlap.
class LMTimer
{
public:
    // The callback may return a follow-up, run once the token is back: a keep-alive exchange hands
    // its report on from there, so that whoever shows it can use the connection.
    using FollowUp = std::function<void()>;
    using Callback = std::function<FollowUp()>;

    LMTimer(int intervalSeconds, Callback callback, bool synchronised = false);

    // The interval in whole seconds; 0 or less never fires.
    void setInterval(int intervalSeconds);

    // Takes the token when it is free; the caller must give it back with giveToken.
    bool tryTakeToken();
    // Gives the token back and starts the countdown again from its full interval.
    void giveToken();

    // One tick of the timer thread: counts down while the token is free and, when the countdown
    // runs out, takes the token, runs the callback without holding the lock (the callback may
    // hand work to the main thread, which may be waiting for the token), and gives it back.
    void tick();

    // No callback runs after stop returns; a callback under way is waited for.
    void stop();

    int countdown() const;

private:
    mutable std::mutex m_lock;
    int m_countdown = 0;
    int m_reload = 0;
    bool m_running = true;
    const bool m_synchronised;
    Callback m_callback;

    // Held while the callback and its follow-up run, so that stop() waits for both; recursive, as
    // a follow-up run without an event loop may stop its own timer.
    std::recursive_mutex m_callbackLock;
    bool m_stopped = false;
};

// The one background thread that drives every LMTimer. The process-wide instance starts on first
// use and stops when the program ends; tests make their own with a short tick.
class TTimer
{
public:
    explicit TTimer(int tickMs = 500);
    ~TTimer();
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    static TTimer &instance();

    void add(const std::shared_ptr<LMTimer> &timer);
    // Removes the timer and waits for a callback of it that is under way.
    void remove(const std::shared_ptr<LMTimer> &timer);

private:
    void run();
    bool isRegistered(const LMTimer *timer);

    const int m_tickMs;
    std::mutex m_listLock;
    std::vector<std::shared_ptr<LMTimer>> m_timers;
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::thread m_thread;
};
