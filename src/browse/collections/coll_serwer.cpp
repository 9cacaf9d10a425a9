/*
 * Presents the local collection as a browsable source: keys are record numbers in decimal, walked
 * through the store's first, next, previous and last. Each entry's display lines are fetched from
 * the server's index for that record. keyOf turns the store's 0 into std::nullopt, so an empty
 * collection or the end of a walk shows as no key. Actions report the count ("?"), take the record
 * out ("*"), or go to the IndexActionHost as parsed index actions.
 */
#include "browse/collections/coll_serwer.h"
#include "session/messages/PolishPlural.h"

#include "browse/DisplayMarkup.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

namespace {

// 0 is the store's "none", so it becomes no key.
std::optional<QString> keyOf(std::uint32_t number)
{
    if (number == 0)
        return std::nullopt;
    return QString::number(number);
}

// The index that finds a record by its key, and the one that finds it by its number.
constexpr int kRecordIndex = 21;
constexpr int kNumberIndex = 1;
constexpr int kDisplayLine = 7;

} // namespace

coll_serwer::coll_serwer(vesk_files &catalogue, LMcollection &store, IndexActionHost *host)
    : m_catalogue(catalogue), m_store(store), m_host(host)
{
}

// Surrounding spaces are ignored. A key that does not parse or is above UINT32_MAX gives 0, which
// every caller takes as no entry.
std::uint32_t coll_serwer::numberOfKey(const QString &key)
{
    bool ok = false;
    const qulonglong number = key.trimmed().toULongLong(&ok);
    return ok && number <= UINT32_MAX ? std::uint32_t(number) : 0;
}

std::optional<QString> coll_serwer::first()
{
    return keyOf(m_store.first());
}

std::optional<QString> coll_serwer::last()
{
    return keyOf(m_store.last());
}

std::optional<QString> coll_serwer::next(const QString &key)
{
    const std::uint32_t number = numberOfKey(key);
    return number ? keyOf(m_store.next(number)) : std::nullopt;
}

std::optional<QString> coll_serwer::previous(const QString &key)
{
    const std::uint32_t number = numberOfKey(key);
    return number ? keyOf(m_store.previous(number)) : std::nullopt;
}

std::optional<QStringList> coll_serwer::lines(const QString &key)
{
    const std::uint32_t number = numberOfKey(key);
    TVeskClient *client = m_catalogue.client();
    if (!number || !client)
        return std::nullopt;
    // The record's entry in the index that finds it: by number on first-generation servers, by
    // key on the others.
    const bool byNumber = m_catalogue.databaseType() == DatabaseType::Vesk1;
    // For example, number 42 becomes eight spaces followed by "42", a 10-character restriction.
    const QString restriction = byNumber ? QString::number(number).rightJustified(10, u' ')
                                         : m_catalogue.numbers().numberToKey(number);
    const std::unique_ptr<TVeskRecord> entry = client->GetFirstEntry(byNumber ? kNumberIndex : kRecordIndex,
                                                                     m_catalogue.selector(), 1, restriction);
    QStringList lines;
    // Only an entry with at least kDisplayLine lines gives display lines. Any other entry shows
    // just the picture line.
    if (entry && entry->count >= kDisplayLine)
        lines = entry->line(kDisplayLine).split(u'\r');
    // The picture line is always appended, so an entry shows something even when the server
    // returned nothing.
    lines << QChar(0x1B) + QStringLiteral("B?||kolekcja.bmp");
    return lines;
}

void coll_serwer::action(const QString &key, const QString &action)
{
    const std::uint32_t number = numberOfKey(key);
    if (!number)
        return;
    if (action == QLatin1String("?")) {
        if (onMessage)
            onMessage(QStringLiteral("Kolekcja zawiera ") + PolishPlural::records(m_store.count()));
        return;
    }
    if (action == QLatin1String("*")) {
        // The neighbour is chosen before the removal: the next record, or the previous one when
        // this was the last, or none when it was the only record.
        std::uint32_t neighbour = m_store.next(number);
        if (!neighbour)
            neighbour = m_store.previous(number);
        m_store.remove(number);
        if (onRemoved)
            onRemoved(keyOf(neighbour));
        return;
    }
    if (!m_host)
        return;
    // "kolekcja" and "zapytanie" belong to the index tabs; here they fall to the later rules.
    const IndexAction parsed = IndexAction::parseInCollection(action);
    const QString shown = displayNumber(number);
    m_host->perform(parsed, EntryRecord{key, qint64(number), shown});
}

// Reports true for every key and action.
bool coll_serwer::is_checked(const QString &, const QString &)
{
    return true;
}

bool coll_serwer::contains(qint64 number) const
{
    // The bounds are checked before the narrowing to 32 bits, so large or negative numbers give
    // false.
    return number > 0 && number <= UINT32_MAX && m_store.contains(std::uint32_t(number));
}

QString coll_serwer::displayNumber(std::uint32_t number) const
{
    return m_catalogue.numbers().displayForm(m_catalogue.numbers().numberToKey(number)).trimmed();
}

std::uint32_t coll_serwer::numberOf(const QString &typed) const
{
    // A typed number goes through index form to a key, then to a number. Anything outside
    // 1..UINT32_MAX gives 0.
    const qint64 number = m_catalogue.numbers().keyToNumber(m_catalogue.numbers().indexForm(typed.trimmed()));
    return number > 0 && number <= UINT32_MAX ? std::uint32_t(number) : 0;
}

std::optional<QString> coll_serwer::searchRecord(const QString &typed) const
{
    const std::uint32_t number = numberOf(typed);
    // Only numbers the collection holds are found.
    if (!number || !m_store.contains(number))
        return std::nullopt;
    return QString::number(number);
}
