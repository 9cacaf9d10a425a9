/*
 * Deletes the local collection's records on the server one at a time and builds the Polish texts
 * around the job. deleteRecord opens (locks) a record and deletes it, and the Lock guard releases
 * it on every path that does not end in deletion. run walks the collection, calls the report
 * before each attempt, counts the outcomes and removes only deleted numbers from the collection.
 * throttled wraps a report so that the costly callback runs only when something has changed.
 * Messages about refused records or thrown steps go to the caller's Message callback.
 */
#include "act/global/GlobalDeletion.h"
#include "session/messages/PolishPlural.h"

#include "browse/collections/LMcollection.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/RecordNumbers.h"

#include <QStringList>

#include <chrono>
#include <exception>
#include <limits>
#include <memory>

namespace GlobalDeletion {

namespace {

// Releases an opened record unless told it was deleted; also when an exception leaves the step.
class Lock
{
public:
    Lock(TVeskClient &client, const QString &key) : m_client(client), m_key(key) {}
    ~Lock()
    {
        if (m_held) {
            // release() talks to the server and may throw. A throw escaping a destructor that runs
            // during unwinding would call std::terminate, hence the catch-all.
            try {
                release();
            } catch (...) {
                // Already on the way out with another exception: the server drops the lock with
                // the connection.
            }
        }
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    void deleted() { m_held = false; }
    // The release's own result: line 1, or the connection's error text when no line came.
    QString release()
    {
        // Cleared before the call, so even if LeaveRecord throws, the destructor does not try a
        // second release.
        m_held = false;
        TAnswer answer;
        m_client.LeaveRecord(m_key, answer);
        return answer.count == 0 ? m_client.GetErrorText() : answer.line(1);
    }

private:
    TVeskClient &m_client;
    QString m_key;
    bool m_held = true;
};

// Joins the delete error and the release result with CR LF and drops whichever is empty: ("X", "")
// gives "X".
QString joined(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\r\n") + second;
}

// Turns the exception captured in run's catch into text: what() for a std::exception, the generic
// communication error for anything else.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return communicationError();
}

} // namespace

QString communicationError()
{
    return QStringLiteral("Błąd komunikacji");
}

QString question(std::uint64_t count)
{
    return QStringLiteral("Czy rzeczywiście chcesz usunąć ") + PolishPlural::records(qint64(count));
}

QString summary(const Outcome &outcome)
{
    // The deleted line is always present, even when nothing was deleted.
    QStringList lines{QStringLiteral("Usunięto: ") + PolishPlural::records(outcome.deleted) + u'.'};
    if (outcome.refused > 0) {
        // "1 rekord pozostaje", "2 rekordy pozostają", "5 rekordów pozostaje".
        const bool few = PolishPlural::formOf(outcome.refused) == PolishPlural::Form::Few;
        lines << QStringLiteral("Nie usunięto: ") + PolishPlural::records(outcome.refused)
                     + (few ? QStringLiteral(" (pozostają") : QStringLiteral(" (pozostaje"))
                     + QStringLiteral(" w kolekcji lokalnej).");
    }
    if (outcome.stopped)
        lines << QStringLiteral("Przerwano przed końcem kolekcji lokalnej.");
    return lines.join(QStringLiteral("\r\n"));
}

Step deleteRecord(TVeskClient &client, const QString &key)
{
    {
        TAnswer opened;
        client.OpenRecord(key, opened);
        // The broken connection is checked before the answer, so its own error text wins over the
        // generic one. No Lock exists yet on these returns, so no release is attempted.
        if (client.IsBroken())
            return {false, client.GetErrorText()};
        if (opened.count == 0)
            return {false, communicationError()};
        if (!opened.line(1).isEmpty())
            return {false, opened.line(1)};
    }
    // From here on every exit, an exception from DeleteRecord included, releases the record
    // through the guard unless deleted() was called.
    Lock lock(client, key);
    TAnswer answer;
    client.DeleteRecord(key, answer);
    QString result;
    if (client.IsBroken())
        result = client.GetErrorText().isEmpty() ? communicationError() : client.GetErrorText();
    else if (answer.count == 0)
        result = communicationError();
    else
        result = answer.line(1);
    if (result.isEmpty()) {
        lock.deleted();
        return {true, QString()};
    }
    // On a refusal the record is released explicitly, so that the release's own answer can follow
    // the refusal text after CR LF.
    return {false, joined(result, lock.release())};
}

Report throttled(Report report, std::function<bool()> pending)
{
    struct Last {
        bool any = false;
        int position = 0;
        int maximum = 0;
        std::chrono::steady_clock::time_point at;
    };
    // The state lives in a shared_ptr, so all copies of the returned std::function share one
    // record of the last forwarded report.
    auto last = std::make_shared<Last>();
    return [report = std::move(report), pending = std::move(pending), last](int position, int maximum) {
        const auto now = std::chrono::steady_clock::now();
        // Progress in thousandths: 37 of 1000 gives 37, and 38 of 2000 gives 19. A change in this
        // value forces a report.
        const auto step = [](int p, int m) { return m > 0 ? qint64(p) * 1000 / m : 0; };
        const bool due = !last->any || pending() || maximum != last->maximum || position == 0 || position >= maximum
                         || step(position, maximum) != step(last->position, last->maximum)
                         || now - last->at >= std::chrono::milliseconds(50);
        // Skipped calls leave last untouched, so the 50 ms interval counts from the last forwarded
        // report, not from the last call.
        if (!due)
            return true;
        *last = Last{true, position, maximum, now};
        return report(position, maximum);
    };
}

Outcome run(TVeskClient &client, LMcollection &collection, const RecordNumbers &numbers, const Report &report,
            const Message &message)
{
    Outcome outcome;
    const std::uint64_t count = collection.count();
    // The count is capped at INT_MAX because the report takes int positions.
    const int total = count > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(count);
    std::uint32_t current = collection.first();
    // A number of 0 marks the end of the collection walk.
    while (current != 0) {
        // Reported before every attempt, a retried one included, with the attempts made so far, so
        // a stop is honoured before the next record is touched.
        if (!report(outcome.attempts, total)) {
            outcome.stopped = true;
            break;
        }
        ++outcome.attempts;
        Step step;
        try {
            step = deleteRecord(client, numbers.displayForm(numbers.numberToKey(current)));
        } catch (...) {
            // The same record again, after the next report has asked whether to go on.
            message(describe(std::current_exception()));
            // current stays unchanged and attempts has already grown, so the retries go on until a
            // report says to stop.
            continue;
        }
        if (!step.deleted) {
            ++outcome.refused;
            message(step.message);
            // The refused record keeps its place in the collection, and its successor is read
            // while it is still there.
            current = collection.next(current);
            continue;
        }
        ++outcome.deleted;
        const std::uint32_t next = collection.next(current);
        // If the removal fails, the walk still moves on to the successor, and the record stays in
        // the collection although the server deleted it.
        if (!collection.remove(current))
            message(collection.errorString());
        current = next;
    }
    return outcome;
}

} // namespace GlobalDeletion
