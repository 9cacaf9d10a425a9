/*
 * Searches several catalogue targets at once, each on its own thread held in a slot that is
 * reused, and gathers what they find. start() aborts and joins any earlier work, resets every
 * status, then launches run() for each target; fetchMore() later launches more() for one target
 * whose search is Done. Worker threads write statuses and hits under m_mutex, while m_busy with
 * m_idle lets wait() and finished() tell when all workers are idle. onChanged is called from
 * worker threads, after the lock is released.
 */
#include "import/targets/ParallelSearch.h"

#include "import/z3950/Z3950Connection.h"

#include <chrono>

namespace {

QString addressOf(const Z3950Server &server)
{
    // An SRU server is shown by its host alone; any other server as host:port/database.
    if (server.isSru())
        return server.host;
    return QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
}

} // namespace

namespace {

std::vector<std::unique_ptr<SearchTarget>> targetsFor(const std::vector<Z3950Server> &servers)
{
    std::vector<std::unique_ptr<SearchTarget>> targets;
    for (const Z3950Server &server : servers)
        targets.push_back(SearchTarget::forServer(server));
    return targets;
}

} // namespace

ParallelSearch::ParallelSearch(const std::vector<Z3950Server> &servers) : ParallelSearch(targetsFor(servers)) {}

ParallelSearch::ParallelSearch(std::vector<std::unique_ptr<SearchTarget>> targets) : m_targets(std::move(targets))
{
    m_threads.resize(m_targets.size());
    m_busy.assign(m_targets.size(), false);
    for (const auto &target : m_targets) {
        TargetStatus status;
        status.name = target->server().name;
        status.address = addressOf(target->server());
        m_statuses.push_back(status);
    }
}

ParallelSearch::~ParallelSearch()
{
    // Aborting before joining makes running searches end early; the threads are joined before any
    // target is closed, so no thread still uses a closed target.
    abort();
    joinAll();
    for (const auto &target : m_targets)
        target->close();
}

QString ParallelSearch::stateLabel(State state)
{
    switch (state) {
    case State::Waiting: return QStringLiteral("oczekuje");
    case State::Searching: return QStringLiteral("szukanie");
    case State::Done: return QStringLiteral("gotowe");
    case State::Refused: return QStringLiteral("odmowa");
    case State::TimedOut: return QStringLiteral("przekroczony czas");
    case State::Aborted: return QStringLiteral("przerwano");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString ParallelSearch::statusText(const TargetStatus &status)
{
    QString text = stateLabel(status.state);
    // A hit count of -1 means the search has not answered yet, so the counts are left out.
    if (status.hits >= 0)
        text += QStringLiteral(", znaleziono %1, pobrano %2").arg(status.hits).arg(status.fetched);
    if (!status.message.isEmpty())
        text += QStringLiteral(": ") + status.message;
    return text;
}

void ParallelSearch::joinAll()
{
    for (std::thread &thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void ParallelSearch::launch(int target, std::function<void()> job)
{
    std::thread &thread = m_threads[std::size_t(target)];
    // The slot's previous thread is joined first, because assigning to a joinable std::thread ends
    // the program.
    if (thread.joinable())
        thread.join();
    {
        const std::lock_guard lock(m_mutex);
        // busy is set before the thread starts, so wait() and finished() never see the target as
        // idle between the launch and the job.
        m_busy[std::size_t(target)] = true;
    }
    thread = std::thread([this, target, job = std::move(job)] {
        job();
        {
            const std::lock_guard lock(m_mutex);
            m_busy[std::size_t(target)] = false;
        }
        // Notified after the lock is released, so waiters woken by it can take the mutex at once.
        m_idle.notify_all();
    });
}

void ParallelSearch::start(const QString &expression, const QList<Z3950Criterion> &criteria, int count, int from)
{
    // The earlier threads must have ended before hits and statuses are cleared, or their late
    // results would land in the new search.
    abort();
    joinAll();
    {
        const std::lock_guard lock(m_mutex);
        m_hits.clear();
        for (TargetStatus &status : m_statuses) {
            status.state = State::Waiting;
            status.hits = -1;
            status.fetched = 0;
            status.message.clear();
        }
    }
    // Reset here, on the thread that may abort, so that an abort given from now on is kept.
    for (const auto &target : m_targets)
        target->resetAbort();
    for (int i = 0; i < targetCount(); ++i)
        launch(i, [this, i, expression, criteria, count, from] { run(i, expression, criteria, count, std::max(from, 1)); });
}

void ParallelSearch::fetchMore(int target, int count)
{
    if (target < 0 || target >= targetCount() || count <= 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
        const TargetStatus &status = m_statuses[std::size_t(target)];
        // More can be fetched only after a finished search, while nothing runs for the target and
        // fewer records have been fetched than were found.
        if (m_busy[std::size_t(target)] || status.state != State::Done || status.fetched >= status.hits)
            return;
    }
    m_targets[std::size_t(target)]->resetAbort();
    launch(target, [this, target, count] { more(target, count); });
}

void ParallelSearch::abort()
{
    for (const auto &target : m_targets)
        target->abort();
}

bool ParallelSearch::wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns false when the timeout passes while any target is still busy.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return std::none_of(m_busy.begin(), m_busy.end(), [](bool busy) { return busy; });
    });
}

bool ParallelSearch::finished() const
{
    const std::lock_guard lock(m_mutex);
    return std::none_of(m_busy.begin(), m_busy.end(), [](bool busy) { return busy; });
}

ParallelSearch::TargetStatus ParallelSearch::status(int target) const
{
    const std::lock_guard lock(m_mutex);
    return m_statuses.at(std::size_t(target));
}

std::vector<ParallelSearch::TargetStatus> ParallelSearch::statuses() const
{
    const std::lock_guard lock(m_mutex);
    return m_statuses;
}

std::vector<ParallelSearch::Hit> ParallelSearch::hits() const
{
    const std::lock_guard lock(m_mutex);
    return m_hits;
}

int ParallelSearch::hitCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_hits.size());
}

