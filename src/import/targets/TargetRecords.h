#pragma once

#include "import/marc/FieldStore.h"
#include "import/marcrecord/MarcWriter.h"
#include "import/targets/ParallelSearch.h"
#include "records/model/my_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class converter;
class PieceDecoder;

// What becomes of a record found on a copy-cataloguing server.
namespace TargetRecords {

// Field by field: ISO 2709 read with the decoder (none: the set its leader declares), MARC XML
// as it stands. None for a position without a record.
std::optional<MarcRecord> marcRecord(const TargetRecord &record, const PieceDecoder *decoder = nullptr);

// The ISO 2709 record the hit stands for: as received, or, for MARC XML, written in UTF-8. Empty
// for a position without a record.
QByteArray iso2709(const TargetRecord &record);

// The record as the catalogue takes it over ("Pobierz"): ISO 2709 through parse_iso2709_string
// with the record-source converter, MARC XML through the import's MARC XML reader. Its identifier
// is its kind.
my_record catalogueRecord(const TargetRecord &record, const converter &source, bool catalogueHasFormat, const ReaderMessages &messages);

// Chosen hits written to a file (the window's "save selected", katalog-tool z3950 search
// --output): ISO 2709 or MARC XML. With an encoding, every record is written in it; without one
// (ISO 2709 only), a record received as ISO 2709 goes as it came, byte for byte, and MARC XML in
// UTF-8. A position without a record, and a UNIMARC record, are not written and are told:
// "Rekord 3 (Zebra): …".
struct Saved {
    int written = 0;
    QStringList messages;
    QString error; // the file could not be written (then it is left as it was)
};
Saved save(const std::vector<ParallelSearch::Hit> &hits, const std::function<QString(int target)> &sourceName, const QString &path,
           MarcFileWriter::Layout layout, std::optional<MarcEncoding> encoding, const PieceDecoder *decoder = nullptr);

} // namespace TargetRecords
