/*
 * Serves one index of the catalogue through its own cursor: each step first moves the cursor to
 * the given key, then reports the key it lands on, or none. recordOf leaves the cursor on the
 * entry, which lines relies on. Actions go to the host parsed with IndexAction::parse, and check
 * marks are answered from the local collection.
 */
#include "browse/IndexSource.h"

#include "browse/DisplayMarkup.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"

vesk_serwer::vesk_serwer(vesk_files &catalogue, vesk_order cursor, IndexActionHost *host, const RecordSet *localCollection)
    : m_catalogue(catalogue), m_cursor(std::move(cursor)), m_host(host), m_localCollection(localCollection)
{
}

std::optional<QString> vesk_serwer::currentKey() const
{
    // No current entry, past either end or in an empty index, ends the walk with none.
    if (!m_cursor.hasCurrent())
        return std::nullopt;
    return m_cursor.currentKey();
}

std::optional<QString> vesk_serwer::first()
{
    m_cursor.go_first();
    return currentKey();
}

std::optional<QString> vesk_serwer::last()
{
    m_cursor.go_last();
    return currentKey();
}

std::optional<QString> vesk_serwer::next(const QString &key)
{
    // An unknown key gives none rather than a step from wherever the cursor last stood.
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    m_cursor.go_next();
    return currentKey();
}

std::optional<QString> vesk_serwer::previous(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    m_cursor.go_previous();
    return currentKey();
}

std::optional<QString> vesk_serwer::nearest(const QString &key)
{
    if (!m_cursor.go_near(key))
        return std::nullopt;
    return currentKey();
}

std::optional<EntryRecord> vesk_serwer::recordOf(const QString &key)
{
    if (!m_cursor.go_to_key(key))
        return std::nullopt;
    // The number comes from the entry's key field, read in index form by database type, not from
    // the key passed in.
    const QString indexForm = KeyFieldOfEntry(*m_cursor.currentEntry, m_catalogue.databaseType());
    EntryRecord record;
    record.key = key;
    record.number = m_catalogue.numbers().keyToNumber(indexForm);
    record.displayNumber = m_catalogue.numbers().displayForm(indexForm);
    return record;
}

std::optional<QStringList> vesk_serwer::lines(const QString &key)
{
    const std::optional<EntryRecord> record = recordOf(key);
    if (!record)
        return std::nullopt;
    // recordOf has just positioned the cursor on this key, so currentEntry is this entry.
    const TVeskRecord &entry = *m_cursor.currentEntry;
    const int displayLine = DisplayMarkup::displayLineOf(entry.number);
    QStringList lines;
    // Display lines count from 1; a zero or a line past entry.count leaves only the check mark.
    if (displayLine > 0 && displayLine <= entry.count)
        lines = entry.line(displayLine).split(u'\r');
    // A check mark that shows whether the record is in the local collection.
    lines << QChar(0x1B) + QStringLiteral("?kolekcja|") + QString::number(record->number) + QStringLiteral("||kolekcja.bmp");
    return lines;
}

bool vesk_serwer::is_checked(const QString &, const QString &action)
{
    if (!m_localCollection || !action.startsWith(QStringLiteral("kolekcja")))
        return false;
    const qsizetype bar = action.indexOf(u'|');
    if (bar < 0)
        return false;
    // Our own check marks carry the record's number; the server's may carry its key as users
    // write it.
    const QString text = action.mid(bar + 1).trimmed();
    bool plain = false;
    qint64 number = text.toLongLong(&plain);
    // Not a plain number: the text is taken as a key written by users, turned to index form, then
    // to a number; zero never counts as collected.
    if (!plain)
        number = m_catalogue.numbers().keyToNumber(m_catalogue.numbers().indexForm(text));
    return number > 0 && m_localCollection->contains(number);
}

void vesk_serwer::action(const QString &key, const QString &action)
{
    if (!m_host)
        return;
    // An unknown key still reaches the host, with number 0 and no display number.
    m_host->perform(IndexAction::parse(action), recordOf(key).value_or(EntryRecord{key, 0, QString()}));
}

std::optional<QString> vesk_serwer::searchText(const QString &text)
{
    m_cursor.go_from(text);
    return currentKey();
}

std::optional<QString> vesk_serwer::searchRecord(const QString &typed)
{
    // The index form is what index entries carry, whatever the database type writes.
    if (typed.trimmed().isEmpty() || !m_cursor.go_to_record(m_catalogue.numbers().indexForm(typed.trimmed())))
        return std::nullopt;
    return currentKey();
}
