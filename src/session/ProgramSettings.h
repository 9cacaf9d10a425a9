#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TMultiIniFile;

// The main window's size and place as kept in section "OKNO".
struct WindowGeometry {
    int height = 560;
    int width = 780;
    std::optional<int> top;  // nothing: centred on the screen
    std::optional<int> left;
    bool maximised = false;

    struct Position {
        int top = 0;
        int left = 0;
        bool operator==(const Position &) const = default;
    };
    // Where the window goes on a desktop of this size: a top beyond the desktop's height - 32 or
    // a left at or beyond its width would put the window out of reach (a screen that has since
    // gone), so the window is centred instead, as it is without a remembered place.
    Position placeOn(int desktopWidth, int desktopHeight) const;
};

// The program's settings from the configuration file, read at start-up and written back at exit.
// Paths the configuration gives with macros are kept expanded; the ones written back are kept as
// written, so that saving does not replace a macro by its value.
class ProgramSettings
{
public:
    static constexpr int kDefaultKeepAliveMs = 300000;
    static constexpr int kMinimumListRowHeight = 10;

    // Reads every key; a key that is missing or does not parse keeps its default.
    static ProgramSettings read(const TMultiIniFile &configuration, const QString &programFolder);
    // Writes the keys that are written back at exit (the others are read only).
    void writeTo(TMultiIniFile &configuration) const;

    // "OKNO"
    WindowGeometry window;
    // "ŚCIEŻKI"/"bmp": folder of the button pictures (expanded).
    QString buttonPicturesFolder;
    // "ZESTAWIENIA"
    QString reportValues;      // "wartości": remembered report parameter values, name "|" value "|" ...
    QString rtfReports;        // "rtf_reports"
    bool savingSwitchedOff = false; // "zapis" = "N"; also disables the reservation-slip settings menu
    QString reportFont;        // "font": written when set
    // The report preview's place and size: "x", "y", "width", "height", "maximized".
    struct ReportWindow {
        int x = 0;
        int y = 0;
        int width = 800;
        int height = 600;
        bool maximized = false;
        bool operator==(const ReportWindow &) const = default;
    } reportWindow;
    // "KOLEKCJA"
    QString collectionValues;  // "wartości"
    int collectionSortOrder = 0; // "sortowanie"
    QString workingFolder;     // "ścieżka", resolved (ProgramPaths::workingFolder)
    // "MULTIMEDIA"/"path": as written and expanded
    QString multimediaPath;
    QString expandedMultimediaPath() const;
    // "NAKLEJKI"
    QString labelsFile;        // "plik" in the working folder
    QString labelsProgram;     // "program" (expanded)
    // "POMOC"/"plik" (expanded)
    QString helpFile;
    // "EDYCJA"/"skala"
    double editScale = 1.0;
    // "LISTA"
    QString listFontName;      // "czcionka"
    int listFontSize = 0;      // "wielkość"
    int listRowHeight = 65;    // "wysokość"
    QString listFontStyle;     // "styl": "B" bold, "I" italic, "U" underlined, "S" struck out
    QString viewFormat;        // "widok": the caption of the display format ("Widok") chosen last
    // "REZERWACJA"
    QString reservationSlip;   // "kwit" (expanded); empty hides the reservation-slip menu
    QString reservationPrinter; // "drukarka"
    QString reservationSettingsFile; // "ustawienia" (expanded)
    bool printReservationSlips = false; // "drukuj"
    // "HISTORIA"
    QString lastCatalogue;     // "id": section name of the catalogue opened last
    bool askForLastCatalogue = false; // "pytaj"
    // "JPG"/"dopasuj"
    bool fitPicturesToScreen = false;
    // "KRYTERIUM"/"plik"
    QString criteriaFile;
    // "TCP"
    int keepAliveIntervalMs = kDefaultKeepAliveMs; // from "timeout" (s) or else "timout" (ms)
    bool logConnection = false; // "logtrans"
    // "PROGRAMY_ZEWNETRZNE": every value (expanded), the programs an entry's "@" action may start
    // (read only; OutsidePrograms of the browsing library keeps the list for the windows).
    QStringList outsidePrograms;
    // "UPDATE"
    bool checkForUpdate = true;       // "check"
    QString updateServiceAddress;     // "adres": where the update service is (deployment setting)
    QString updateAuthorisationKey;   // "klucz": this installation's key for the update service

    bool reservationSlipMenuVisible() const { return !reservationSlip.isEmpty(); }
    // Lists need room for one line of text: applied when a catalogue is opened.
    void raiseListRowHeight();

    // Report parameter values as they are saved: pairs whose name has 20 or more characters or
    // whose value has 100 or more are dropped, and so is an unfinished pair at the end.
    static QString prunedReportValues(const QString &values);
    // The keep-alive interval from "timeout" in seconds, or else "timout" in milliseconds, or
    // else 300,000 ms. Zero and negative values count as not given.
    static int keepAliveInterval(int timeoutSeconds, int timeoutMilliseconds);

private:
    QString m_expandedMultimediaPath;
};

// What SaveConfiguration came to.
enum class SaveOutcome {
    Saved,
    SwitchedOff, // "zapis" = "N": nothing was written
    Failed,      // show kConfigurationSaveError
};

inline const QString kConfigurationSaveError = QStringLiteral("Błąd zapisu aktualnej konfiguracji programu");
inline const QString kWorkingFolderError = QStringLiteral("Błąd konfiguracji - nie można utworzyć folderu roboczego");

// Opens the configuration file afresh, writes the program's keys, lets the other windows write
// their sections, and saves the file.
SaveOutcome SaveConfiguration(const QString &configurationFile, const ProgramSettings &settings,
                              const std::function<void(TMultiIniFile &)> &writeOtherSections = {});
