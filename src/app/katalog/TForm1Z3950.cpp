// The main window's side of the Z39.50 import: the window, its settings in the configuration, the
// server list and the converter plug-ins it is given, and the records it hands to the edit window.
#include "app/katalog/TForm1.h"

#include "import/z3950gui/TOknoZ3950.h"
#include "import/z3950list/ConverterPlugins.h"
#include "import/z3950list/ServerListUpdate.h"
#include "import/z3950list/Z3950ServerList.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "records/gui/TOknoEdycji.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

namespace {

// Every key this file reads or writes lives in this one section of the configuration.
const QString kSection = QStringLiteral("Z3950");

} // namespace

void TForm1::readZ3950Settings(const TMultiIniFile &configuration)
{
    // Fills the settings the window starts from; question and log are read here but
    // writeZ3950Settings writes back only the three Z3950_ keys.
    Z3950WindowSettings &s = *m_z3950Settings;
    s.question = configuration.readString(kSection, QStringLiteral("question"));
    s.logFile = configuration.expand(configuration.readString(kSection, QStringLiteral("log")));
    s.lastServer = configuration.readString(kSection, QStringLiteral("Z3950_KATALOG"));
    s.lastGroup = configuration.readString(kSection, QStringLiteral("Z3950_GRUPA"));
    s.presentation = configuration.readString(kSection, QStringLiteral("Z3950_FORMAT"), QStringLiteral("ALA"));
    m_z3950ListFile = configuration.expand(configuration.readString(kSection, QLatin1String(Z3950ServerList::kListKey),
                                                                    QLatin1String(Z3950ServerList::kListFile)));
    m_z3950ConvertersFile = configuration.expand(configuration.readString(
        kSection, QLatin1String(ConverterPlugins::kConvertersKey), QLatin1String(ConverterPlugins::kConvertersFile)));
    // The default update address is derived from the program's update service address, so
    // m_settings has to be read before this runs.
    const QString service = m_settings.updateServiceAddress;
    m_z3950UpdateAddress = configuration.readString(kSection, QLatin1String(ServerListUpdate::kAddressKey),
                                                    ServerListUpdate::defaultAddress(service));
    // Configured means the list file currently yields at least one server; a list with no entries
    // leaves it false.
    m_z3950Configured = !Z3950ServerList::fromFile(m_z3950ListFile).entries().empty();
}

void TForm1::writeZ3950Settings(TMultiIniFile &configuration) const
{
    // An open window's current choices win over the stored ones, so a save while the window is
    // still open keeps what was picked there.
    if (m_z3950Window)
        *m_z3950Settings = m_z3950Window->settings();
    const Z3950WindowSettings &s = *m_z3950Settings;
    configuration.writeString(kSection, QStringLiteral("Z3950_KATALOG"), s.lastServer);
    configuration.writeString(kSection, QStringLiteral("Z3950_GRUPA"), s.lastGroup);
    configuration.writeString(kSection, QStringLiteral("Z3950_FORMAT"), s.presentation);
}