ParallelSearch::Hit ParallelSearch::hit(int index) const
{
    const std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_hits.size()) ? m_hits[std::size_t(index)] : Hit{};
}

void ParallelSearch::setStatus(int target, const std::function<void(TargetStatus &)> &change)
{
    {
        const std::lock_guard lock(m_mutex);
        // The change runs under the lock; onChanged is called after it is released, so the
        // callback may call status() without deadlocking.
        change(m_statuses[std::size_t(target)]);
    }
    if (onChanged)
        onChanged(target);
}

void ParallelSearch::failed(int target, const QString &error)
{
    // The state is chosen by comparing the error text with the library's timeout and abort texts;
    // any other text counts as a refusal.
    const State state = error == Z3950Text::timedOut() ? State::TimedOut : error == Z3950Text::aborted() ? State::Aborted : State::Refused;
    setStatus(target, [&](TargetStatus &status) {
        status.state = state;
        status.message = error;
    });
}

void ParallelSearch::collect(int target, int from, int to)
{
    SearchTarget &searched = *m_targets[std::size_t(target)];
    std::vector<Hit> arrived;
    // Records are read from the target before the lock is taken, so readers of hits and statuses
    // are not held up.
    for (int position = from; position <= to; ++position)
        arrived.push_back({target, position, searched.record(position)});
    const std::lock_guard lock(m_mutex);
    m_hits.insert(m_hits.end(), arrived.begin(), arrived.end());
    // max keeps fetched from going down if a smaller range is collected.
    m_statuses[std::size_t(target)].fetched = std::max(m_statuses[std::size_t(target)].fetched, to);
}

void ParallelSearch::run(int target, const QString &expression, const QList<Z3950Criterion> &criteria, int count, int from)
{
    SearchTarget &searched = *m_targets[std::size_t(target)];
    setStatus(target, [](TargetStatus &status) { status.state = State::Searching; });
    if (!searched.open()) {
        failed(target, searched.errorString());
        return;
    }
    const std::optional<int> hits = searched.search(expression, criteria);
    if (!hits) {
        failed(target, searched.errorString());
        return;
    }
    setStatus(target, [&](TargetStatus &status) { status.hits = *hits; });
    // Example: 250 hits, from 1, count 20 gives 1..20; with 12 hits, 1..12. A count of 0 gives a
    // range ending before it starts, so nothing is fetched. qint64 keeps from + count from
    // overflowing.
    fetchAndFinish(target, from, int(std::min<qint64>(*hits, qint64(from) + std::max(count, 0) - 1)));
}

void ParallelSearch::more(int target, int count)
{
    // Example: with 20 fetched, count 10 and 25 hits, this fetches 21..25.
    const int from = status(target).fetched + 1;
    setStatus(target, [](TargetStatus &status) { status.state = State::Searching; });
    fetchAndFinish(target, from, std::min(m_targets[std::size_t(target)]->hitCount(), from + count - 1));
}

void ParallelSearch::fetchAndFinish(int target, int from, int to)
{
    SearchTarget &searched = *m_targets[std::size_t(target)];
    // An empty range skips the fetch, but the target still ends Done, carrying the target's
    // notice.
    if (to >= from) {
        if (!searched.fetch(from, to - from + 1)) {
            failed(target, searched.errorString());
            return;
        }
        collect(target, from, to);
    }
    const QString notice = searched.notice();
    setStatus(target, [&](TargetStatus &status) {
        status.state = State::Done;
        status.message = notice;
    });
}
