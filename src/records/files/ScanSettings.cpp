/*
 * Reads and writes the scanning window's settings in the section "SKANOWANIE", using the same
 * defaults as the struct's initialisers.
 */
#include "records/files/ScanSettings.h"

#include "session/TMultiIniFile.h"

namespace {
QString section()
{
    return QString::fromLatin1(ScanSettings::kSection);
}
} // namespace

ScanSettings ScanSettings::read(const TMultiIniFile &configuration)
{
    ScanSettings settings;
    settings.selectionColour = configuration.readInteger(section(), QStringLiteral("kolor"), 255);
    // Only a stored 1 selects the driver program; any other value, 2 or -1 say, reads as Direct.
    settings.method = configuration.readInteger(section(), QStringLiteral("sposob"), 0) == 1 ? Method::DriverProgram : Method::Direct;
    settings.window.height = configuration.readInteger(section(), QStringLiteral("wysokosc"), 300);
    settings.window.width = configuration.readInteger(section(), QStringLiteral("szerokosc"), 400);
    // The position stays unset when its key is absent, and write writes it only when set, so a
    // centred window stays centred after saving.
    if (configuration.valueExists(section(), QStringLiteral("gora")))
        settings.window.top = configuration.readInteger(section(), QStringLiteral("gora"), 0);
    if (configuration.valueExists(section(), QStringLiteral("lewo")))
        settings.window.left = configuration.readInteger(section(), QStringLiteral("lewo"), 0);
    settings.window.maximised = configuration.readBool(section(), QStringLiteral("stan"), false);
    return settings;
}

void ScanSettings::write(TMultiIniFile &configuration) const
{
    configuration.writeInteger(section(), QStringLiteral("kolor"), selectionColour);
    // The enum's values 0 and 1 are stored as the numbers that read maps back.
    configuration.writeInteger(section(), QStringLiteral("sposob"), int(method));
    configuration.writeInteger(section(), QStringLiteral("wysokosc"), window.height);
    configuration.writeInteger(section(), QStringLiteral("szerokosc"), window.width);
    if (window.top)
        configuration.writeInteger(section(), QStringLiteral("gora"), *window.top);
    if (window.left)
        configuration.writeInteger(section(), QStringLiteral("lewo"), *window.left);
    configuration.writeBool(section(), QStringLiteral("stan"), window.maximised);
}
