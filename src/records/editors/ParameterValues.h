#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class my_record;

// The values text in which the parameter window takes and gives its values: entries of a
// variable name, "|", the value and "|", a "|" inside a value written ESC "1". An empty text is a
// cancelled run; a run that produced no values gives "||".
namespace ParameterValues {

using Entries = std::vector<std::pair<QString, QString>>;

// The entries of a values text, in order ("||" and the empty text have none).
Entries read(const QString &text);
// The values text of entries; "||" for none.
QString write(const Entries &entries);
// Every variable of a record, in order.
Entries of(const my_record &record);
// The entries whose name matches one of the names a form binds, each taken as a wildcard pattern.
Entries boundBy(const Entries &entries, const QStringList &boundNames);

} // namespace ParameterValues
