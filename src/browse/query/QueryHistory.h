#pragma once

#include "browse/query/QueryTexts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TVeskClient;

// The queries run since login, oldest first: each remote collection's number, what the user sees
// of the query, and the text that made it. Each entry keeps its own text, so that re-running
// the newest query runs that entry's query, whatever added it (a query window, a restored
// collection, an action of an index entry).
class QueryHistory
{
public:
    struct Entry {
        int number = 0;
        QString description;
        QString text; // with its sort prefix; empty when the entry cannot be run again
    };

    void add(int number, const QString &description, const QString &text);
    // "7. "Tytuł" SŁOWO "perl"": the lines of "Lista wcześniejszych zapytań".
    QStringList lines() const;
    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // Runs the newest entry's query again: on success the entry takes the new number and the
    // collection it had is released; the new number, or none.
    std::optional<int> rerunNewest(const std::function<std::optional<int>(const QString &)> &run,
                                   const std::function<void(int)> &release);
    // Releases every collection of the history and forgets it (logout, the window's end).
    void releaseAll(const std::function<void(int)> &release);

    // An expression that combines collections by number, with each number of a collection of the
    // history replaced by that entry's query, in parentheses and without its sort prefix (itself
    // expanded when it combined collections too): the remote collections live only as long as
    // the login, the query texts hold for another day. Numbers inside quoted texts, digits within
    // words and numbers the history does not hold (or whose query cannot run again) stay.
    QString withQueryTexts(const QString &expression) const;

private:
    std::vector<Entry> m_entries;
};

namespace QueryRun {

// Sends the query and classifies the answer (nothing when the exchange failed).
QueryTexts::QueryAnswer send(TVeskClient &client, const QString &text);
// Releases a remote collection on the server.
void release(TVeskClient &client, int collection);

} // namespace QueryRun

// The filter states the server keeps, one letter a filter: "T" on and "N" off (the user may
// change them), "t" on and "n" off (fixed).
namespace FilterStates {

struct Filter {
    bool on = false;
    bool changeable = false;
};
// As many as the shorter of the state and the filter list.
std::vector<Filter> read(const QString &state, int filterCount);
QString write(const std::vector<Filter> &filters);
// What the criteria window's "Filtr" item shows: "NIE " before each filter now on whose state
// differs from the one read, the others' names, joined with blanks; "domyślny" when none differs.
QString summary(const QStringList &names, const QString &readState, const QString &newState);

} // namespace FilterStates
