#pragma once

#include "browse/LMserwer.h"
#include "import/targets/ParallelSearch.h"
#include "import/z3950view/ResultColumns.h"
#include "import/z3950view/ResultMarks.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class converter;

// What the result browser of the Z39.50 window pages through when several servers are searched
// at once (ParallelSearch): one entry per hit, whichever server sent it, each naming its source
// before the record's lines, as Z3950ResultSource shows a record. The hits come in as the servers
// answer; refresh() (on the window's thread, after ParallelSearch::onChanged) takes those that
// came since and puts them after the others, or where the order of sortBy() puts them.
//
// Keys are the entries' places in the list, "1" … count(); hitOf() gives the hit behind one. After
// the entries, each server that found more than it sent has an entry of its own, key "+" and the
// server's number, that fetches its next records (onMoreWanted).
class ParallelResultSource : public LMserwer
{
public:
    using Column = ResultColumn;

    explicit ParallelResultSource(const ParallelSearch &search) : m_search(search) {}

    // "Źródło", "Tytuł", "Autor", "Rok".
    static QString columnLabel(Column column) { return ResultColumns::label(column); }
    // "Pobierz następne rekordy z „Zebra” (20 z 45)".
    static QString moreText(const QString &source, int fetched, int hits);
    // The key of a server's "more" entry ("+0", "+1", …), and the server of one (none for others).
    static QString moreKey(int target) { return u'+' + QString::number(target); }
    static std::optional<int> moreTarget(const QString &key);
    // The status line of a search: "Znaleziono: 52, pobrano: 25; gotowe: 2 z 3", with "szukanie
    // trwa" while a server works.
    static QString summary(const std::vector<ParallelSearch::TargetStatus> &statuses);

    // Takes the hits and the servers' states as they are now. True when the entries changed.
    bool refresh();
    // Orders the entries by a column (none: as they came); the order holds for hits that come
    // later too.
    void sortBy(std::optional<Column> column, bool ascending = true);
    std::optional<Column> sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }

    int count() const { return int(m_order.size()); }
    int hitCount() const { return int(m_hits.size()); }
    // The hit of an entry's key (an index into ParallelSearch::hits()), or -1.
    int hitOf(const QString &key) const;
    // The key of the entry that shows a hit, or none.
    std::optional<QString> keyOf(int hit) const;
    const ParallelSearch::Hit &hit(int index) const { return m_hits.at(std::size_t(index)); }
    // The hits in the order shown.
    std::vector<int> hitsInOrder() const;
    // The name of the server a hit came from.
    QString sourceName(int hit) const;
    // The servers' states as refresh() took them.
    const std::vector<ParallelSearch::TargetStatus> &statuses() const { return m_statuses; }

    // The text of an entry in a column: the source's name, the title (245 $a $b), the author
    // (100, 110 or 111 $a), the year of publication (the first four digits of 260 or 264 $c, else
    // 008/07-10); empty when the hit has no record.
    QString columnText(int index, Column column) const;

    // The hits marked in the cells (by index), to take or save several at once.
    ResultMarks &marks() { return m_marks; }
    const ResultMarks &marks() const { return m_marks; }
    // The marked hits in the order shown.
    std::vector<int> markedInOrder() const;

    // As Z3950ResultSource::setConverter: how ISO 2709 records are read for display. MARC XML is
    // always read as the UTF-8 it is.
    void setConverter(std::shared_ptr<const converter> source, bool unicodeByLeader = false)
    {
        m_converter = std::move(source);
        m_unicodeByLeader = unicodeByLeader;
    }

    std::function<void(int hit)> onChosen;
    std::function<void(int hit)> onSelected;
    // A cell's mark was given or taken away.
    std::function<void(int hit, bool marked)> onMarked;
    // A server's "more" entry was chosen.
    std::function<void(int target)> onMoreWanted;

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    int placeOf(const QString &key) const;
    // The servers with a "more" entry, in their order.
    std::vector<int> moreTargets() const;
    std::optional<QString> firstMore() const;
    std::optional<QString> moreAfter(int target) const;
    std::optional<QString> moreBefore(int target) const;
    void applyOrder();

    const ParallelSearch &m_search;
    std::vector<ParallelSearch::Hit> m_hits; // as taken by refresh()
    std::vector<ParallelSearch::TargetStatus> m_statuses;
    std::vector<int> m_order;                // indexes into m_hits, in the order shown
    std::optional<Column> m_sortColumn;
    bool m_ascending = true;
    ResultMarks m_marks;
    std::shared_ptr<const converter> m_converter;
    bool m_unicodeByLeader = false;
};
