/*
 * Keeps each report's parameter values text and combines it with the values given for one run.
 * ParameterValues::read turns a values text into ordered name/value entries and
 * ParameterValues::write turns them back. merged does the combining for both initialValues and
 * toSend; the only difference is whether a given value may overwrite one that is already there.
 */
#include "reports/kinds/ReportParameters.h"

#include "records/editors/ParameterValues.h"

#include <algorithm>

namespace {

// The entries of `base` with those of `added` merged in: a name already there takes the new value
// at its place; a new name is appended.
ParameterValues::Entries merged(ParameterValues::Entries base, const ParameterValues::Entries &added, bool replace)
{
    for (const auto &entry : added) {
        // Names are compared exactly, and only the first entry of that name in base is matched.
        auto same = std::find_if(base.begin(), base.end(), [&](const auto &e) { return e.first == entry.first; });
        if (same == base.end())
            base.push_back(entry);
        else if (replace)
            same->second = entry.second;
    }
    return base;
}

} // namespace

QString ReportParameters::initialValues(const QString &report, const QString &given) const
{
    // Given values win: remembered a=1, b=2 with given b=9, c=3 gives a=1, b=9, c=3.
    const ParameterValues::Entries entries =
        merged(ParameterValues::read(m_values.value(report)), ParameterValues::read(given), true);
    return entries.empty() ? QString() : ParameterValues::write(entries);
}

void ReportParameters::remember(const QString &report, const QString &confirmed)
{
    // An empty confirmed text (a cancelled window) leaves the remembered values as they were.
    if (confirmed.isEmpty())
        return;
    ParameterValues::Entries entries = ParameterValues::read(confirmed);
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto &e) { return e.first == kRecordList; }),
                  entries.end());
    m_values.insert(report, ParameterValues::write(entries));
}

QString ReportParameters::toSend(const QString &confirmed, const QString &given)
{
    if (confirmed.isEmpty())
        return confirmed; // cancelled
    // Confirmed values win here; given ones only add names the answer lacks, such as "#.1".
    const ParameterValues::Entries entries = merged(ParameterValues::read(confirmed), ParameterValues::read(given), false);
    return ParameterValues::write(entries);
}
