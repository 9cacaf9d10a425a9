#pragma once

// One printer's settings as the print dialog leaves them: what the system remembers per printer,
// saves to a settings file and applies again before printing. Toolkit-independent: the Qt layer
// (QtPrinterSystem) turns it into a QPrinter's state and back.
#include <QString>

struct PrinterSettings {
    enum class Orientation { Portrait, Landscape };
    // Mirrors the print dialog's choices: one-sided, the printer's default, or both sides bound
    // along the long or the short edge.
    enum class Duplex { None, Auto, LongSide, ShortSide };

    // The paper: the size's key as the printer names it ("A4", "Letter", a driver's own key;
    // empty for a size of the user's own), its name as shown, and its size in portrait in
    // millimetres (the size that stands when the key is unknown to the printer).
    QString pageKey;
    QString pageName;
    double pageWidthMm = 0;
    double pageHeightMm = 0;
    // The tray by name ("Auto", "Manual", "Lower", …); empty leaves the printer's choice.
    QString paperSource;
    Orientation orientation = Orientation::Portrait;
    Duplex duplex = Duplex::None;
    int copies = 1;
    // Dots per inch; 0 leaves the printer's default.
    int resolution = 0;

    bool operator==(const PrinterSettings &) const = default;
};

namespace PrinterSettingsNames {

// The words the settings file uses for the enumerations.
QString orientationName(PrinterSettings::Orientation orientation);
QString duplexName(PrinterSettings::Duplex duplex);
// False for a word that names none.
bool orientationFromName(const QString &name, PrinterSettings::Orientation *orientation);
bool duplexFromName(const QString &name, PrinterSettings::Duplex *duplex);

} // namespace PrinterSettingsNames
