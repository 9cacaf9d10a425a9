#pragma once

#include "import/marc/FieldStore.h"

#include <QDateTime>
#include <QString>

class my_record;

// The holdings fields (949) of an imported record brought into an existing record.
namespace Holdings {

enum class Mode {
    // A holdings field with the same copy (subfield p) is overwritten by the imported one, which
    // keeps the existing field's subfield j.
    Replace,
    // A holdings field with the same copy stays as it is.
    Add,
};

// merge_holdings: the imported record's holdings into the existing record; those whose copy the
// existing record lacks are appended after its last one, in their order. A copy written
// "…-000000-…" is a new one and never matches.
void merge_holdings(my_record &existing, const my_record &imported, Mode mode);

// The text of subfield `code` in a content-form value (up to the next marker), trimmed.
QString subfield(const QString &value, QChar code);

} // namespace Holdings

// The texts an import writes into its log and its rejected-records file.
namespace ImportFiles {

// A log entry: the time, the message, and the record's identifying fields (001, 010, 1XX, 245,
// 949), one line each.
QString logEntry(const QDateTime &when, const QString &message, const my_record &record);

// A rejected record in the text layout, each subfield introduced by `separator`: an empty line,
// the leader (position 9 "a": the file is UTF-8), and every field in tag order, followed by the
// fields the record could not keep (`extra`) after those of their tag. With the separator "%"
// the text reads back through the text layout as the record was: a "%" of the data is written
// "%%", a control character "%#" and two hexadecimal digits, the marker character of the data
// (doubled in the record) once. Empty for an empty record.
QString rejectedRecord(const my_record &record, QChar separator, const std::vector<FieldText> &extra = {});
// One field as a line of that layout, without the line end.
QString fieldLine(const FieldText &field, QChar separator);

// Appends a text to a file, made when missing; false when it cannot be written.
bool append(const QString &path, const QString &text);

} // namespace ImportFiles
