/*
 * Runs a keep-alive countdown for each connection, driven by one background thread that ticks
 * every registered timer at a fixed step. The countdown doubles as a token: a request takes it
 * with tryTakeToken and a firing tick takes it too, so only one exchange uses the connection at a
 * time. giveToken hands the token back and restarts the countdown. stop, under the callback lock,
 * waits for a callback under way and blocks later ones.
 */
#include "net/LMTimer.h"

#include "net/MainThread.h"

#include <algorithm>

namespace {
constexpr int kTicksPerSecond = 2; // the countdown is kept in ticks of 500 ms
}

LMTimer::LMTimer(int intervalSeconds, Callback callback, bool synchronised)
    : m_synchronised(synchronised), m_callback(std::move(callback))
{
    setInterval(intervalSeconds);
}

void LMTimer::setInterval(int intervalSeconds)
{
    const std::lock_guard lock(m_lock);
    // A negative interval becomes 0, which tick treats as switched off; 300 seconds gives 600
    // ticks.
    m_reload = std::max(0, intervalSeconds) * kTicksPerSecond;
    m_countdown = m_reload;
}

bool LMTimer::tryTakeToken()
{
    const std::lock_guard lock(m_lock);
    // The token is held by a keep-alive exchange or another request; the caller pauses and
    // retries.
    if (!m_running)
        return false;
    m_running = false;
    return true;
}

void LMTimer::giveToken()
{
    const std::lock_guard lock(m_lock);
    m_running = true;
    m_countdown = m_reload;
}

int LMTimer::countdown() const
{
    const std::lock_guard lock(m_lock);
    return m_countdown;
}

void LMTimer::tick()
{
    {
        const std::lock_guard lock(m_lock);
        if (!m_running || m_reload <= 0)
            return;
        // With a reload of 600 the callback fires on the 600th tick, about 300 s after the token
        // was given back.
        if (--m_countdown > 0)
            return;
        m_running = false; // the callback's exchange holds the token
    }
    // stop takes this lock too, so it returns only once a callback under way has finished.
    const std::lock_guard callbackLock(m_callbackLock);
    FollowUp followUp;
    if (!m_stopped && m_callback) {
        try {
            if (m_synchronised)
                MainThread::post([callback = m_callback] { callback(); });
            else
                followUp = m_callback();
        } catch (...) {
            // A failing keep-alive must not end the timer thread; the connection records its own
            // failures.
        }
    }
    // The follow-up runs with the token already back, still under the callback lock.
    giveToken();
    if (followUp && !m_stopped) {
        try {
            followUp();
        } catch (...) {
        }
    }
}

void LMTimer::stop()
{
    const std::lock_guard callbackLock(m_callbackLock);
    m_stopped = true;
}

TTimer::TTimer(int tickMs) : m_tickMs(tickMs), m_thread([this] { run(); })
{
}

TTimer::~TTimer()
{
    {
        const std::lock_guard lock(m_stopLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    // Joining first means no tick can run while the timers are being stopped.
    m_thread.join();
    const std::lock_guard lock(m_listLock);
    for (const auto &timer : m_timers)
        timer->stop();
    m_timers.clear();
}

TTimer &TTimer::instance()
{
    static TTimer timer;
    return timer;
}

void TTimer::add(const std::shared_ptr<LMTimer> &timer)
{
    const std::lock_guard lock(m_listLock);
    m_timers.push_back(timer);
}

void TTimer::remove(const std::shared_ptr<LMTimer> &timer)
{
    {
        const std::lock_guard lock(m_listLock);
        std::erase(m_timers, timer);
    }
    // Outside the list lock, so waiting on a running callback does not block add or remove.
    timer->stop();
}

bool TTimer::isRegistered(const LMTimer *timer)
{
    const std::lock_guard lock(m_listLock);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [timer](const auto &registered) { return registered.get() == timer; });
}

void TTimer::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_stopLock);
            if (m_stopSignal.wait_for(lock, std::chrono::milliseconds(m_tickMs), [this] { return m_stopping; }))
                return;
        }
        // Walk a snapshot, so that a keep-alive exchange that takes long does not keep other
        // connections from being created or closed; a timer removed meanwhile is skipped.
        std::vector<std::shared_ptr<LMTimer>> snapshot;
        {
            const std::lock_guard lock(m_listLock);
            snapshot = m_timers;
        }
        for (const auto &timer : snapshot) {
            if (isRegistered(timer.get()))
                timer->tick();
        }
    }
}
