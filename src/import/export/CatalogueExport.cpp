/*
 * Exports catalogue records to a MARC file through a MarcFileWriter opened on the target path. run
 * takes records in the given order. Each record is opened on the server by its shown name, parsed,
 * left again, converted by CatalogueMarc and added to the writer. commit is called only after the
 * last record. remoteCollection turns the entries of a server collection into the record numbers
 * run takes.
 */
#include "import/export/CatalogueExport.h"

#include "import/marcrecord/CatalogueMarc.h"
#include "net/TVeskClient.h"
#include "records/model/my_record.h"
#include "session/catalogue/CatalogueDescription.h"
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/vesk_files.h"

#include <QSet>

namespace {

const QString kCommunicationError = QStringLiteral("Błąd komunikacji");

} // namespace

CatalogueExport::CatalogueExport(TVeskClient &client, RecordNumbers numbers) : m_client(client), m_numbers(std::move(numbers)) {}

QString CatalogueExport::shown(qint64 number) const
{
    // The number becomes a key, then the user's form ("U12"); the same name is what OpenRecord is
    // given.
    return m_numbers.displayForm(m_numbers.numberToKey(number));
}

std::optional<QList<qint64>> CatalogueExport::remoteCollection(qint32 collection, QString *error)
{
    const int index = DescriptionLoader::kRemoteCollectionIndex;
    QList<qint64> records;
    QSet<QString> seen;
    auto entry = m_client.GetFirstEntry(index, 0, collection, QString());
    while (entry && entry->count > 0) {
        const QString key = entry->line(1);
        // A server that answers the same entry again would keep the walk going for ever.
        if (seen.contains(key))
            break;
        seen.insert(key);
        // An entry whose key yields no positive number is skipped without a message.
        if (const qint64 number = m_numbers.keyToNumber(KeyFieldOfEntry(*entry, m_numbers.type())); number > 0)
            records << number;
        entry = m_client.GetNextEntry(index, 0, collection, key, QString());
    }
    // Checked once, after the walk: a broken connection discards every number gathered.
    if (m_client.IsBroken()) {
        if (error)
            *error = m_client.GetErrorText().isEmpty() ? kCommunicationError : m_client.GetErrorText();
        return std::nullopt;
    }
    return records;
}

CatalogueExport::Outcome CatalogueExport::run(const QList<qint64> &records, const Target &target, const Progress &progress)
{
    Outcome outcome;
    MarcFileWriter writer(target.layout, target.encoding);
    if (!writer.open(target.path)) {
        outcome.error = writer.errorString();
        return outcome;
    }
    int done = 0;
    for (const qint64 number : records) {
        const QString name = shown(number);
        const QString prefix = QStringLiteral("Rekord %1: ").arg(name);
        TAnswer answer;
        // A broken connection ends the whole export. A problem with one record only counts that
        // record as failed.
        m_client.OpenRecord(name, answer);
        if (m_client.IsBroken()) {
            outcome.error = prefix + (m_client.GetErrorText().isEmpty() ? kCommunicationError : m_client.GetErrorText());
            return outcome;
        }
        // A non-empty first line is the server's refusal for this record; an empty answer is
        // reported as a communication error.
        if (answer.count == 0 || !answer.line(1).isEmpty()) {
            outcome.messages << prefix + (answer.count == 0 ? kCommunicationError : answer.line(1));
            ++outcome.failed;
        } else {
            // The record text is the answer's second line. The record is left as soon as it has
            // been parsed, before conversion.
            const my_record record = my_record::parse_transfer_text(answer.count >= 2 ? answer.line(2) : QString());
            TAnswer left;
            m_client.LeaveRecord(name, left);
            QStringList notes;
            const MarcRecord marc = CatalogueMarc::fromCatalogueRecord(record, &notes);
            const MarcWriter::Written written = writer.add(marc);
            // Conversion notes come before the writer's adjustments, each prefixed with the
            // record's name.
            for (const QString &note : notes + written.adjustments)
                outcome.messages << prefix + note;
            // A refused record counts as failed; the export ends only when the writer also reports
            // an error of its own.
            if (!written.refusal.isEmpty()) {
                outcome.messages << prefix + written.refusal;
                ++outcome.failed;
                if (!writer.errorString().isEmpty()) {
                    outcome.error = writer.errorString();
                    return outcome;
                }
            }
        }
        ++done;
        // done counts failed records too, so progress reaches the total even when some fail. A
        // false answer returns before commit.
        if (progress && !progress(done, int(records.size()))) {
            outcome.stopped = true;
            return outcome;
        }
    }
    // commit may add messages of its own; written is read only after commit succeeds.
    if (!writer.commit(&outcome.messages)) {
        outcome.error = writer.errorString();
        return outcome;
    }
    outcome.written = writer.written();
    return outcome;
}
