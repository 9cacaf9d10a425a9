#pragma once

// The printer settings file: UTF-8 text, a first line that names the format, then "key=value"
// lines (LF ends each; CR LF is read too). The version, the printer's name and its driver's
// signature guard loading; the rest are the settings. In values a backslash, a line feed and a
// carriage return are written "\\", "\n" and "\r".
//
//     katalog printer settings
//     version=1
//     printer=Kyocera on serwer
//     driver=Kyocera FS-1370DN
//     page=A4
//     page-name=A4
//     page-width-mm=210
//     page-height-mm=297
//     paper-source=Auto
//     orientation=portrait
//     duplex=none
//     copies=1
//     resolution=600
#include "reports/printers/PrinterSettings.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

struct SavedPrinterSettings {
    QString printer;
    QString driver;
    PrinterSettings settings;
};

namespace PrinterSettingsFile {

constexpr int kVersion = 1;
extern const char kMagic[]; // "katalog printer settings"
// Anything longer is not a settings file.
constexpr qsizetype kMaxSize = 64 * 1024;

QByteArray format(const SavedPrinterSettings &saved);

// What every version of the file holds, and the other lines as they stand.
struct Contents {
    int version = 0;
    QString printer;
    QString driver;
    QHash<QString, QString> values;
};

// The magic line and the "key=value" lines; none when the bytes are not such a file (another
// first line, a line without "=", a key given twice, a bad escape, text that is not UTF-8, no
// version, no printer name).
std::optional<Contents> parse(const QByteArray &bytes);

// The settings of a file of this version; none when one is missing or not well formed. Keys
// this version does not know are passed over.
std::optional<PrinterSettings> settings(const Contents &contents);

} // namespace PrinterSettingsFile
