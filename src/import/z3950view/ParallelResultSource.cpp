/*
 * Presents the hits of a ParallelSearch as a pageable list for LMserwer. refresh copies new hits
 * and per-server statuses into m_hits and m_statuses, appends their indexes to m_order, and
 * re-sorts when anything changed. Keys are 1-based places in m_order, so a key names whatever hit
 * stands at that place now. Keys beginning with '+' name a server's "more" entry, which first,
 * last, next and previous place after all places. lines builds the display text for either kind of
 * key, and action turns a chosen link into the onChosen, onSelected, onMarked or onMoreWanted
 * callbacks.
 */
#include "import/z3950view/ParallelResultSource.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950view/Z3950ResultSource.h"

#include <algorithm>

namespace {

// Markup sequences in the produced lines start with kEsc and end with kSub, as in
// ResultMarks::cellMarkup.
constexpr QChar kEsc(0x1B);
constexpr QChar kSub(0x1A);

} // namespace

QString ParallelResultSource::moreText(const QString &source, int fetched, int hits)
{
    return QStringLiteral("Pobierz następne rekordy z „%1” (%2 z %3)").arg(source).arg(fetched).arg(hits);
}

std::optional<int> ParallelResultSource::moreTarget(const QString &key)
{
    if (!key.startsWith(u'+'))
        return std::nullopt;
    bool ok = false;
    // Only '+' followed by a non-negative integer is a more key: "+2" gives 2, while "+", "+x" and
    // "+-1" give none.
    const int target = key.mid(1).toInt(&ok);
    return ok && target >= 0 ? std::optional<int>(target) : std::nullopt;
}

bool ParallelResultSource::refresh()
{
    const std::vector<ParallelSearch::Hit> now = m_search.hits();
    const std::vector<ParallelSearch::TargetStatus> statuses = m_search.statuses();
    bool changed = false;
    // The old indexes would name different hits after a restart, so order and marks are dropped
    // together with the hits.
    if (now.size() < m_hits.size()) { // a new search began
        m_hits.clear();
        m_order.clear();
        m_marks.clear();
        changed = true;
    }
    // The "more" entries follow the states.
    const auto moreOf = [](const std::vector<ParallelSearch::TargetStatus> &list) {
        std::vector<std::pair<int, int>> more;
        for (const ParallelSearch::TargetStatus &status : list)
            more.emplace_back(status.state == ParallelSearch::State::Done ? status.fetched : -1, status.hits);
        return more;
    };
    // The statuses are stored even when nothing is reported as changed, so names and states stay
    // current.
    changed = changed || moreOf(statuses) != moreOf(m_statuses) || now.size() != m_hits.size();
    m_statuses = statuses;
    // Only the tail beyond what was already taken is copied. Each new index is appended to
    // m_order, so m_order stays a permutation of the indexes of m_hits.
    for (std::size_t i = m_hits.size(); i < now.size(); ++i) {
        m_hits.push_back(now[i]);
        m_order.push_back(int(i));
    }
    // Re-sorting on every change places late hits by the current sort column instead of leaving
    // them at the end.
    if (changed)
        applyOrder();
    return changed;
}

QString ParallelResultSource::sourceName(int hit) const
{
    // This takes a hit index, not a place; an index out of range, or a target beyond the statuses,
    // gives an empty name.
    if (hit < 0 || hit >= int(m_hits.size()))
        return {};
    const int target = m_hits[std::size_t(hit)].target;
    return target >= 0 && target < int(m_statuses.size()) ? m_statuses[std::size_t(target)].name : QString();
}

QString ParallelResultSource::columnText(int index, Column column) const
{
    if (index < 0 || index >= int(m_hits.size()))
        return {};
    if (column == Column::Source)
        return sourceName(index);
    return ResultColumns::text(m_hits[std::size_t(index)].record, column);
}

QString ParallelResultSource::summary(const std::vector<ParallelSearch::TargetStatus> &statuses)
{
    qint64 hits = 0;
    qint64 fetched = 0;
    int done = 0;
    bool running = false;
    for (const ParallelSearch::TargetStatus &status : statuses) {
        // A negative hit count adds nothing: hits of 30, -1 and 22 give a total of 52.
        hits += std::max(status.hits, 0);
        fetched += status.fetched;
        done += status.state == ParallelSearch::State::Done ? 1 : 0;
        // running becomes true if any server is still Waiting or Searching, which adds the extra
        // fragment before the ready count.
        running = running || status.state == ParallelSearch::State::Waiting || status.state == ParallelSearch::State::Searching;
    }
    return QStringLiteral("Znaleziono: %1, pobrano: %2; %3gotowe: %4 z %5")
        .arg(hits)
        .arg(fetched)
        .arg(running ? QStringLiteral("szukanie trwa, ") : QString())
        .arg(done)
        .arg(statuses.size());
}

