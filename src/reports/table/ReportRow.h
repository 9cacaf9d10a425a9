#pragma once

#include <QString>
#include <QStringView>

// One data row of a table report: "&" name "=" value pairs one after another, a value running to
// the next "&" or the end of the row; a literal "&" inside a value travels as ESC "1". A row whose
// first character is "*" is the last row of its group.
namespace ReportRow {

inline constexpr QStringView kEscapedAmpersand = u"\x1b" u"1";

bool endsGroup(QStringView row);

// The value of a name as the row carries it (ESC "1" kept), empty when absent.
QString rawValue(QStringView row, QStringView name);
// The value with ESC "1" turned back into "&".
QString value(QStringView row, QStringView name);
// The numeric value of a name: 0 when absent or not a number.
double number(QStringView row, QStringView name);

QString unescape(QString text);

} // namespace ReportRow
