/*
 * Implements CatalogueLookup over a TVeskClient. The catalogue description is loaded by
 * described() on first need and kept for the object's life; it supplies the criteria and whether
 * sort orders exist. find builds a remote collection from a query, walks its entries into record
 * keys and removes it. read and replace open a record through TEdycja, and every path that opened
 * one releases it before returning.
 */
#include "import/duplicates/ServerCatalogueLookup.h"

#include "browse/query/QueryTexts.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/RecordReplacement.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "session/catalogue/CatalogueDescription.h"
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/RecordNumbers.h"
#include "session/catalogue/vesk_files.h"

ServerCatalogueLookup::ServerCatalogueLookup(TVeskClient &client, QString workingFolder)
    : m_client(client), m_editing(std::make_unique<TEdycja>(client, std::move(workingFolder)))
{
}

ServerCatalogueLookup::~ServerCatalogueLookup() = default;

bool ServerCatalogueLookup::described(QString *error)
{
    // A failed load leaves m_description null, so the next call tries again.
    if (m_description)
        return true;
    const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(m_client);
    if (!numbers) {
        *error = QStringLiteral("Nieznany typ katalogu: ") + m_client.databaseType();
        return false;
    }
    auto description = std::make_unique<CatalogueDescription>();
    DescriptionLoader loader(m_client, numbers->type());
    if (!loader.load(*description)) {
        *error = m_client.IsBroken() ? m_client.GetErrorText() : loader.errorString();
        return false;
    }
    m_description = std::move(description);
    return true;
}

QStringList ServerCatalogueLookup::criteria()
{
    // criteria has no error channel: a description that cannot be loaded yields an empty list,
    // which DuplicateFinder reports as a catalogue without number criteria.
    QString ignored;
    QStringList names;
    if (described(&ignored))
        for (const vesk_criterium &criterion : m_description->criteria)
            names << criterion.name;
    return names;
}

std::optional<QStringList> ServerCatalogueLookup::find(const QString &query, int most, QString *error)
{
    if (!described(error))
        return std::nullopt;
    // Whether QueryTexts puts a sort prefix before the query depends on the description declaring
    // sort orders.
    const QString text = QueryTexts::sortPrefix(!m_description->sortOrders.isEmpty(), QString()) + query;
    const std::unique_ptr<TVeskRecord> row = m_client.GetCollection(text);
    if (m_client.IsBroken()) {
        *error = m_client.GetErrorText();
        return std::nullopt;
    }
    QStringList strings;
    // Answer lines are numbered from 1; a null answer gives an empty list.
    for (int i = 1; row && i <= row->count; ++i)
        strings << row->line(i);
    const QueryTexts::QueryAnswer answer = QueryTexts::classifyAnswer(row ? row->count : 0, strings);
    // An Error answer counts as nothing found, not as a failure, so the caller goes on with its
    // other queries.
    if (answer.kind == QueryTexts::QueryAnswer::Kind::Error) {
        // A query that finds nothing is refused by some servers: nothing found.
        return QStringList();
    }
    // No answer at all is a failure.
    if (answer.kind == QueryTexts::QueryAnswer::Kind::Nothing) {
        *error = QStringLiteral("Brak odpowiedzi serwera");
        return std::nullopt;
    }
    QStringList numbers;
    const RecordNumbers forms = *RecordNumbers::ofServer(m_client);
    const int index = DescriptionLoader::kRemoteCollectionIndex;
    std::unique_ptr<TVeskRecord> entry = m_client.GetFirstEntry(index, 0, answer.collection, QString());
    while (entry && entry->count > 0 && numbers.size() < most) {
        // The entry's key field is turned into a number and back into a key, the form read() and
        // replace() take. An empty result is skipped.
        const QString key = forms.numberToKey(forms.keyToNumber(KeyFieldOfEntry(*entry, forms.type())));
        if (!key.isEmpty() && !numbers.contains(key))
            numbers << key;
        else if (numbers.contains(key))
            break; // the server gives the last entry again at the end
        // Each step asks for the entry after the current one's first line; the walk stops at
        // `most` numbers or at the first key seen again.
        entry = m_client.GetNextEntry(index, 0, answer.collection, entry->line(1), QString());
    }
    // The collection is removed even when the walk stopped early. A broken connection at this
    // point fails the whole find, discarding the numbers gathered.
    m_client.RemoveCollection(answer.collection);
    if (m_client.IsBroken()) {
        *error = m_client.GetErrorText();
        return std::nullopt;
    }
    return numbers;
}

std::optional<my_record> ServerCatalogueLookup::read(const QString &number, QString *error)
{
    TEdycja::Opened opened = m_editing->openRecord(number);
    if (!opened.record) {
        *error = opened.message;
        return std::nullopt;
    }
    // The record is released straight after opening and only the copy is returned, so the lock
    // lasts just for the read.
    m_editing->releaseRecord(number);
    return std::move(*opened.record);
}

CatalogueLookup::Stored ServerCatalogueLookup::replace(const QString &number, const my_record &incoming, bool onlyHoldings)
{
    Stored stored;
    TEdycja::Opened opened = m_editing->openRecord(number);
    if (!opened.record) {
        stored.message = opened.message;
        return stored;
    }
    my_record &existing = *opened.record;
    // With onlyHoldings the existing record gains the incoming holdings; otherwise it becomes the
    // incoming record.
    if (onlyHoldings)
        Holdings::merge_holdings(existing, incoming, Holdings::Mode::Add);
    else
        RecordReplacement::replace(existing, incoming);
    // When nothing changed, nothing is saved; the result is ok with unchanged set.
    if (!existing.is_modified()) {
        m_editing->releaseRecord(number);
        stored.ok = true;
        stored.unchanged = true;
        return stored;
    }
    const TEdycja::Saved saved = m_editing->save(number, existing);
    if (!saved.ok) {
        m_editing->releaseRecord(number);
        stored.message = saved.message;
        // The record's own errors follow the save message, on a new line when there is a message.
        if (!existing.errors().empty())
            stored.message += (stored.message.isEmpty() ? QString() : QStringLiteral("\n")) + existing.error_text();
        return stored;
    }
    // Saved, the record is let go, so that others may edit it.
    m_editing->releaseRecord(number);
    stored.ok = true;
    return stored;
}
