/*
 * Keeps a list of remembered settings entries, one per printer, and selects printers through a
 * PrinterSystem. Selection falls back from the remembered settings to a settings file and then to
 * the printer's current settings. Settings files are written with PrinterSettingsFile::format.
 * They are read with parse and then settings, after the target printer, the stored printer and the
 * driver signature have been checked. saveToFile and loadFromFile clear m_error and leave a
 * message in it on failure, and m_current follows the printer last selected.
 */
#include "reports/printers/VeskDefaultPrinter.h"

#include "reports/printers/PrinterSettingsFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString noPrinterMessage(const QString &printer)
{
    return QStringLiteral("Brak drukarki \"%1\"").arg(printer);
}

QString unreadableMessage(const QString &fileName)
{
    return QStringLiteral("Nie można odczytać pliku ustawień drukarki: %1").arg(fileName);
}

QString garbledMessage(const QString &fileName)
{
    return QStringLiteral("Plik ustawień drukarki jest uszkodzony lub ma nieznany format: %1").arg(fileName);
}

// The printer a settings file stands for: the one of exactly the stored name, otherwise the first
// whose name, cut before " on " when it holds one, begins with the stored name (the stored name
// may be a shortened one, and a printer shared from another machine carries that machine's name
// after " on ").
QString matchingPrinter(const QStringList &printers, const QString &stored)
{
    if (printers.contains(stored))
        return stored;
    for (const QString &name : printers) {
        const qsizetype on = name.indexOf(QLatin1String(" on "));
        const QString cut = on >= 0 ? name.left(on) : name;
        if (cut.startsWith(stored))
            return name;
    }
    return QString();
}

} // namespace

VeskDefaultPrinter::VeskDefaultPrinter(PrinterSystem &system)
    : m_system(system)
{
}

QString VeskDefaultPrinter::printerMissingMessage()
{
    return QStringLiteral("Nazwa drukarki zapisanej w pliku nie występuje w systemie");
}

QString VeskDefaultPrinter::driverChangedMessage()
{
    return QStringLiteral("Wielkość zapisanego i aktualnego bufora jest różna. Prawdopodobnie podmieniono sterownik "
                          "drukarki.");
}

// Returns the first entry for the printer, or null. The pointer points into m_entries and is meant
// for immediate use.
const DevModeEnv *VeskDefaultPrinter::settingsOf(const QString &printer) const
{
    for (const DevModeEnv &env : m_entries) {
        if (env.device == printer)
            return &env;
    }
    return nullptr;
}

// When no entry exists, adds one that holds only the device name; every caller then overwrites the
// whole entry at once.
DevModeEnv *VeskDefaultPrinter::entry(const QString &printer)
{
    for (DevModeEnv &env : m_entries) {
        if (env.device == printer)
            return &env;
    }
    m_entries.append(DevModeEnv{});
    m_entries.last().device = printer;
    return &m_entries.last();
}

DevModeEnv VeskDefaultPrinter::capture(const QString &printer, const PrinterSettings &settings) const
{
    DevModeEnv env;
    // The printer's position in the current list, or -1 when it is not listed.
    env.index = int(m_system.printerNames().indexOf(printer));
    env.device = printer;
    env.driver = m_system.driverSignature(printer);
    env.settings = settings;
    env.valid = true;
    return env;
}

bool VeskDefaultPrinter::remember(const QString &printer)
{
    const std::optional<PrinterSettings> current = m_system.currentSettings(printer);
    // No entry is created when the printer has no current settings.
    if (!current)
        return false;
    *entry(printer) = capture(printer, *current);
    return true;
}

bool VeskDefaultPrinter::remember(const QString &printer, const PrinterSettings &settings)
{
    // The settings are taken as given; only the printer must be listed.
    if (!m_system.printerNames().contains(printer))
        return false;
    *entry(printer) = capture(printer, settings);
    return true;
}

bool VeskDefaultPrinter::apply(const DevModeEnv &env)
{
    if (!m_system.apply(env.device, env.settings))
        return false;
    // m_current changes only when the system accepts the printer.
    m_current = env.device;
    return true;
}

bool VeskDefaultPrinter::saveToFile(const QString &printer, const QString &fileName)
{
    m_error.clear();
    // A valid remembered entry takes precedence and is written with the driver signature captured
    // when it was remembered.
    if (const DevModeEnv *env = settingsOf(printer); env && env->valid)
        return writeSettingsFile(printer, env->driver, env->settings, fileName);
    if (const std::optional<PrinterSettings> current = m_system.currentSettings(printer))
        return writeSettingsFile(printer, m_system.driverSignature(printer), *current, fileName);
    m_error = noPrinterMessage(printer);
    return false;
}

