#pragma once

#include "browse/LMserwer.h"
#include "import/targets/SearchTarget.h"
#include "import/z3950view/ResultColumns.h"
#include "import/z3950view/ResultMarks.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Z3950Client;
class converter;

// What the result browser of the Z39.50 window pages through: the records the client has already
// fetched, never more, so that scrolling never waits for an outside server. While the server has
// more hits than were fetched, one last entry offers to fetch the next ones; its action goes to
// `onMoreWanted`, which fetches them as a job the cataloguer can stop.
//
// Keys are hit positions. The records stand in the order of the hits, or in that of a column
// (sortBy), records fetched later joining that order; the cells can be marked to take or save
// several records at once.
class Z3950ResultSource : public LMserwer
{
public:
    explicit Z3950ResultSource(Z3950Client &client) : m_client(client) {}

    // The key of the entry that fetches more.
    static QString moreKey() { return QStringLiteral("+"); }
    // "Pobierz następne rekordy (fetched z hits)".
    static QString moreText(int fetched, int hits);

    // The cell of one ISO 2709 record: the title (245 $a $b) and the author (100 $a) in bold,
    // then the leader and one line per field, "245 10 $aTitle $bSubtitle", each line ending in a
    // line break; the text read with the converter.
    static QStringList recordLines(const QByteArray &record, const converter &source);
    // Puts a cell's mark (ResultMarks::cellMarkup) at the end of the first of its lines.
    static void addMark(QStringList &lines, const QString &mark);

    // A new search: the order of the hits again (the column sorted by stays), no marks.
    void restart();
    // Orders the records by a column (none, or the source, which is one for all: the order of the
    // hits).
    void sortBy(std::optional<ResultColumn> column, bool ascending = true);
    std::optional<ResultColumn> sortColumn() const { return m_sortColumn; }
    // The fetched positions in the order shown.
    std::vector<int> positionsInOrder();
    // The record at a position as a target's record (a position without one: Missing).
    TargetRecord targetRecord(int position) const;

    ResultMarks &marks() { return m_marks; }
    const ResultMarks &marks() const { return m_marks; }
    // The marked positions in the order shown.
    std::vector<int> markedInOrder();

    // How many leading positions hold what the server sent (a record or "00000").
    int fetchedCount() const;
    // The position of a key, or 0 for the "more" entry and anything unknown.
    int positionOf(const QString &key) const;

    // The converter the records are read with (none: the shared record-source converter). With
    // `unicodeByLeader` (the "ALA" presentation) a record whose leader declares Unicode (position
    // 9 "a") is read as UTF-8 instead: MARC-8 records leave that position blank.
    void setConverter(std::shared_ptr<const converter> source, bool unicodeByLeader = false)
    {
        m_converter = std::move(source);
        m_unicodeByLeader = unicodeByLeader;
    }
    std::shared_ptr<const converter> converterFor(const QByteArray &record) const;

    std::function<void()> onMoreWanted;
    std::function<void(int position)> onChosen;
    std::function<void(int position)> onSelected;
    std::function<void(int position, bool marked)> onMarked;

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    bool hasMore() const;
    // Brings the order up to the records fetched.
    void follow();
    // The place of a position in the order, or -1.
    int placeOf(int position);

    Z3950Client &m_client;
    std::vector<int> m_order; // fetched positions in the order shown
    std::optional<ResultColumn> m_sortColumn;
    bool m_ascending = true;
    ResultMarks m_marks;
    std::shared_ptr<const converter> m_converter;
    bool m_unicodeByLeader = false;
};
