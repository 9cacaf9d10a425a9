// Feeds arbitrary bytes to the reader of SRU searchRetrieve answers, and every record it finds to
// what the window and the tool do with one: read as MARC fields, written as ISO 2709 in both sets
// and as MARC XML, and read by the import's MARC XML reader as the catalogue takes it over.
#include "import/charset/SharedConverters.h"
#include "import/marcrecord/MarcWriter.h"
#include "import/targets/SruQuery.h"
#include "import/targets/TargetRecords.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SruQuery::Answer answer = SruQuery::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 1);
    for (const SruQuery::Record &found : answer.records) {
        TargetRecord record;
        record.form = found.xml.isEmpty() ? TargetRecord::Form::Missing : TargetRecord::Form::MarcXml;
        record.bytes = found.xml;
        record.isUnimarc();
        if (const std::optional<MarcRecord> marc = TargetRecords::marcRecord(record)) {
            MarcWriter::iso2709(*marc, MarcEncoding::Utf8);
            MarcWriter::iso2709(*marc, MarcEncoding::Marc8);
            MarcWriter::marcXmlRecord(*marc);
        }
        TargetRecords::catalogueRecord(record, *SharedConverters::record_source(), false, ReaderMessages{});
    }
    return 0;
}
