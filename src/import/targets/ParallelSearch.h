#pragma once

#include "import/targets/SearchTarget.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Several copy-cataloguing servers (Z39.50 and SRU alike) searched at once: a thread per target,
// each with the time-out of its own server entry, so that a slow or dead server never holds up
// the others. As each target answers, its state and hit count change and its first records join
// one list of hits, each naming its source; abort() stops every target at once.
//
// The hits are kept in the order they arrived, a target's first records together. The window
// shows them through ParallelResultSource; katalog-tool z3950 search writes them to a file.
//
// onChanged is called on the target's thread whenever its state, count or records change; a
// window hands it over to the main thread. Everything else may be called from any thread.
class ParallelSearch
{
public:
    enum class State { Waiting, Searching, Done, Refused, TimedOut, Aborted };

    struct TargetStatus {
        QString name;  // the entry's name
        QString address; // host:port/database, or the SRU address
        State state = State::Waiting;
        int hits = -1; // not yet known
        int fetched = 0; // the last position fetched
        QString message; // the error or the notice
    };

    struct Hit {
        int target = 0;   // index into the targets
        int position = 0; // 1-based in the target's hits
        TargetRecord record;
    };

    explicit ParallelSearch(const std::vector<Z3950Server> &servers);
    // With targets made elsewhere (tests).
    explicit ParallelSearch(std::vector<std::unique_ptr<SearchTarget>> targets);
    ~ParallelSearch();
    ParallelSearch(const ParallelSearch &) = delete;
    ParallelSearch &operator=(const ParallelSearch &) = delete;

    // Starts the search on every target: connect, search, then fetch `count` hits from position
    // `from` (1-based). A search under way is stopped first.
    void start(const QString &expression, const QList<Z3950Criterion> &criteria, int count, int from = 1);
    // Fetches `count` more hits of one target after those it has (a target that is busy or did
    // not search successfully does nothing).
    void fetchMore(int target, int count);
    // Every target stops (its state becomes Aborted unless it had finished).
    void abort();
    // Waits until no target works, at most `timeoutMs`; true when none does.
    bool wait(int timeoutMs);
    bool finished() const;

    int targetCount() const { return int(m_targets.size()); }
    TargetStatus status(int target) const;
    std::vector<TargetStatus> statuses() const;
    std::vector<Hit> hits() const;
    int hitCount() const;
    Hit hit(int index) const;

    std::function<void(int target)> onChanged;

    // "oczekuje", "szukanie", "gotowe", "odmowa", "przekroczony czas", "przerwano".
    static QString stateLabel(State state);
    // "Znaleziono N" and the hits fetched, or the message, as a status line shows a target.
    static QString statusText(const TargetStatus &status);

private:
    void run(int target, const QString &expression, const QList<Z3950Criterion> &criteria, int count, int from);
    void more(int target, int count);
    // Fetches the positions from … to (none when to < from), adds them to the hits and marks the
    // target done; a failure marks it by its error.
    void fetchAndFinish(int target, int from, int to);
    // Adds the target's records from `from` to the list of hits (under the lock).
    void collect(int target, int from, int to);
    void setStatus(int target, const std::function<void(TargetStatus &)> &change);
    void failed(int target, const QString &error);
    void joinAll();
    void launch(int target, std::function<void()> job);

    std::vector<std::unique_ptr<SearchTarget>> m_targets;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<TargetStatus> m_statuses;
    std::vector<bool> m_busy;
    std::vector<Hit> m_hits;
};
