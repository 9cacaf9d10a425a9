// The export's and the saving's outside input: a record's transfer text as the server sends it,
// turned back into MARC fields and written in every form; and bytes read as one ISO 2709 record
// received whole, written again. The first byte chooses which.
#include "import/marcrecord/CatalogueMarc.h"
#include "import/marcrecord/MarcWriter.h"
#include "records/model/my_record.h"

#include <cstdint>

namespace {

void writeEveryWay(const MarcRecord &record)
{
    MarcWriter::iso2709(record, MarcEncoding::Utf8);
    MarcWriter::iso2709(record, MarcEncoding::Marc8);
    MarcWriter::marcXmlRecord(record);
    MarcRecords::formatOf(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        const my_record record = my_record::parse_transfer_text(QString::fromUtf8(bytes));
        QStringList notes;
        writeEveryWay(CatalogueMarc::fromCatalogueRecord(record, &notes));
    } else if (const std::optional<MarcRecord> record = MarcRecords::fromIso2709(bytes)) {
        writeEveryWay(*record);
        if (const auto back = MarcRecords::fromMarcXml(MarcWriter::marcXmlHead() + MarcWriter::marcXmlRecord(*record).bytes + MarcWriter::marcXmlTail()))
            for (const MarcRecord &again : *back)
                writeEveryWay(again);
    }
    return 0;
}
