/*
 * Turns a record received from a search target into the forms the rest of the import needs: a
 * field-by-field MarcRecord, raw ISO 2709 bytes, the catalogue's my_record, or records in a file.
 * In each function the record's form (missing, ISO 2709 or MARC XML) picks the path. marcRecord is
 * the common decoder; iso2709 and save fall back on it whenever bytes cannot go out as received.
 * save drives one MarcFileWriter hit by hit, gathers a prefixed message for each skipped or
 * adjusted record, and commits only at the end.
 */
#include "import/targets/TargetRecords.h"

#include "import/marc/Iso2709Record.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"

namespace TargetRecords {

std::optional<MarcRecord> marcRecord(const TargetRecord &record, const PieceDecoder *decoder)
{
    switch (record.form) {
    case TargetRecord::Form::Missing:
        return std::nullopt;
    case TargetRecord::Form::Iso2709:
        return MarcRecords::fromIso2709(record.bytes, decoder);
    case TargetRecord::Form::MarcXml: {
        // A MARC XML document may hold several records; only the first stands for the hit, and a
        // document that fails to parse or holds none counts as no record.
        const auto records = MarcRecords::fromMarcXml(record.bytes);
        if (!records || records->empty())
            return std::nullopt;
        return records->front();
    }
    }
    // Reached only with a form value that none of the three cases names; it is treated as no
    // record.
    return std::nullopt;
}

QByteArray iso2709(const TargetRecord &record)
{
    // ISO 2709 goes back untouched and no decoder is involved, so the bytes keep whatever
    // character set the server used.
    if (record.form == TargetRecord::Form::Iso2709)
        return record.bytes;
    const std::optional<MarcRecord> marc = marcRecord(record);
    // Any other form is rebuilt through marcRecord, and only the written bytes are kept; the
    // writer's adjustments are dropped here. An unreadable record gives the same empty array as a
    // position without a record.
    return marc ? MarcWriter::iso2709(*marc, MarcEncoding::Utf8).bytes : QByteArray();
}

my_record catalogueRecord(const TargetRecord &record, const converter &source, bool catalogueHasFormat, const ReaderMessages &messages)
{
    // ISO 2709 goes through the catalogue's own parser with the record-source converter; the MARC
    // XML path does not use the converter.
    if (record.form == TargetRecord::Form::Iso2709)
        return parse_iso2709_string(record.bytes, source, catalogueHasFormat, messages);
    my_record read;
    if (record.form == TargetRecord::Form::MarcXml) {
        QString error;
        // The reader gets default options and no decoder; if it cannot be made, its error goes to
        // messages and read stays empty.
        std::unique_ptr<MarcReader> reader = MarcReader::create(MarcReader::Layout::MarcXml, record.bytes, ReaderOptions{}, nullptr, messages, &error);
        if (!reader)
            messages.reportError(error);
        else if (std::optional<my_record> first = reader->next())
            read = std::move(*first);
    }
    // The MARC XML path and the empty fallback (a missing record, a reader that failed or gave
    // nothing) take their identifier from record_kind_of; the ISO 2709 path returned earlier
    // without this step.
    read.set_identifier(record_kind_of(read));
    return read;
}

Saved save(const std::vector<ParallelSearch::Hit> &hits, const std::function<QString(int target)> &sourceName, const QString &path,
           MarcFileWriter::Layout layout, std::optional<MarcEncoding> encoding, const PieceDecoder *decoder)
{
    Saved saved;
    // With no encoding chosen, the writer works in UTF-8, the encoding that rebuilt records are
    // written in.
    MarcFileWriter writer(layout, encoding.value_or(MarcEncoding::Utf8));
    if (!writer.open(path)) {
        saved.error = writer.errorString();
        return saved;
    }
    for (const ParallelSearch::Hit &hit : hits) {
        // sourceName may be empty; then the brackets stay empty, e.g. "Rekord 3 (): ".
        const QString prefix = QStringLiteral("Rekord %1 (%2): ").arg(hit.position).arg(sourceName ? sourceName(hit.target) : QString());
        if (hit.record.form == TargetRecord::Form::Missing) {
            saved.messages << prefix + QStringLiteral("serwer nie przysłał rekordu");
            continue;
        }
        if (hit.record.isUnimarc()) {
            saved.messages << prefix + MarcRecords::unimarcNotice() + QStringLiteral(", nie zapisano go");
            continue;
        }
        // Pass-through happens only when writing ISO 2709 with no encoding asked for and the hit
        // came as ISO 2709. addRaw copies the bytes unchanged, and its failure is a file error
        // that ends the whole save.
        if (layout == MarcFileWriter::Layout::Iso2709 && !encoding && hit.record.form == TargetRecord::Form::Iso2709) {
            if (!writer.addRaw(hit.record.bytes)) {
                saved.error = writer.errorString();
                return saved;
            }
            continue;
        }
        const std::optional<MarcRecord> marc = marcRecord(hit.record, decoder);
        if (!marc) {
            saved.messages << prefix + QStringLiteral("nie można odczytać rekordu");
            continue;
        }
        // add may change the record to fit the layout, reported as adjustments, or refuse it,
        // reported as refusal.
        const MarcWriter::Written written = writer.add(*marc);
        for (const QString &adjustment : written.adjustments)
            saved.messages << prefix + adjustment;
        // A refusal while the writer's error string is set means the file itself failed, so the
        // save stops; a refusal without it only skips this record with a message.
        if (!written.refusal.isEmpty()) {
            if (!writer.errorString().isEmpty()) {
                saved.error = writer.errorString();
                return saved;
            }
            saved.messages << prefix + written.refusal;
        }
    }
    // commit may append its own messages. written is filled in only after commit succeeds, so a
    // failed save reports 0.
    if (!writer.commit(&saved.messages)) {
        saved.error = writer.errorString();
        return saved;
    }
    saved.written = writer.written();
    return saved;
}

} // namespace TargetRecords