void TForm1::showZ3950Window()
{
    vesk_files *catalogue = m_session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Nothing opens without a catalogue client and a logged-in user.
    if (!client || !m_session.isLoggedIn())
        return;
    // The window is made once and reused; its onClosed handler copies its settings back so the
    // next save sees them.
    if (!m_z3950Window) {
        m_z3950Window = new TOknoZ3950(this);
        m_z3950Window->setSettings(*m_z3950Settings);
        m_z3950Window->onClosed = [this](const Z3950WindowSettings &settings) { *m_z3950Settings = settings; };
    }
    // The services are rebuilt on every call, so each showing uses the current list file, update
    // address and the catalogue's server parameters.
    TOknoZ3950::Services services;
    services.sources = [this] {
        // The list is re-read from disk each time the window asks, so its warnings appear again
        // with each reload.
        const Z3950ServerList list = Z3950ServerList::fromFile(m_z3950ListFile);
        for (const QString &warning : list.warnings())
            Messages::showWarning(QStringLiteral("Import Z39.50: ") + warning);
        std::vector<Z3950Source> sources;
        for (const Z3950ServerEntry &entry : list.entries())
            sources.push_back({entry.id, entry.group, entry.server});
        return sources;
    };
    services.updateList = [this] {
        ServerListUpdateRequest request;
        request.address = m_z3950UpdateAddress;
        request.listFile = m_z3950ListFile;
        // An empty address is refused before any download is started.
        if (request.address.isEmpty()) {
            Messages::showError(ServerListUpdate::connectionError(QStringLiteral("nie podano adresu serwisu aktualizacji")));
            return false;
        }
        ServerListUpdateResult result;
        // The download runs as a long operation; only result.updated decides success, not the
        // return value of runAndWait.
        LongOperation::instance().runAndWait(QStringLiteral("Trwa pobieranie danych"), false,
                                             [&] { result = ServerListUpdate::run(request); });
        if (!result.updated) {
            Messages::showError(result.message);
            return false;
        }
        // A successful update with zero servers still counts as done but leaves the import marked
        // as not configured.
        m_z3950Configured = result.servers > 0;
        return true;
    };
    services.catalogueHasFormat = !client->serverParameter(QStringLiteral("format")).isEmpty();
    const QString formats = client->serverParameter(QStringLiteral("rekordy"));
    const QString convertersFile = m_z3950ConvertersFile;
    const QString configurationFile = m_configurationFile;
    // Each call re-reads the configuration file and the converters file, so edits to either take
    // effect without reopening the window.
    auto plugins = [convertersFile, configurationFile] {
        const TMultiIniFile configuration(configurationFile);
        return ConverterPlugins::fromFile(convertersFile,
                                          [&configuration](const QString &text) { return configuration.expand(text); });
    };
    // Conversion is possible only when a converter declared for "U" matches the server's "rekordy"
    // parameter.
    services.canConvert = [plugins, formats] { return plugins().find(QStringLiteral("U"), formats).has_value(); };
    services.convert = [plugins, formats](const QByteArray &record) -> std::optional<QByteArray> {
        const ConverterPlugins declared = plugins();
        const std::optional<ConverterDeclaration> found = declared.find(QStringLiteral("U"), formats);
        if (!found)
            return std::nullopt;
        // What the plug-in says comes prefixed "Z3950: " and is shown even when it succeeds.
        QStringList messages;
        // messages gathers what loading reports and said what the plug-in reports through its
        // callback; both are joined after conversion.
        QStringList said;
        const std::unique_ptr<LoadedConverter> loaded =
            declared.load(*found, &messages, [&said](const QString &message) { said << message; });
        if (!loaded) {
            Messages::showError(messages.join(u'\n'));
            return std::nullopt;
        }
        std::optional<QByteArray> converted = loaded->convert(record);
        messages << said;
        // A failed conversion shows only the converter's last error; a successful one still shows
        // everything gathered as a single warning.
        if (!converted)
            Messages::showError(loaded->lastError());
        else if (!messages.isEmpty())
            Messages::showWarning(messages.join(u'\n'));
        return converted;
    };
    services.openRecord = [this](my_record &record, const QString &importName) {
        // The kind is the record's identifier, or else the second character of the import name, so
        // an import name "xB" gives "B"; only its first letter is checked against the forms.
        const QString kind = record.identifier().isEmpty() ? importName.mid(1, 1) : record.identifier();
        if (!m_editWindow->isInitialized() || !m_editWindow->kindAvailable(kind.left(1))) {
            Messages::showError(QStringLiteral("Brak formularza dla rekordów rodzaju \"") + kind + u'"');
            return false;
        }
        m_editWindow->newRecordFromImport(importName, kind, record);
        m_editWindow->showWindow();
        m_editWindow->raise();
        m_editWindow->activateWindow();
        return true;
    };
    services.saveRecord = [this](my_record &record, const QString &importName) -> std::optional<QString> {
        const QString kind = (record.identifier().isEmpty() ? importName.mid(1, 1) : record.identifier()).left(1);
        TEdycja *records = m_editWindow->records();
        if (!records || !m_editWindow->kindAvailable(kind)) {
            Messages::showError(QStringLiteral("Brak formularza dla rekordów rodzaju \"") + kind + u'"');
            return std::nullopt;
        }
        const TEdycja::Saved saved = records->save(kind, record);
        if (!saved.ok) {
            // Refused: the record goes to the edit window with the server's errors, to be mended
            // and saved there.
            if (!saved.message.isEmpty())
                Messages::showError(saved.message);
            m_editWindow->newRecordFromImport(importName, kind, record);
            m_editWindow->showWindow();
            return std::nullopt;
        }
        // On success the new number is shown, passed to recordChanged with an empty previous
        // number, and returned to the window.
        Messages::showInformation(QStringLiteral("Rekord został zapisany.\n\r") + saved.number);
        recordChanged(QString(), saved.number);
        return saved.number;
    };
    m_z3950Window->setServices(std::move(services));
    // Sources are reloaded after the new services are set, so the reload uses this call's list
    // callback.
    m_z3950Window->reloadSources();
    m_z3950Window->show();
    m_z3950Window->raise();
    m_z3950Window->activateWindow();
}

void TForm1::closeZ3950Window()
{
    if (!m_z3950Window)
        return;
    // The settings are copied after close, so they are kept even if onClosed did not run; the
    // window is then deleted and the pointer cleared so the next showZ3950Window makes a new one.
    m_z3950Window->close();
    *m_z3950Settings = m_z3950Window->settings();
    delete m_z3950Window;
    m_z3950Window = nullptr;
}
