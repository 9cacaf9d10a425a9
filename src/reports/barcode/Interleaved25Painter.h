#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The table report's own bar code: Interleaved 2 of 5 drawn with its own module widths (narrow bar
// 2 modules, wide bar 6, narrow space 3, wide space 7), used by a "BAR" element without "MODE=".
namespace Interleaved25Painter {

// The modules of the text, "1" black and "0" white, start and stop included. A text of odd length
// gets a "0" appended; a character that is not a digit takes the pattern of "0". Empty for an
// empty text.
QString modules(const QString &text);

// The black bars inside (left, top, width, height): with m = width / number of modules, black
// module i spans left + round(m × (i + 1)) to left + round(m × (i + 2)); neighbouring black modules
// come as one rectangle. An empty text draws nothing. A character that is not a digit is refused
// with "Barcode must be numeric" in *error (when given): drawn as "0" it would scan as another number.
bool bars(const QString &text, double left, double top, double width, double height, QList<QRectF> &out, QString *error);

} // namespace Interleaved25Painter