void ParallelResultSource::sortBy(std::optional<Column> column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    applyOrder();
}

void ParallelResultSource::applyOrder()
{
    // From the order of arrival, so that equal entries stand as they came.
    std::sort(m_order.begin(), m_order.end());
    // Without a column, the ascending index order is the arrival order itself.
    if (!m_sortColumn)
        return;
    std::vector<QString> keys;
    keys.reserve(m_hits.size());
    // keys[i] belongs to m_hits[i], because ResultColumns::sort looks keys up by the values held
    // in m_order.
    for (int i = 0; i < int(m_hits.size()); ++i)
        keys.push_back(columnText(i, *m_sortColumn));
    ResultColumns::sort(m_order, keys, m_ascending);
}

std::vector<int> ParallelResultSource::hitsInOrder() const { return m_order; }

std::vector<int> ParallelResultSource::markedInOrder() const
{
    std::vector<int> marked;
    // Walking m_order rather than the mark set gives the marked hits in display order.
    for (int index : m_order)
        if (m_marks.isMarked(index))
            marked.push_back(index);
    return marked;
}

int ParallelResultSource::placeOf(const QString &key) const
{
    bool ok = false;
    const int place = key.toInt(&ok);
    // Places run from 1 to count(); anything else gives 0, meaning no place.
    return ok && place >= 1 && place <= count() ? place : 0;
}

int ParallelResultSource::hitOf(const QString &key) const
{
    const int place = placeOf(key);
    // Place 1 maps to m_order[0]: with m_order [2,0,1], key "1" gives hit 2 and key "3" gives hit
    // 1.
    return place == 0 ? -1 : m_order[std::size_t(place - 1)];
}

std::optional<QString> ParallelResultSource::keyOf(int hit) const
{
    const auto found = std::find(m_order.begin(), m_order.end(), hit);
    if (found == m_order.end())
        return std::nullopt;
    // The key is the hit's position in m_order plus one: with m_order [2,0,1], hit 0 gets key "2".
    return QString::number(found - m_order.begin() + 1);
}

std::vector<int> ParallelResultSource::moreTargets() const
{
    std::vector<int> targets;
    for (int i = 0; i < int(m_statuses.size()); ++i) {
        const ParallelSearch::TargetStatus &status = m_statuses[std::size_t(i)];
        // A server gets a more entry only once it is Done and has sent fewer records than it
        // found; a server still searching gets none yet.
        if (status.state == ParallelSearch::State::Done && status.fetched < status.hits)
            targets.push_back(i);
    }
    return targets;
}

std::optional<QString> ParallelResultSource::firstMore() const
{
    const std::vector<int> targets = moreTargets();
    return targets.empty() ? std::nullopt : std::optional<QString>(moreKey(targets.front()));
}

std::optional<QString> ParallelResultSource::moreAfter(int target) const
{
    // moreTargets is ascending, so the first larger target is the next more entry.
    for (int other : moreTargets())
        if (other > target)
            return moreKey(other);
    return std::nullopt;
}

std::optional<QString> ParallelResultSource::moreBefore(int target) const
{
    std::optional<QString> before;
    // The last smaller target wins, giving the nearest more entry before target.
    for (int other : moreTargets())
        if (other < target)
            before = moreKey(other);
    return before;
}

std::optional<QString> ParallelResultSource::first()
{
    // With no hits yet, the list can still begin with a more entry.
    if (count() > 0)
        return QStringLiteral("1");
    return firstMore();
}

std::optional<QString> ParallelResultSource::last()
{
    const std::vector<int> targets = moreTargets();
    // More entries follow all places, so the last of them, if any, ends the list.
    if (!targets.empty())
        return moreKey(targets.back());
    return count() > 0 ? std::optional<QString>(QString::number(count())) : std::nullopt;
}

