#pragma once

#include "import/marc/FieldStore.h"
#include "records/model/my_record.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class converter;

// One field of an ISO 2709 record: its tag and its data, without the field terminator.
struct Iso2709Field {
    QString tag;
    const char *data = nullptr;
    qsizetype size = 0;
};

namespace Iso2709 {

// The fields of one record held in `size` bytes from `record` (its leader first), each read where
// the directory says it starts. What cannot be read is reported; the fields that can are given.
// `tooManyFields` is the message for a directory of more than 2000 entries (%1: their number),
// after which no field is read.
std::vector<Iso2709Field> fields(const char *record, qsizetype size, const ReaderMessages &messages, const QString &tooManyFields);
// The same into `out`, which keeps its memory from record to record. `base` is the base address
// of data when the caller knows it better than the leader (a damaged leader mended from the
// directory), or -1 for the leader's. Gives false when a field could not be read.
bool fields(const char *record, qsizetype size, const ReaderMessages &messages, const QString &tooManyFields,
            std::vector<Iso2709Field> *out, int base = -1);

// A number written in decimal digits; -1 when a byte is not a digit.
int digits(const char *p, int count);

} // namespace Iso2709

// One ISO 2709 record received whole (from a Z39.50 server or the book portal) as a record in
// content form: the leader as it is in "L.1", the fields converted with the record-source
// converter. Headings (1XX) are one occurrence each and, for a catalogue without the property
// "format", all stored under 100 with the real tag in "100R.1.1.1.1". The record's identifier is
// its kind.
my_record parse_iso2709_string(const QByteArray &bytes, const converter &source, bool catalogueHasFormat,
                               const ReaderMessages &messages);

// The kind of a record by its leader: "C" for a subject authority (position 6 "z", position 7
// "u" or "x"), "A" for another authority, "U" for everything else.
QString record_kind_of(const my_record &record);
