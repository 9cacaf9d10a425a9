/*
 * Reads the program's settings from the configuration into ProgramSettings and writes back the
 * part the program changes. read takes each key with a default, expands macros in paths, turns "\"
 * into "/" and resolves some relative names against the working folder. writeTo writes window,
 * report, list, reservation and history values, but no path other than the multimedia one.
 * SaveConfiguration opens the file, lets the caller add its own sections after these, and writes
 * the file unless the configuration switched saving off.
 */
#include "session/ProgramSettings.h"

#include "session/ProgramPaths.h"
#include "session/TMultiIniFile.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// Section and key names as they stand in the configuration file.
namespace Key {
const QString window = QStringLiteral("OKNO");
const QString paths = QStringLiteral("ŚCIEŻKI");
const QString reports = QStringLiteral("ZESTAWIENIA");
const QString collection = QStringLiteral("KOLEKCJA");
const QString multimedia = QStringLiteral("MULTIMEDIA");
const QString labels = QStringLiteral("NAKLEJKI");
const QString help = QStringLiteral("POMOC");
const QString editing = QStringLiteral("EDYCJA");
const QString list = QStringLiteral("LISTA");
const QString reservation = QStringLiteral("REZERWACJA");
const QString history = QStringLiteral("HISTORIA");
const QString pictures = QStringLiteral("JPG");
const QString criteria = QStringLiteral("KRYTERIUM");
const QString tcp = QStringLiteral("TCP");
const QString update = QStringLiteral("UPDATE");
} // namespace Key

int centred(int desktop, int window)
{
    // Example: a desktop of 1920 and a window of 800 give 560. A window wider than the desktop
    // gives 0 rather than a negative position.
    return std::max(0, (desktop - window) / 2);
}

} // namespace

WindowGeometry::Position WindowGeometry::placeOn(int desktopWidth, int desktopHeight) const
{
    Position position;
    // A stored top is kept up to 32 pixels above the bottom edge: on a 1080-high desktop, 1048
    // stays and 1049 is centred. A left value is kept while it is below the width. Negative values
    // are kept for both, and an absent value centres.
    position.top = top && *top <= desktopHeight - 32 ? *top : centred(desktopHeight, height);
    position.left = left && *left < desktopWidth ? *left : centred(desktopWidth, width);
    return position;
}

