/*
 * Adapts an open catalogue's connection and its record-number forms to the ActCatalogue interface
 * that ACT's server built-ins query. Entry lookups forward to the client and turn its record
 * answer into a list of lines with linesOf. Parameters also come from the client, while number
 * conversions are delegated to the stored RecordNumbers. Every connection call gives an empty
 * result when no client was given.
 */
#include "act/client/ClientActCatalogue.h"

#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

namespace {

// A record answer's lines, line 1 first; no record gives none.
QStringList linesOf(const std::unique_ptr<TVeskRecord> &record)
{
    QStringList lines;
    if (!record)
        return lines;
    // The count the answer claims is clamped to the lines it actually holds: a count of 5 with 3
    // lines gives 3, and a negative count gives none. line() counts from 1, hence the loop from 1
    // to count.
    const int count = qBound(0, record->count, int(record->lines.size()));
    lines.reserve(count);
    for (int i = 1; i <= count; ++i)
        lines << record->line(i);
    return lines;
}

} // namespace

ClientActCatalogue::ClientActCatalogue(vesk_files &catalogue)
    : m_client(catalogue.client()), m_numbers(catalogue.numbers())
{
}

ClientActCatalogue::ClientActCatalogue(TVeskClient *client, RecordNumbers numbers)
    : m_client(client), m_numbers(std::move(numbers))
{
}

int ClientActCatalogue::numberingMode() const
{
    // Passes the numbering type's enum value through unchanged, so the 0, 1, 2 mapping rests on
    // the enum's underlying values.
    return static_cast<int>(m_numbers.type());
}

QStringList ClientActCatalogue::firstEntry(int index, int selector, int mode, const QString &restriction)
{
    if (!m_client)
        return {};
    return linesOf(m_client->GetFirstEntry(index, selector, mode, restriction));
}

QStringList ClientActCatalogue::nextEntry(int index, int selector, int mode, const QString &currentKey,
                                          const QString &restriction)
{
    if (!m_client)
        return {};
    return linesOf(m_client->GetNextEntry(index, selector, mode, currentKey, restriction));
}

QStringList ClientActCatalogue::lastEntry(int index, int selector, int mode, const QString &restriction)
{
    if (!m_client)
        return {};
    return linesOf(m_client->GetLastEntry(index, selector, mode, restriction));
}

QString ClientActCatalogue::parameter(const QString &name)
{
    // An empty name is answered with an empty text without asking the client.
    if (!m_client || name.isEmpty())
        return {};
    return m_client->serverParameter(name);
}

QString ClientActCatalogue::displayNumber(const QString &key) const
{
    return m_numbers.displayForm(key);
}

QString ClientActCatalogue::indexKey(const QString &number) const
{
    // Only the number is trimmed; the display form is handed on unchanged.
    return m_numbers.indexForm(number.trimmed());
}
