#pragma once

#include "browse/LMserwer.h"
#include "import/targets/ParallelSearch.h"

#include <functional>
#include <memory>
#include <vector>

class converter;

// What the result browser of the Z39.50 window pages through when several servers are searched
// at once (ParallelSearch): one entry per hit, whichever server sent it, each naming its source
// before the record's lines, as Z3950ResultSource shows a record. The hits come in as the servers
// answer; refresh() (on the window's thread, after ParallelSearch::onChanged) takes those that
// came since and puts them after the others. sortBy() orders the entries by a column.
//
// Keys are the entries' places in the list, "1" … count(); hitOf() gives the hit behind one.
class ParallelResultSource : public LMserwer
{
public:
    enum class Column { Source, Title, Author, Year };

    explicit ParallelResultSource(const ParallelSearch &search) : m_search(search) {}

    // "Źródło", "Tytuł", "Autor", "Rok".
    static QString columnLabel(Column column);

    void refresh();
    void sortBy(Column column, bool ascending = true);
    int count() const { return int(m_order.size()); }
    // The hit of an entry's key (an index into ParallelSearch::hits()), or -1.
    int hitOf(const QString &key) const;
    const ParallelSearch::Hit &hit(int index) const { return m_hits.at(std::size_t(index)); }

    // The text of an entry in a column: the source's name, the title (245 $a $b), the author
    // (100, 110 or 111 $a), the year of publication (the first four digits of 260 or 264 $c, else
    // 008/07-10); empty when the hit has no record.
    QString columnText(int index, Column column) const;

    // As Z3950ResultSource::setConverter: how ISO 2709 records are read for display. MARC XML is
    // always read as the UTF-8 it is.
    void setConverter(std::shared_ptr<const converter> source, bool unicodeByLeader = false)
    {
        m_converter = std::move(source);
        m_unicodeByLeader = unicodeByLeader;
    }

    std::function<void(int hit)> onChosen;
    std::function<void(int hit)> onSelected;

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    int placeOf(const QString &key) const;

    const ParallelSearch &m_search;
    std::vector<ParallelSearch::Hit> m_hits; // as taken by refresh()
    std::vector<int> m_order;                // indexes into m_hits, in the order shown
    std::shared_ptr<const converter> m_converter;
    bool m_unicodeByLeader = false;
};
