#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class LMcollection;
class RecordNumbers;
class TVeskClient;

// Global deletion of the local collection: the records are deleted one by one (open, which locks
// the record, then delete), the local collection keeping exactly the records that could not be
// deleted, so that the command can be run again over what is left.
namespace GlobalDeletion {

// "Błąd komunikacji": an answer without a line.
QString communicationError();
// The question asked first: "Czy rzeczywiście chcesz usunąć " + count + " rekordów".
QString question(std::uint64_t count);

// One record. A record once opened is released (LeaveRecord) on every path that does not end in
// its deletion, an exception thrown by the connection included (which then goes on to the caller).
struct Step {
    bool deleted = false;
    QString message; // why not, when it was not: the server's or the connection's words
};
Step deleteRecord(TVeskClient &client, const QString &key);

// Reports (position, maximum); false when the job shall stop.
using Report = std::function<bool(int position, int maximum)>;
// A report that hands over to `report` (which may cost a trip to the main thread) only when it
// matters: when `pending` says there is something to ask (a message reported, an abort asked
// for), when the gauge moves by a thousandth of the maximum, at the first and last position, and
// otherwise at least every 50 ms. In between it says go on. The questions are therefore still asked
// before the very next record, as with a report before every record.
Report throttled(Report report, std::function<bool()> pending);

// Adds a line to the messages the next report asks about.
using Message = std::function<void(const QString &text)>;

struct Outcome {
    int deleted = 0;
    int refused = 0;  // records the server did not delete (they stay in the collection)
    int attempts = 0; // record steps run, repeated ones included
    bool stopped = false; // a report said to stop before the walk reached the end
};

// What the user is told at the end: "Usunięto: 2 rekordy.", then, when the server refused some,
// "Nie usunięto: 1 rekord (pozostaje w kolekcji lokalnej).", and "Przerwano przed końcem kolekcji
// lokalnej." when the walk was stopped; the lines joined by CR LF.
QString summary(const Outcome &outcome);

// The walk: while there is a current number and the report (attempts so far, the collection's
// count at the start) says go on, one record step. A deleted record's successor is taken before
// the record leaves the collection; a record the server refused is kept and the walk goes on to
// the next; an exception thrown inside a step is reported as a message and the same number is
// tried again after the next report (which asks whether to go on). A record that cannot be
// removed from the collection file is said as a message too.
Outcome run(TVeskClient &client, LMcollection &collection, const RecordNumbers &numbers, const Report &report,
            const Message &message);

} // namespace GlobalDeletion
