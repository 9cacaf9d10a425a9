#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace {

int boundSeconds(int argc, char **argv)
{
    const std::string_view option = "--test-seconds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(option)) {
            const int seconds = std::atoi(argv[i] + option.size());
            if (seconds > 0)
                return seconds;
        }
    }
    return 60;
}

// The running test and its deadline, watched by one thread that sleeps until the deadline and ends
// the program when the same test is still running then. Made once and never destroyed: the thread
// lives as long as the program, past the destruction of gtest's listeners.
class Watch
{
public:
    explicit Watch(int seconds) : m_seconds(seconds)
    {
        std::thread([this] { run(); }).detach();
    }

    void started(std::string test)
    {
        const std::lock_guard lock(m_mutex);
        m_test = std::move(test);
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_seconds);
        ++m_generation;
        m_changed.notify_one();
    }

    void ended()
    {
        const std::lock_guard lock(m_mutex);
        m_test.clear();
        ++m_generation;
        m_changed.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_test.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const unsigned generation = m_generation;
            if (m_changed.wait_until(lock, m_deadline, [&] { return m_generation != generation; }))
                continue;
            std::fprintf(stderr,
                         "\n%s did not end within %d s: stopped here, so that the run goes on. Some "
                         "wait in it did not end.\n",
                         m_test.c_str(), m_seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    const int m_seconds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    unsigned m_generation = 0;
};

class Watchdog : public testing::EmptyTestEventListener
{
public:
    explicit Watchdog(Watch &watch) : m_watch(watch) {}

    void OnTestStart(const testing::TestInfo &test) override
    {
        m_watch.started(std::string(test.test_suite_name()) + '.' + test.name());
    }
    void OnTestEnd(const testing::TestInfo &) override { m_watch.ended(); }

private:
    Watch &m_watch;
};

} // namespace

void installTestWatchdog(int argc, char **argv)
{
    static Watch *const watch = new Watch(boundSeconds(argc, argv));
    // gtest owns and deletes the listener.
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(*watch));
}