std::optional<QString> ParallelResultSource::next(const QString &key)
{
    if (const std::optional<int> target = moreTarget(key))
        return moreAfter(*target);
    const int place = placeOf(key);
    if (place == 0)
        return std::nullopt;
    if (place < count())
        return QString::number(place + 1);
    // From the last place, the walk continues to the first more entry, if any.
    return firstMore();
}

std::optional<QString> ParallelResultSource::previous(const QString &key)
{
    // From a more entry, previous goes to the nearest earlier more entry, otherwise back to the
    // last place.
    if (const std::optional<int> target = moreTarget(key)) {
        if (std::optional<QString> before = moreBefore(*target))
            return before;
        return count() > 0 ? std::optional<QString>(QString::number(count())) : std::nullopt;
    }
    const int place = placeOf(key);
    // Place 1 has nothing before it, and an unknown key gives none.
    return place > 1 ? std::optional<QString>(QString::number(place - 1)) : std::nullopt;
}

std::optional<QStringList> ParallelResultSource::lines(const QString &key)
{
    if (const std::optional<int> target = moreTarget(key)) {
        const std::vector<int> targets = moreTargets();
        // A "+n" key shows lines only while that server still qualifies, so it gives none once all
        // of its records were fetched.
        if (std::find(targets.begin(), targets.end(), *target) == targets.end())
            return std::nullopt;
        const ParallelSearch::TargetStatus &status = m_statuses[std::size_t(*target)];
        // The line is a single link whose action is the key itself, which is why action accepts
        // the key as well as "*".
        return QStringList{kEsc + QStringLiteral("L") + key + QStringLiteral("||") + moreText(status.name, status.fetched, status.hits) + kSub};
    }
    const int index = hitOf(key);
    if (index < 0)
        return std::nullopt;
    const ParallelSearch::Hit &hit = m_hits[std::size_t(index)];
    // head shows the place, not the hit index, followed by the source's name in brackets.
    const QString head = QStringLiteral("%1. [%2] ").arg(placeOf(key)).arg(sourceName(index));
    const QString mark = ResultMarks::cellMarkup(m_marks.isMarked(index));
    // Missing and UNIMARC records get a single notice line in place of the record, and no mark
    // link.
    if (hit.record.form == TargetRecord::Form::Missing)
        return QStringList{head + kEsc + QStringLiteral("CR") + kSub + QStringLiteral("Serwer nie przysłał tego rekordu")};
    if (hit.record.isUnimarc())
        return QStringList{head + kEsc + QStringLiteral("CR") + kSub + MarcRecords::unimarcNotice()};
    QStringList lines;
    if (hit.record.form == TargetRecord::Form::MarcXml) {
        // MARC XML is converted to ISO 2709 first and always read as UTF-8, whatever converter was
        // set.
        lines = Z3950ResultSource::recordLines(TargetRecords::iso2709(hit.record), SharedConverters::utf8_to_windows());
    } else {
        // In MARC 21, leader position 9 set to 'a' marks a Unicode record. It overrides the
        // converter only when unicodeByLeader was asked for and the record is long enough to have
        // that byte.
        const bool unicode = m_unicodeByLeader && hit.record.bytes.size() > 9 && hit.record.bytes[9] == 'a';
        const std::shared_ptr<const converter> source = m_converter ? m_converter : SharedConverters::record_source();
        lines = Z3950ResultSource::recordLines(hit.record.bytes, unicode ? SharedConverters::utf8_to_windows() : *source);
    }
    // The head goes before the first record line, and addMark then appends the cell's mark link.
    lines.front().prepend(head);
    Z3950ResultSource::addMark(lines, mark);
    return lines;
}

void ParallelResultSource::action(const QString &key, const QString &action)
{
    if (const std::optional<int> target = moreTarget(key)) {
        // For a more key, both "*" and the key itself ask for more; any other action, or a missing
        // listener, does nothing.
        if (onMoreWanted && (action == QLatin1String("*") || action == key))
            onMoreWanted(*target);
        return;
    }
    const int index = hitOf(key);
    if (index < 0)
        return;
    if (action == QLatin1String("*")) {
        if (onChosen)
            onChosen(index);
    } else if (action == QLatin1String("!")) {
        if (onSelected)
            onSelected(index);
    } else if (action == ResultMarks::action()) {
        // Marks are kept by hit index, so they follow the hit when the order changes.
        const bool marked = m_marks.toggle(index);
        if (onMarked)
            onMarked(index, marked);
    }
}