bool VeskDefaultPrinter::writeSettingsFile(const QString &printer, const QString &driver, const PrinterSettings &settings,
                                           const QString &fileName)
{
    SavedPrinterSettings saved;
    saved.printer = printer;
    saved.driver = driver;
    saved.settings = settings;
    // QSaveFile replaces the file only on commit, so a failed write leaves an existing file as it
    // was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(PrinterSettingsFile::format(saved)) < 0 || !file.commit()) {
        m_error = QStringLiteral("Błąd zapisywania pliku: %1").arg(fileName);
        return false;
    }
    return true;
}

bool VeskDefaultPrinter::loadFromFile(const QString &printer, const QString &fileName)
{
    m_error.clear();
    const QStringList printers = m_system.printerNames();
    // The target printer is checked before the file is opened, so a missing printer reports the
    // no-printer message even when the file is bad.
    if (!printers.contains(printer)) {
        m_error = noPrinterMessage(printer);
        return false;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = unreadableMessage(fileName);
        return false;
    }
    // Reading one byte over the limit lets parse reject a file that is too large.
    const QByteArray bytes = file.read(PrinterSettingsFile::kMaxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        m_error = unreadableMessage(fileName);
        return false;
    }

    const std::optional<PrinterSettingsFile::Contents> contents = PrinterSettingsFile::parse(bytes);
    if (!contents) {
        m_error = garbledMessage(fileName);
        return false;
    }
    const QString stored = matchingPrinter(printers, contents->printer);
    if (stored.isEmpty()) {
        m_error = printerMissingMessage();
        return false;
    }
    // The settings go to `printer`: its driver must be the one they were written for.
    if (contents->version != PrinterSettingsFile::kVersion || contents->driver != m_system.driverSignature(stored)
        || contents->driver != m_system.driverSignature(printer)) {
        // A version other than kVersion reports the same message as a changed driver.
        m_error = driverChangedMessage();
        return false;
    }
    const std::optional<PrinterSettings> settings = PrinterSettingsFile::settings(*contents);
    if (!settings) {
        m_error = garbledMessage(fileName);
        return false;
    }

    // The entry is replaced only after apply succeeds, so a failed load leaves the remembered
    // settings unchanged.
    const DevModeEnv env = capture(printer, *settings);
    if (!apply(env)) {
        m_error = noPrinterMessage(printer);
        return false;
    }
    *entry(printer) = env;
    return true;
}

PrinterSelection VeskDefaultPrinter::selectByName(const QString &printer, const QString &settingsFile)
{
    PrinterSelection selection;
    if (!m_system.printerNames().contains(printer))
        return selection;

    // A valid remembered entry is applied and nothing else is tried, even when applying it fails.
    if (const DevModeEnv *env = settingsOf(printer); env && env->valid) {
        const DevModeEnv copy = *env;
        if (apply(copy)) {
            selection.result = PrinterSelection::Result::Remembered;
            return selection;
        }
        return selection;
    }

    if (!settingsFile.isEmpty() && QFile::exists(settingsFile)) {
        if (loadFromFile(printer, settingsFile)) {
            selection.result = PrinterSelection::Result::Loaded;
            return selection;
        }
        // A failed load keeps its message, and selection falls through to the printer's current
        // settings.
        selection.message = m_error;
    }

    const std::optional<PrinterSettings> current = m_system.currentSettings(printer);
    // When the current settings cannot be obtained or applied, the load message is dropped as well
    // and a default selection is returned.
    if (!current || !m_system.apply(printer, *current))
        return PrinterSelection{};
    m_current = printer;
    // Refused means that a settings file existed but could not be used, while the printer still
    // prints with its current settings.
    selection.result = selection.message.isEmpty() ? PrinterSelection::Result::Current
                                                   : PrinterSelection::Result::Refused;
    return selection;
}

PrintDialogOutcome VeskDefaultPrinter::afterPrintDialog(const QString &preselected, const QString &chosen,
                                                        const PrinterSettings &chosenSettings,
                                                        const QString &settingsFile)
{
    PrintDialogOutcome outcome;
    outcome.printer = chosen;
    // When the chosen printer is the preselected one and already has an entry, the dialog's
    // settings are not remembered. A different printer, or one without an entry, has them
    // remembered.
    if (chosen != preselected || !settingsOf(chosen))
        remember(chosen, chosenSettings);
    m_current = chosen;
    if (!settingsFile.isEmpty()) {
        // What the dialog was left with is what prints now, remembered or not.
        m_error.clear();
        // outcome.saved is false and outcome.message holds the write error when the file cannot be
        // written.
        outcome.saved = writeSettingsFile(chosen, m_system.driverSignature(chosen), chosenSettings, settingsFile);
        outcome.message = m_error;
    }
    return outcome;
}
