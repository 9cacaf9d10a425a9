#pragma once

// The system's printer: per printer, the settings last chosen in the print dialog; selecting a
// printer by name before a report or a reservation slip is printed on it; and the settings file
// that keeps a printer's settings from one run to the next (PrinterSettingsFile).
#include "reports/printers/PrinterSettings.h"
#include "reports/printers/PrinterSystem.h"

#include <QList>
#include <QString>

// One printer's remembered settings.
struct DevModeEnv {
    int index = -1;  // in the platform's printer list when captured
    QString device;  // the printer's name
    QString driver;  // its driver signature
    QString port;    // the platform names none; kept for callers that show one
    PrinterSettings settings;
    bool valid = false;
};

// The outcome of selecting a printer by name. A settings file that is refused does not unselect
// the printer: the caller shows the message and prints with the printer's current settings.
struct PrinterSelection {
    enum class Result {
        Missing,    // no printer of that name: nothing changed
        Remembered, // selected with the settings remembered for it
        Loaded,     // selected with the settings loaded from the settings file
        Current,    // selected with its current settings (none remembered, no settings file)
        Refused,    // selected with its current settings; the settings file was refused
    };
    Result result = Result::Missing;
    QString message; // why the settings file was refused

    bool selected() const { return result != Result::Missing; }
};

// What the caller keeps after a print dialog.
struct PrintDialogOutcome {
    QString printer; // the printer preselected from now on
    bool saved = true; // false when the settings file could not be written
    QString message;   // why not
};

class VeskDefaultPrinter
{
public:
    explicit VeskDefaultPrinter(PrinterSystem &system);

    // The settings remembered for the printer; nullptr when none are.
    const DevModeEnv *settingsOf(const QString &printer) const;

    // Captures the printer's current settings under its name (added when new); false when the
    // platform has no such printer.
    bool remember(const QString &printer);
    // Remembers the given settings for the printer (the ones a print dialog was left with).
    bool remember(const QString &printer, const PrinterSettings &settings);

    // Makes the entry's printer current with its settings.
    bool apply(const DevModeEnv &env);

    // Writes the printer's settings (remembered, otherwise its current ones) to the file, created
    // or overwritten. False with errorString() on failure.
    bool saveToFile(const QString &printer, const QString &fileName);

    // Reads settings from the file into the printer's entry and applies them. The file must name
    // a printer of the system (a printer whose name, cut before " on ", begins with the stored
    // name) and come from the same format version and driver. False with errorString() on
    // failure; the previous settings then stay in force.
    bool loadFromFile(const QString &printer, const QString &fileName);

    // Makes the printer current: with its remembered settings, otherwise with those of the
    // settings file when it exists, otherwise with its current ones.
    PrinterSelection selectByName(const QString &printer, const QString &settingsFile);

    // After a print dialog: a kept printer has its settings remembered when none were; another
    // printer replaces the preselected one and its settings are remembered; with a settings file
    // named, the chosen printer's settings are saved to it.
    PrintDialogOutcome afterPrintDialog(const QString &preselected, const QString &chosen,
                                        const PrinterSettings &chosenSettings, const QString &settingsFile);

    // The printer made current last; empty before any.
    QString currentPrinter() const { return m_current; }

    QString errorString() const { return m_error; }

    // The errors of loading a settings file.
    static QString printerMissingMessage(); // "Nazwa drukarki zapisanej w pliku nie występuje w systemie"
    static QString driverChangedMessage();  // "Wielkość zapisanego i aktualnego bufora jest różna. …"

private:
    bool writeSettingsFile(const QString &printer, const QString &driver, const PrinterSettings &settings,
                           const QString &fileName);
    DevModeEnv *entry(const QString &printer);
    DevModeEnv capture(const QString &printer, const PrinterSettings &settings) const;

    PrinterSystem &m_system;
    QList<DevModeEnv> m_entries;
    QString m_current;
    QString m_error;
};
