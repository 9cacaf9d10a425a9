#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class PieceDecoder;

// One subfield of a data field: its code and its data.
struct MarcSubfield {
    QChar code;
    QString data;
    bool operator==(const MarcSubfield &) const = default;
};

// One field of a MARC record as it stands in the record: a control field (tags 001 to 009) holds
// its data whole, a data field its two indicators and its subfields in order.
struct MarcRecordField {
    QString tag;
    QString data; // a control field's data
    QChar indicator1 = u' ';
    QChar indicator2 = u' ';
    QList<MarcSubfield> subfields;

    bool isControl() const { return tag.startsWith(QLatin1String("00")); }
    bool operator==(const MarcRecordField &) const = default;
};

// A MARC record field by field, text already decoded: what a file or a server gave, or what a
// catalogue record becomes when it is written out. The order of the fields is the record's own.
// Unlike the catalogue's record (my_record), nothing here is merged or renamed, so that a record
// read and written again keeps every field, indicator and subfield.
struct MarcRecord {
    // 24 characters; its length, base address and character coding are set again when written.
    QString leader;
    QList<MarcRecordField> fields;

    // The first field of the tag, or null.
    const MarcRecordField *field(const QString &tag) const;
    // The data of the first subfield of the code in the first field of the tag; empty if none.
    QString subfield(const QString &tag, QChar code) const;
    bool operator==(const MarcRecord &) const = default;
};

// The record formats a record received whole may be in.
enum class MarcFormat { Marc21, Unimarc };

namespace MarcRecords {

// The Z39.50 record syntaxes of the formats (MARC 21 "1.2.840.10003.5.10", UNIMARC
// "1.2.840.10003.5.1") and of XML ("1.2.840.10003.5.109.10").
QString marc21Syntax();
QString unimarcSyntax();
QString xmlSyntax();

// One ISO 2709 record held whole in the bytes (its leader first), each field decoded with the
// decoder, or in the set its leader declares (position 9 "a" UTF-8, otherwise MARC-8) without one.
// None when the bytes hold no record (shorter than a leader, or no digits of length); `problems`
// gets what could not be read (a directory entry past the end, ...).
std::optional<MarcRecord> fromIso2709(const QByteArray &bytes, const PieceDecoder *decoder = nullptr,
                                      QStringList *problems = nullptr);

// Every "record" element of a MARC XML document (a collection, one record, or records inside
// another document such as an SRU answer), in order. Letters come out composed (NFC). None when
// the document is not well-formed; *error says where.
std::optional<std::vector<MarcRecord>> fromMarcXml(const QByteArray &document, QString *error = nullptr);

// Whether the record is laid out as UNIMARC rather than MARC 21. The server's word decides when it
// named the record's syntax; otherwise the fields do: a UNIMARC record has its title in 200 and
// none in 245, and its general processing data in 100 $a, 36 characters beginning with the date
// the record was entered (eight digits). Without either sign it is taken as MARC 21.
MarcFormat formatOf(const MarcRecord &record, const QString &syntax = {});
// The same for ISO 2709 bytes, read as far as the tags and the fields 100 and 200 need.
MarcFormat formatOf(const QByteArray &iso2709, const QString &syntax = {});
// What a cataloguer is told instead of the record: "Rekord w formacie UNIMARC (nie MARC 21)".
QString unimarcNotice();

} // namespace MarcRecords
