// Feeds arbitrary bytes to the Z39.50 decoder as a stream of answers, and every answer it reads to
// each of the client's answer readers; the whole records of a present are read as the result list
// shows them, and MARC XML records as the client keeps them.
#include "import/charset/SharedConverters.h"
#include "import/marc/Iso2709Record.h"
#include "import/marcrecord/MarcWriter.h"
#include "import/z3950/Ber.h"
#include "import/z3950/Z3950Answers.h"
#include "import/z3950/Z3950Client.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    Decodec decoder(source, 1 << 20);
    for (int message = 0; message < 16; ++message) {
        const std::optional<BerElement> pdu = decoder.read();
        if (!pdu)
            break;
        Z3950Answers::closeText(*pdu);
        Z3950Answers::readInit(*pdu);
        Z3950Answers::readSearch(*pdu);
        Z3950Answers::readScan(*pdu);
        const Z3950Answers::PresentResult present = Z3950Answers::readPresent(*pdu);
        for (const QByteArray &record : present.records) {
            if (Z3950Answers::isWholeRecord(record)) {
                parse_iso2709_string(record, SharedConverters::ala_to_windows(), false, ReaderMessages{});
                MarcRecords::formatOf(record);
            } else if (Z3950Answers::isXmlRecord(record)) {
                // What the client keeps of a MARC XML record: the ISO 2709 record it stands for.
                if (const auto read = MarcRecords::fromMarcXml(record); read && !read->empty())
                    MarcWriter::iso2709(read->front(), MarcEncoding::Utf8);
            }
        }
        for (const BerElement &child : pdu->children) {
            child.integer();
            child.oid();
        }
    }
    return 0;
}
