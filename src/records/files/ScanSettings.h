#pragma once

#include "session/ProgramSettings.h"

class TMultiIniFile;

// The scanning window's settings, kept in the configuration's section "SKANOWANIE".
struct ScanSettings {
    static constexpr const char *kSection = "SKANOWANIE";

    enum class Method { Direct = 0, DriverProgram = 1 };

    // "kolor": the selection colour as the configuration keeps colours (0x00BBGGRR), red by default.
    int selectionColour = 255;
    // "sposob": 0 scan directly, 1 through the driver's own settings first.
    Method method = Method::Direct;
    // "wysokosc", "szerokosc", "gora", "lewo" (centred without them), "stan" (maximised).
    WindowGeometry window{300, 400, std::nullopt, std::nullopt, false};

    static ScanSettings read(const TMultiIniFile &configuration);
    void write(TMultiIniFile &configuration) const;

    // The colour's red, green and blue parts.
    int red() const { return selectionColour & 0xff; }
    int green() const { return (selectionColour >> 8) & 0xff; }
    int blue() const { return (selectionColour >> 16) & 0xff; }
    static int colourOf(int red, int green, int blue) { return (red & 0xff) | (green & 0xff) << 8 | (blue & 0xff) << 16; }

};
