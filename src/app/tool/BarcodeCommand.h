#pragma once

#include <QImage>
#include <QString>

struct ToolIo;
struct ToolOptions;

// A bar code drawn black on a white picture: mode 0 is the table report's own Interleaved 2 of 5
// painter, modes 1 .. 15 the symbologies of `TBarcode` by a report element's "MODE=" value. The
// bars fill a box of width × height pixels; around it lies a white quiet zone ten times the
// narrowest bar wide (at least 10 pixels) on every side. False with the painter's error text.
bool barcodeImage(int mode, const QString &text, int width, int height, QImage &image, QString &error);

// "katalog-tool barcode --mode N TEXT --png FILE [--width PX] [--height PX]": the bar code as a PNG
// picture (bars 400 × 120 pixels unless given). Exit status 1 with the painter's error text (or a
// file that cannot be written) on the error output, 2 for a command line it cannot read.
int barcodeCommand(const ToolOptions &options, ToolIo &io);
