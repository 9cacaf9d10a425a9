#pragma once

#include "records/model/my_record.h"

#include <QString>
#include <QTextStream>

// Records as katalog-tool reads and writes them: through the record model, so that the tool and
// the program agree on read-only marks, repeated names and line breaks in values. A record file
// is a transfer text written by a person: one "name=value" a line, "*" before a read-only
// variable, and any line-end convention (CR LF, CR or LF each end a line). A line break inside a
// value is the record's own mark, ESC and "/", in both directions.
namespace ToolRecordText {

// The text of a record file as a transfer text: lines separated by CR alone.
QString fromFile(const QString &fileText);

// Every variable of the record, one line each, in the record's order.
void write(const my_record &record, QTextStream &out);

// Applies the lines of a record file to a record opened from the server. As in a transfer text, a
// name the file repeats stands for as many variables: the first line of a name goes to the first
// variable of that name, the second to the second, and a line beyond the record's variables of the
// name makes a new one. A read-only variable may appear with its own value (a file written by
// `write` goes back unchanged) but not with another. Blank lines are passed over. Gives the message for the first line that cannot be applied, after which the
// record is left as the lines before it made it; an empty text when every line was applied.
QString applyChanges(const QString &fileText, my_record &record);

} // namespace ToolRecordText
