#pragma once

#include <QString>
#include <QStringList>

// The bar code label of one copy, which a form program asks for with the service "B" (the copy's
// identifier and the data to print with it, such as its call number): one row of a table report
// laid out by a label description of its own, 50 mm wide like the catalogue's copy labels. An
// identifier of digits is drawn as Interleaved 2 of 5, the code of the copies' numbers; any other
// as Code 128 (set B), which takes letters too.
namespace CopyLabel {

inline QString title()
{
    return QStringLiteral("Naklejka");
}

// The label's description: the data above the code, the identifier under it, in a frame.
QStringList description();

// The row: "&kod=" the identifier (trimmed), "&dane=" the data, and "&cyfry=T" when the identifier
// is all digits; "&" inside a value travels as ESC "1".
QString row(const QString &identifier, const QString &data);

} // namespace CopyLabel
