/*
 * Keeps a count of holds and a queue of work deferred while any hold lives. When the last Hold
 * goes, it runs the queue.
 */
#include "net/ConnectionGate.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Waiting {
    QPointer<QObject> context;
    // Tells work given with no context, which always runs, apart from work whose context has been
    // destroyed.
    bool hadContext;
    std::function<void()> work;
};

std::atomic<int> g_holds{0};
std::mutex g_mutex;
std::vector<Waiting> g_waiting;

void runWaiting()
{
    std::vector<Waiting> waiting;
    {
        std::lock_guard lock(g_mutex);
        // The queue is taken out under the lock and run outside it, so the work can call whenFree
        // again.
        waiting.swap(g_waiting);
    }
    for (Waiting &w : waiting) {
        if (w.hadContext && !w.context)
            continue;
        if (ConnectionGate::held()) {
            // A job started by earlier work holds the gate again: the rest waits for it.
            std::lock_guard lock(g_mutex);
            // Put back after anything queued in the meantime.
            g_waiting.push_back(std::move(w));
            continue;
        }
        w.work();
    }
}

} // namespace

namespace ConnectionGate {

bool held()
{
    return g_holds.load() > 0;
}

void whenFree(QObject *context, std::function<void()> work)
{
    if (!held()) {
        work();
        return;
    }
    std::lock_guard lock(g_mutex);
    g_waiting.push_back({context, context != nullptr, std::move(work)});
}

Hold::Hold()
{
    ++g_holds;
}

Hold::~Hold()
{
    if (--g_holds == 0)
        runWaiting();
}

} // namespace ConnectionGate
