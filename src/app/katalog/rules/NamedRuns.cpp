/*
 * Finds a report or program by exact name for runs started with caller-given values, and merges
 * "name|value|" lists. Lookups scan in list order and return a pointer into the caller's list,
 * which is valid only while that list is unchanged.
 */
#include "app/katalog/rules/NamedRuns.h"

#include <algorithm>
#include <utility>

namespace {

using Pair = std::pair<QString, QString>;

QList<Pair> pairsOf(const QString &values)
{
    // Every name and every value ends with "|": what follows the last "|" is unfinished.
    const QStringList parts = values.split(QLatin1Char('|'));
    const qsizetype finished = parts.size() - 1;
    QList<Pair> pairs;
    // Only pairs whose two halves are both finished are taken. For example, "a|1|b|" splits into
    // a, 1, b and "", so finished is 3 and only (a, 1) is kept, dropping b. An empty string gives
    // no pairs.
    for (qsizetype i = 0; i + 1 < finished; i += 2)
        pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

} // namespace

namespace NamedRuns {

const vesk_report *reportNamed(const QList<vesk_report> &reports, const QString &name)
{
    for (const vesk_report &report : reports) {
        if (!report.hasWindow && report.name == name)
            return &report;
    }
    return nullptr;
}

const vesk_programm *programNamed(const QList<vesk_programm> &programs, const QString &name)
{
    for (const vesk_programm &program : programs) {
        if (program.options.isEmpty() && (program.name == name || program.callName == name))
            return &program;
    }
    return nullptr;
}

QString mergeValues(const QString &remembered, const QString &given)
{
    QList<Pair> merged = pairsOf(remembered);
    for (const Pair &pair : pairsOf(given)) {
        // Each given pair is found by a linear search. If a name is repeated in remembered, only
        // its first place is updated. If a name is repeated in given, it ends with its last value.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const Pair &p) { return p.first == pair.first; });
        if (same != merged.end())
            same->second = pair.second;
        else
            merged.append(pair);
    }
    QString text;
    for (const Pair &pair : merged)
        text += pair.first + QLatin1Char('|') + pair.second + QLatin1Char('|');
    return text;
}

} // namespace NamedRuns
