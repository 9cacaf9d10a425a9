/*
 * Records the session's queries as entries of collection number, shown description and query text,
 * and turns them into the numbered list lines. It can re-run the newest query or release every
 * collection through callbacks the caller supplies. withQueryTexts rewrites an expression so that
 * each collection number the history holds becomes that entry's query, recursively. QueryRun sends
 * a query over the client and releases a remote collection. FilterStates converts between the
 * server's one-letter-per-filter state and Filter values.
 */
#include "browse/query/QueryHistory.h"

#include "net/TVeskClient.h"

#include <algorithm>

namespace {

// A character that ends a bare word of the query language.
bool endsWord(QChar c)
{
    return c.isSpace() || c == u'"' || c == u'(' || c == u')' || c == u'+' || c == u'*' || c == u'/' || c == u'=';
}

// The query without its leading "SORTUJ "key" ".
QString withoutSortPrefix(const QString &text)
{
    static const QString prefix = QStringLiteral("SORTUJ \"");
    if (!text.startsWith(prefix))
        return text;
    // Scans to the closing quote, jumping two characters at a backslash so an escaped quote does
    // not end the key; with no closing quote the text comes back unchanged.
    qsizetype i = prefix.size();
    while (i < text.size() && text[i] != u'"')
        i += text[i] == u'\\' ? 2 : 1;
    if (i >= text.size())
        return text;
    return text.mid(i + 1).trimmed();
}

} // namespace

void QueryHistory::add(int number, const QString &description, const QString &text)
{
    m_entries.push_back({number, description, text});
}

QStringList QueryHistory::lines() const
{
    QStringList lines;
    for (const Entry &entry : m_entries)
        lines << QString::number(entry.number) + QStringLiteral(". ") + entry.description;
    return lines;
}

std::optional<int> QueryHistory::rerunNewest(const std::function<std::optional<int>(const QString &)> &run,
                                             const std::function<void(int)> &release)
{
    // An entry with empty text cannot be run again, so nothing is tried.
    if (m_entries.empty() || m_entries.back().text.isEmpty())
        return std::nullopt;
    const std::optional<int> number = run(m_entries.back().text);
    // On failure the entry keeps its old number and nothing is released.
    if (!number)
        return std::nullopt;
    const int previous = m_entries.back().number;
    m_entries.back().number = *number;
    // Releasing only when the number changed avoids freeing the collection that was just made.
    if (previous != *number && release)
        release(previous);
    return number;
}

void QueryHistory::releaseAll(const std::function<void(int)> &release)
{
    // The entries are forgotten even when no release callback is given.
    if (release)
        for (const Entry &entry : m_entries)
            release(entry.number);
    m_entries.clear();
}

namespace QueryRun {

QueryTexts::QueryAnswer send(TVeskClient &client, const QString &text)
{
    const std::unique_ptr<TVeskRecord> row = client.GetCollection(text);
    if (!row || client.IsBroken())
        return {};
    QStringList strings;
    // The answer's lines are numbered from 1 to count.
    for (int i = 1; i <= row->count; ++i)
        strings << row->line(i);
    return QueryTexts::classifyAnswer(row->count, strings);
}

void release(TVeskClient &client, int collection)
{
    // Numbers of zero or below, and a broken connection, send nothing to the server.
    if (collection > 0 && !client.IsBroken())
        client.RemoveCollection(collection);
}

} // namespace QueryRun

namespace FilterStates {

std::vector<Filter> read(const QString &state, int filterCount)
{
    std::vector<Filter> filters;
    const qsizetype count = std::min<qsizetype>(state.size(), filterCount);
    for (qsizetype i = 0; i < count; ++i) {
        const QChar letter = state[i];
        // Case gives on/off ("T"/"t" on), and "T" or "N" means changeable; any other letter reads
        // as off and fixed.
        filters.push_back({letter == u'T' || letter == u't', letter == u'T' || letter == u'N'});
    }
    return filters;
}

QString write(const std::vector<Filter> &filters)
{
    QString state;
    for (const Filter &filter : filters)
        state += filter.changeable ? (filter.on ? u'T' : u'N') : (filter.on ? u't' : u'n');
    return state;
}

QString summary(const QStringList &names, const QString &readState, const QString &newState)
{
    QStringList changed;
    // Only positions that all three lists have are compared, so extra names or letters are
    // ignored.
    const qsizetype count = std::min({names.size(), readState.size(), newState.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (readState[i] == newState[i])
            continue;
        const bool on = newState[i] == u'T' || newState[i] == u't';
        changed << (on ? QStringLiteral("NIE ") : QString()) + names[i];
    }
    return changed.isEmpty() ? QStringLiteral("domyślny") : changed.join(u' ');
}

} // namespace FilterStates

QString QueryHistory::withQueryTexts(const QString &expression) const
{
    // An entry's query names only collections made before it, so the expansion ends; the depth
    // bound guards against a history that says otherwise.
    const std::function<QString(const QString &, int)> expand = [this, &expand](const QString &text, int depth) {
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'"') {
                // A quoted text, its backslashes making the next character literal, as it is.
                qsizetype end = i + 1;
                // An unterminated quote runs to the end; end may step past the size after a
                // trailing backslash, which the min below clamps.
                while (end < text.size() && text[end] != u'"')
                    end += text[end] == u'\\' ? 2 : 1;
                end = std::min(end + 1, text.size());
                out += text.mid(i, end - i);
                i = end;
                continue;
            }
            if (endsWord(c)) {
                out += c;
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && !endsWord(text[end]))
                ++end;
            const QString word = text.mid(i, end - i);
            i = end;
            bool isNumber = false;
            // Only a whole word converts, so "12a" stays as it is.
            const int number = word.toInt(&isNumber);
            const Entry *made = nullptr;
            // When several entries share the number, the last one wins since the loop does not
            // stop. Past depth 32 numbers are left unexpanded.
            if (isNumber && depth < 32)
                for (const Entry &entry : m_entries)
                    if (entry.number == number && !entry.text.trimmed().isEmpty())
                        made = &entry;
            // E.g. with entry 7 holding `SORTUJ "Tytuł" SŁOWO "perl"` and 9 not in the history, "7
            // * 9" becomes `(SŁOWO "perl") * 9`.
            out += made ? u'(' + expand(withoutSortPrefix(made->text), depth + 1) + u')' : word;
        }
        return out;
    };
    return expand(expression, 0);
}
