#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The table report's own bar code: Interleaved 2 of 5 drawn with its own module widths (narrow bar
// 2 modules, wide bar 6, narrow space 3, wide space 7), used by a "BAR" element without "MODE=".
namespace Interleaved25Painter {

// The white modules kept on each side of the symbol inside the element's box: ten narrow bars,
// the quiet zone Interleaved 2 of 5 needs to be read. A box drawn next to a cell line or a frame
// would otherwise let a scanner take the line for a bar.
inline constexpr int kQuietModules = 20;

// The modules of the text, "1" black and "0" white, start and stop included, without the quiet
// zones. A text of odd length gets a "0" in front, which keeps the number it carries (12345 is
// drawn as 012345, never as another copy's 123450); a character that is not a digit takes the
// pattern of "0". Empty for an empty text.
QString modules(const QString &text);

// The black bars inside (left, top, width, height). The box holds the quiet zone, the symbol and
// the quiet zone again: with m = width / (number of modules + 2 × kQuietModules), black module i
// spans round(x + m × (kQuietModules + i)) to round(x + m × (kQuietModules + i + 1)). When a
// module is two device pixels or wider, m is cut to whole pixels (every bar of a kind as wide as
// every other, as a printer draws them best) and x is left + half the width that leaves, so the
// code stands in the middle of its box; otherwise x is left. Neighbouring black modules come as
// one rectangle; its top and bottom are rounded to whole pixels too. An empty text draws nothing. A character that is not a digit is refused with
// "Barcode must be numeric" in *error (when given): drawn as "0" it would scan as another number.
bool bars(const QString &text, double left, double top, double width, double height, QList<QRectF> &out, QString *error);

} // namespace Interleaved25Painter
