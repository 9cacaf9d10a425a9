#pragma once

#include "browse/LMserwer.h"

#include <functional>
#include <memory>

class Z3950Client;
class converter;

// What the result browser of the Z39.50 window pages through: the records the client has already
// fetched, never more, so that scrolling never waits for an outside server. While the server has
// more hits than were fetched, one last entry offers to fetch the next ones; its action goes to
// `onMoreWanted`, which fetches them as a job the cataloguer can stop.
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

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    bool hasMore() const;

    Z3950Client &m_client;
    std::shared_ptr<const converter> m_converter;
    bool m_unicodeByLeader = false;
};
