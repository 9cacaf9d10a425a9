/*
 * Translates the orientation and duplex enumerations to the lowercase words of the settings file
 * and back. Each reverse lookup runs over every enumerator and compares the word with the forward
 * name, so the two directions stay in step.
 */
#include "reports/printers/PrinterSettings.h"

namespace PrinterSettingsNames {

QString orientationName(PrinterSettings::Orientation orientation)
{
    return orientation == PrinterSettings::Orientation::Landscape ? QStringLiteral("landscape")
                                                                   : QStringLiteral("portrait");
}

QString duplexName(PrinterSettings::Duplex duplex)
{
    switch (duplex) {
    case PrinterSettings::Duplex::None:
        return QStringLiteral("none");
    case PrinterSettings::Duplex::Auto:
        return QStringLiteral("auto");
    case PrinterSettings::Duplex::LongSide:
        return QStringLiteral("long-side");
    case PrinterSettings::Duplex::ShortSide:
        return QStringLiteral("short-side");
    }
    // Reached only for a value outside the enumerators, which is then written as "none".
    return QStringLiteral("none");
}

bool orientationFromName(const QString &name, PrinterSettings::Orientation *orientation)
{
    // On no match the output is left untouched and false is returned. Matching is exact and
    // case-sensitive, so "Portrait" fails.
    for (auto candidate : {PrinterSettings::Orientation::Portrait, PrinterSettings::Orientation::Landscape}) {
        if (name == orientationName(candidate)) {
            *orientation = candidate;
            return true;
        }
    }
    return false;
}

bool duplexFromName(const QString &name, PrinterSettings::Duplex *duplex)
{
    for (auto candidate : {PrinterSettings::Duplex::None, PrinterSettings::Duplex::Auto,
                           PrinterSettings::Duplex::LongSide, PrinterSettings::Duplex::ShortSide}) {
        if (name == duplexName(candidate)) {
            *duplex = candidate;
            return true;
        }
    }
    return false;
}

} // namespace PrinterSettingsNames