ProgramSettings ProgramSettings::read(const TMultiIniFile &ini, const QString &programFolder)
{
    ProgramSettings s;
    // Unlike readInteger, an absent key or one that is not a number gives no value, so placeOn
    // centres the window.
    const auto optionalInteger = [&](const QString &section, const QString &key) -> std::optional<int> {
        bool ok = false;
        const int value = ini.readString(section, key).trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    // The default goes through the same expansion and "\" conversion as a stored value.
    const auto expandedPath = [&](const QString &section, const QString &key, const QString &defaultValue) {
        return ProgramPaths::fromConfiguration(ini.expand(ini.readString(section, key, defaultValue)));
    };

    // The struct's own initial values serve as defaults, so an absent key leaves them unchanged.
    s.window.height = ini.readInteger(Key::window, QStringLiteral("wysokosc"), s.window.height);
    s.window.width = ini.readInteger(Key::window, QStringLiteral("szerokosc"), s.window.width);
    s.window.top = optionalInteger(Key::window, QStringLiteral("gora"));
    s.window.left = optionalInteger(Key::window, QStringLiteral("lewo"));
    s.window.maximised = ini.readBool(Key::window, QStringLiteral("stan"), false);

    // The trailing "/" is added because a value written in the file may lack it.
    s.buttonPicturesFolder = ProgramPaths::withTrailingSeparator(
        expandedPath(Key::paths, QStringLiteral("bmp"), ProgramPaths::picturesFolder(programFolder)));

    s.reportValues = ini.readString(Key::reports, QStringLiteral("wartości"));
    s.rtfReports = ini.readString(Key::reports, QStringLiteral("rtf_reports"));
    // Saving is off only for "N" or "n", with spaces around it allowed. Any other value, or none,
    // leaves saving on.
    s.savingSwitchedOff = ini.readString(Key::reports, QStringLiteral("zapis")).trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
    s.reportFont = ini.readString(Key::reports, QStringLiteral("font"));
    s.reportWindow.x = ini.readInteger(Key::reports, QStringLiteral("x"), s.reportWindow.x);
    s.reportWindow.y = ini.readInteger(Key::reports, QStringLiteral("y"), s.reportWindow.y);
    s.reportWindow.width = ini.readInteger(Key::reports, QStringLiteral("width"), s.reportWindow.width);
    s.reportWindow.height = ini.readInteger(Key::reports, QStringLiteral("height"), s.reportWindow.height);
    s.reportWindow.maximized = ini.readBool(Key::reports, QStringLiteral("maximized"), false);

    s.collectionValues = ini.readString(Key::collection, QStringLiteral("wartości"));
    s.collectionSortOrder = ini.readInteger(Key::collection, QStringLiteral("sortowanie"), 0);
    // The base is the user's files folder, not the program folder, so an installed program with an
    // empty value works in the user's configuration folder.
    s.workingFolder = ProgramPaths::workingFolder(ini.expand(ini.readString(Key::collection, QStringLiteral("ścieżka"))),
                                                  ProgramPaths::userFilesFolder(programFolder));

    s.multimediaPath = ini.readString(Key::multimedia, QStringLiteral("path"));
    // The raw value is kept for writeTo so that its macros survive a save. The expanded copy is
    // what the program uses.
    s.m_expandedMultimediaPath = ProgramPaths::fromConfiguration(ini.expand(s.multimediaPath));

    // Macros as in every path of the configuration ("%INI%praca/NAKLEJKI.DAT").
    s.labelsFile = ProgramPaths::resolveFrom(s.workingFolder, expandedPath(Key::labels, QStringLiteral("plik"), QStringLiteral("NAKLEJKI.DAT")));
    s.labelsProgram = expandedPath(Key::labels, QStringLiteral("program"), QString());
    // A relative name here is not resolved against any folder.
    s.helpFile = expandedPath(Key::help, QStringLiteral("plik"), programFolder + QStringLiteral("vesk_tcp.chm"));

    s.editScale = ini.readFloat(Key::editing, QStringLiteral("skala"), 1.0);

    s.listFontName = ini.readString(Key::list, QStringLiteral("czcionka"));
    s.listFontSize = ini.readInteger(Key::list, QStringLiteral("wielkość"), 0);
    // 65 is the row height when the key is absent. raiseListRowHeight can lift a smaller value to
    // kMinimumListRowHeight.
    s.listRowHeight = ini.readInteger(Key::list, QStringLiteral("wysokość"), 65);
    s.listFontStyle = ini.readString(Key::list, QStringLiteral("styl"));
    s.viewFormat = ini.readString(Key::list, QStringLiteral("widok"));

    s.reservationSlip = expandedPath(Key::reservation, QStringLiteral("kwit"), QString());
    s.reservationPrinter = ini.readString(Key::reservation, QStringLiteral("drukarka"));
    // The default lies in the working folder, which already ends in "/".
    s.reservationSettingsFile = expandedPath(Key::reservation, QStringLiteral("ustawienia"), s.workingFolder + QStringLiteral("rewersy.prs"));
    s.printReservationSlips = ini.readBool(Key::reservation, QStringLiteral("drukuj"), false);

    s.lastCatalogue = ini.readString(Key::history, QStringLiteral("id"));
    s.askForLastCatalogue = ini.readBool(Key::history, QStringLiteral("pytaj"), false);
    s.fitPicturesToScreen = ini.readBool(Key::pictures, QStringLiteral("dopasuj"), false);
    s.criteriaFile = ini.readString(Key::criteria, QStringLiteral("plik"));

    // "timeout" in seconds wins over "timout" in milliseconds; see keepAliveInterval.
    s.keepAliveIntervalMs = keepAliveInterval(ini.readInteger(Key::tcp, QStringLiteral("timeout"), 0),
                                              ini.readInteger(Key::tcp, QStringLiteral("timout"), 0));
    s.logConnection = ini.readBool(Key::tcp, QStringLiteral("logtrans"), false);

    // The keys of this section are ignored. Each value is expanded and trimmed, and empty ones are
    // skipped.
    for (const TIniEntry &entry : ini.readSectionValues(QStringLiteral("PROGRAMY_ZEWNETRZNE")))
        if (const QString program = ini.expand(entry.value).trimmed(); !program.isEmpty())
            s.outsidePrograms << program;

    // Update checking stays on unless the file switches it off.
    s.checkForUpdate = ini.readBool(Key::update, QStringLiteral("check"), true);
    s.updateServiceAddress = ini.readString(Key::update, QStringLiteral("adres"));
    s.updateAuthorisationKey = ini.readString(Key::update, QStringLiteral("klucz"));
    return s;
}

void ProgramSettings::writeTo(TMultiIniFile &ini) const
{
    ini.writeInteger(Key::window, QStringLiteral("wysokosc"), window.height);
    ini.writeInteger(Key::window, QStringLiteral("szerokosc"), window.width);
    // An unknown position is not written, so a file without one stays without one and the next run
    // centres the window.
    if (window.top)
        ini.writeInteger(Key::window, QStringLiteral("gora"), *window.top);
    if (window.left)
        ini.writeInteger(Key::window, QStringLiteral("lewo"), *window.left);
    ini.writeBool(Key::window, QStringLiteral("stan"), window.maximised);

    // The report values are pruned on every save; see prunedReportValues.
    ini.writeString(Key::reports, QStringLiteral("wartości"), prunedReportValues(reportValues));
    // The font is written only when set, so an absent key stays absent; the view format below
    // follows the same rule.
    if (!reportFont.isEmpty())
        ini.writeString(Key::reports, QStringLiteral("font"), reportFont);
    ini.writeInteger(Key::reports, QStringLiteral("x"), reportWindow.x);
    ini.writeInteger(Key::reports, QStringLiteral("y"), reportWindow.y);
    ini.writeInteger(Key::reports, QStringLiteral("width"), reportWindow.width);
    ini.writeInteger(Key::reports, QStringLiteral("height"), reportWindow.height);
    ini.writeBool(Key::reports, QStringLiteral("maximized"), reportWindow.maximized);

    ini.writeString(Key::collection, QStringLiteral("wartości"), collectionValues);
    ini.writeInteger(Key::collection, QStringLiteral("sortowanie"), collectionSortOrder);
    // The unexpanded value, as it was read.
    ini.writeString(Key::multimedia, QStringLiteral("path"), multimediaPath);
    ini.writeFloat(Key::editing, QStringLiteral("skala"), editScale);

    ini.writeString(Key::list, QStringLiteral("czcionka"), listFontName);
    ini.writeInteger(Key::list, QStringLiteral("wielkość"), listFontSize);
    ini.writeInteger(Key::list, QStringLiteral("wysokość"), listRowHeight);
    ini.writeString(Key::list, QStringLiteral("styl"), listFontStyle);
    if (!viewFormat.isEmpty())
        ini.writeString(Key::list, QStringLiteral("widok"), viewFormat);

    ini.writeString(Key::reservation, QStringLiteral("drukarka"), reservationPrinter);
    ini.writeBool(Key::reservation, QStringLiteral("drukuj"), printReservationSlips);

    ini.writeString(Key::history, QStringLiteral("id"), lastCatalogue);
    ini.writeBool(Key::history, QStringLiteral("pytaj"), askForLastCatalogue);
    ini.writeBool(Key::pictures, QStringLiteral("dopasuj"), fitPicturesToScreen);
    ini.writeString(Key::criteria, QStringLiteral("plik"), criteriaFile);
}

QString ProgramSettings::expandedMultimediaPath() const
{
    return m_expandedMultimediaPath;
}

void ProgramSettings::raiseListRowHeight()
{
    // This only ever raises the height: a height already above the minimum stays.
    listRowHeight = std::max(listRowHeight, kMinimumListRowHeight);
}

QString ProgramSettings::prunedReportValues(const QString &values)
{
    // Every name and every value ends with "|": the part after the last "|" is unfinished, and
    // so is a name left without its value.
    const QStringList parts = values.split(QLatin1Char('|'));
    // Example: "a|1|b|2|c" splits into five parts with four finished, keeps the pairs a,1 and b,2,
    // and gives "a|1|b|2|". "a|1|b|" keeps only "a|1|", and an empty text gives empty.
    const qsizetype finished = parts.size() - 1;
    QString kept;
    for (qsizetype i = 0; i + 1 < finished; i += 2) {
        const QString &name = parts[i];
        const QString &value = parts[i + 1];
        // A name of 20 characters or more, or a value of 100 or more, drops the whole pair.
        if (name.size() >= 20 || value.size() >= 100)
            continue;
        kept += name + QLatin1Char('|') + value + QLatin1Char('|');
    }
    return kept;
}

int ProgramSettings::keepAliveInterval(int timeoutSeconds, int timeoutMilliseconds)
{
    if (timeoutSeconds > 0)
        return static_cast<int>(std::min<long long>(static_cast<long long>(timeoutSeconds) * 1000, INT_MAX));
    if (timeoutMilliseconds > 0)
        return timeoutMilliseconds;
    // When both keys are zero or negative, the default is used.
    return kDefaultKeepAliveMs;
}

SaveOutcome SaveConfiguration(const QString &configurationFile, const ProgramSettings &settings,
                              const std::function<void(TMultiIniFile &)> &writeOtherSections)
{
    // Nothing is read or written when saving is switched off.
    if (settings.savingSwitchedOff)
        return SaveOutcome::SwitchedOff;
    TMultiIniFile configuration(configurationFile);
    settings.writeTo(configuration);
    // The settings go in first, so the caller's sections may overwrite the same keys.
    if (writeOtherSections)
        writeOtherSections(configuration);
    // Only the result of updateFile decides between Saved and Failed.
    return configuration.updateFile() ? SaveOutcome::Saved : SaveOutcome::Failed;
}
