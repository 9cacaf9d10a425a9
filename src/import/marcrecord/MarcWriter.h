#pragma once

#include "import/marcrecord/MarcEncoding.h"
#include "import/marcrecord/MarcRecord.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// MARC records written out as ISO 2709 or MARC XML.
//
// ISO 2709: the leader (the record's own, with the record length in positions 0–4, the coding of
// the set in position 9, "22" in 10–11, the base address of the data in 12–16 and "4500" in
// 20–23), the directory (per field its tag, its length in four digits and its start in five, and
// the field terminator 0x1E), then the fields: a control field's data, or a data field's two
// indicators and its subfields, each 0x1F, its code and its data; every field ends in 0x1E and the
// record in 0x1D. A record longer than 99,999 bytes, or with a field longer than 9,999, has no ISO
// 2709 form and is refused.
//
// MARC XML: a "collection" of "record" elements in the namespace
// http://www.loc.gov/MARC21/slim, always in UTF-8; the leader says so (position 9 "a").
//
// Text that no MARC record may hold is left out and told: the three ISO 2709 separators, other
// control characters (the catalogue's line break ESC "/" becomes a blank), a tag that is not
// three ASCII characters, an indicator or subfield code outside ASCII.
namespace MarcWriter {

struct Written {
    QByteArray bytes;       // empty when refused
    QString refusal;        // why the record could not be written; empty when it was
    QStringList adjustments; // what was changed on the way, one line each
};

Written iso2709(const MarcRecord &record, MarcTextEncoder &encoder);
Written iso2709(const MarcRecord &record, MarcEncoding encoding);

// One "record" element of MARC XML, without the document around it, for tests and for the
// file writer.
Written marcXmlRecord(const MarcRecord &record);
QByteArray marcXmlHead();  // the XML declaration and the opening of the collection
QByteArray marcXmlTail();  // the closing of the collection

} // namespace MarcWriter

// A file of MARC records, written whole or not at all: records go to a temporary file beside it,
// which replaces the file only when commit() succeeds.
class MarcFileWriter
{
public:
    enum class Layout { Iso2709, MarcXml };

    MarcFileWriter(Layout layout, MarcEncoding encoding);
    ~MarcFileWriter();
    MarcFileWriter(const MarcFileWriter &) = delete;
    MarcFileWriter &operator=(const MarcFileWriter &) = delete;

    // "iso" or "xml"; "utf8" or "marc8".
    static std::optional<Layout> layoutNamed(const QString &name);
    static std::optional<MarcEncoding> encodingNamed(const QString &name);

    // False with errorString() when the file cannot be made.
    bool open(const QString &path);
    // Appends a record; refused (the reason in the result) when it has no form in the file's
    // layout or the file could not be written (errorString()).
    MarcWriter::Written add(const MarcRecord &record);
    // Adds bytes already in the file's layout and set, such as an ISO 2709 record as a server sent
    // it. Only for ISO 2709 files.
    bool addRaw(const QByteArray &bytes);
    // Writes the file; false with errorString(). *notes gets what the cataloguer should know of
    // the file as a whole (characters written as "&#x…;").
    bool commit(QStringList *notes = nullptr);
    // Leaves the file as it was.
    void cancel();

    int written() const { return m_written; }
    // Characters written as "&#x…;" for want of a MARC-8 code, in all.
    int substituted() const { return m_encoder.substituted(); }
    QString errorString() const { return m_error; }
    Layout layout() const { return m_layout; }
    MarcEncoding encoding() const { return m_encoder.encoding(); }

private:
    bool write(const QByteArray &bytes);

    Layout m_layout;
    MarcTextEncoder m_encoder;
    std::unique_ptr<QSaveFile> m_file;
    int m_written = 0;
    QString m_error;
};
