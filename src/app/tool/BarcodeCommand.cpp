/*
 * Draws a bar code as a grayscale PNG for the command-line tool. mode 0 uses the Interleaved 2 of
 * 5 painter, and any other mode uses TBarcode with type mode - 1. The bar rectangles from either
 * painter are shifted by a white margin and filled black into the image. barcodeCommand checks the
 * options, calls barcodeImage, and saves the picture.
 */
#include "app/tool/BarcodeCommand.h"

#include "app/tool/ToolOptions.h"
#include "reports/barcode/Interleaved25Painter.h"
#include "reports/barcode/TBarcode.h"

#include <QList>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 120;
// This is the upper bound for --width and --height.
constexpr int kLargest = 20000;
constexpr int kQuietBars = 10;
constexpr int kLeastQuietZone = 10;

int usage(ToolIo &io, const QString &text)
{
    io.err << text << Qt::endl;
    return kUsage;
}

// A whole number between 1 and kLargest from an option, or the fallback when it is not given.
bool readSize(const ToolOptions &options, const QString &name, int fallback, int &value)
{
    if (!options.has(name)) {
        value = fallback;
        return true;
    }
    bool ok = false;
    // value is set even when it is out of range, so only the returned bool tells whether it may be
    // used.
    value = options.value(name).toInt(&ok);
    return ok && value >= 1 && value <= kLargest;
}

} // namespace

bool barcodeImage(int mode, const QString &text, int width, int height, QImage &image, QString &error)
{
    QList<QRectF> bars;
    bool drawn = false;
    if (mode == 0) {
        // A failure from this painter fills error through the pointer.
        drawn = Interleaved25Painter::bars(text, 0, 0, width, height, bars, &error);
    } else {
        TBarcode barcode;
        barcode.setText(text);
        // Mode 1 becomes TBarcode type 0.
        barcode.setType(mode - 1);
        barcode.setWidth(width);
        barcode.setHeight(height);
        drawn = barcode.bars(bars);
        if (!drawn)
            error = barcode.errorString();
    }
    if (!drawn)
        return false;

    // With no bars, narrowest stays 0 and the margin falls back to kLeastQuietZone.
    double narrowest = 0;
    for (const QRectF &bar : bars)
        if (narrowest == 0 || bar.width() < narrowest)
            narrowest = bar.width();
    // The painters keep the quiet zones inside the width; the picture adds as much again around
    // it, so that it reads wherever it is put.
    const int margin = std::max(kLeastQuietZone, int(std::ceil(narrowest * kQuietBars)));
    // The image is at least width wide, and wider if a bar reaches past it.
    double right = width;
    for (const QRectF &bar : bars)
        right = std::max(right, bar.right());
    const int imageWidth = int(std::ceil(right)) + 2 * margin;
    // With the default 400 × 120 bars and a margin of 10, the image is 420 × 140.
    const int imageHeight = height + 2 * margin;
    image = QImage(imageWidth, imageHeight, QImage::Format_Grayscale8);
    // QImage is null when the picture cannot be allocated.
    if (image.isNull()) {
        error = QStringLiteral("Za duży obraz");
        return false;
    }
    // In Format_Grayscale8, 255 is white and 0 is black, with one byte per pixel.
    image.fill(255);
    for (const QRectF &bar : bars) {
        // The bar edges are rounded, shifted by the margin and clamped to the image, so every
        // write stays inside it.
        const int x0 = std::clamp(int(std::lround(bar.left())) + margin, 0, imageWidth);
        const int x1 = std::clamp(int(std::lround(bar.right())) + margin, 0, imageWidth);
        const int y0 = std::clamp(int(std::lround(bar.top())) + margin, 0, imageHeight);
        const int y1 = std::clamp(int(std::lround(bar.bottom())) + margin, 0, imageHeight);
        // A bar that rounds to zero width draws nothing, because of the x1 > x0 condition.
        for (int y = y0; y < y1 && x1 > x0; ++y)
            std::memset(image.scanLine(y) + x0, 0, size_t(x1 - x0));
    }
    return true;
}

int barcodeCommand(const ToolOptions &options, ToolIo &io)
{
    // Exactly one positional argument, the text, is required.
    if (options.positional.size() != 1 || !options.has(QStringLiteral("mode")) || !options.has(QStringLiteral("png")))
        return usage(io, QStringLiteral("barcode: podaj --mode N, tekst i --png PLIK"));
    bool ok = false;
    const int mode = options.value(QStringLiteral("mode")).toInt(&ok);
    // Only a whole number is checked here; its range is not, and the value is passed on as it is.
    if (!ok)
        return usage(io, QStringLiteral("barcode: --mode to liczba od 0 do 15"));
    int width = 0;
    int height = 0;
    if (!readSize(options, QStringLiteral("width"), kDefaultWidth, width)
        || !readSize(options, QStringLiteral("height"), kDefaultHeight, height))
        return usage(io, QStringLiteral("barcode: --width i --height to liczby od 1 do %1").arg(kLargest));

    QImage image;
    QString error;
    if (!barcodeImage(mode, options.positional.first(), width, height, image, error)) {
        io.err << error << Qt::endl;
        return kFailed;
    }
    const QString file = options.value(QStringLiteral("png"));
    // The format is named, so the file's extension does not decide it.
    if (!image.save(file, "PNG")) {
        io.err << QStringLiteral("Nie można zapisać pliku ") << file << Qt::endl;
        return kFailed;
    }
    return kOk;
}
