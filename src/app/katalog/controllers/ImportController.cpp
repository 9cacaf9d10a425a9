// Import in the main window (MARC 21 files and Z39.50): see ImportController.h.
#include "app/katalog/controllers/ImportController.h"

#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/controllers/AreaServices.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "act/client/ClientActCatalogue.h"
#include "import/duplicates/ServerCatalogueLookup.h"
#include "import/gui/TOknoImportu.h"
#include "import/z3950gui/TOknoZ3950.h"
#include "import/z3950list/ConverterPlugins.h"
#include "import/z3950list/ServerListUpdate.h"
#include "import/z3950list/Z3950ServerList.h"
#include "net/ConnectionGate.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/jobs/LongOperation.h"
#include "session/messages/Messages.h"

namespace {

using A = MainWindowAction;

const QString kSection = QStringLiteral("Z3950");

} // namespace

// The settings object exists from construction on, so readSettings and writeSettings can
// dereference it before any Z39.50 window is made.
ImportController::ImportController(MainWindowContext &context, RecordEditing &editing)
    : m_context(context), m_editing(editing), m_z3950Settings(std::make_unique<Z3950WindowSettings>())
{
    const MainWindowActions &controls = context.windowActions();
    // "Z39.50" under fetching and the window command open the same window. "Plik Marc 21" and the
    // import-window command do the same for the import window.
    controls.onTriggered(A::FetchZ3950, this, [this] { showZ3950Window(); });
    controls.onTriggered(A::FetchOtherCatalogues, this, [] {
        // The import from other catalogues of the system is not part of this version.
        Messages::showInformation(MainWindowText::unavailable.toString() + MainWindowText::fetchOtherCatalogues.toString());
    });
    controls.onTriggered(A::FetchMarcFile, this, [this] { showImportWindow(); });
    controls.onTriggered(A::ShowZ3950Window, this, [this] { showZ3950Window(); });
    controls.onTriggered(A::ShowImportWindow, this, [this] { showImportWindow(); });
}

ImportController::~ImportController() = default;

void ImportController::stateInputs(MainWindowInputs &inputs) const
{
    // This flag is set by readSettings when the server list file has entries. A successful list
    // update also sets it, true only when the new list has servers.
    inputs.z3950Configured = m_z3950Configured;
}

bool ImportController::mayClose()
{
    // Closing is refused only while an import window exists and is importing.
    if (!m_importWindow || !m_importWindow->isImporting())
        return true;
    Messages::showError(QStringLiteral("Trwa import rekordów. Najpierw należy go zakończyć albo przerwać."));
    return false;
}

void ImportController::recordChanged(const QString &oldName, const QString &newNumber)
{
    // A save from the edit window under the shown import's name is noted here. It is reported
    // later, when that record's tab goes, through openRecordsChanged.
    if (m_pendingImport && oldName == m_pendingImport->name) {
        m_pendingImport->saved = true;
        m_pendingImport->number = newNumber;
    }
    // The Z39.50 window hears only of saves that had an old name. Saves made directly with an
    // empty old name, such as saveRecord's, are not passed to it.
    if (m_z3950Window && !oldName.isEmpty())
        m_z3950Window->recordSaved(oldName, newNumber);
}

// --- MARC 21 files ----------------------------------------------------------------------------------

void ImportController::showImportWindow()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Both import windows need the current client and a login. Otherwise the command does nothing.
    if (!client || !m_context.session().isLoggedIn())
        return;
    // The window is made once and kept. On later shows only its services are replaced, and closing
    // it keeps its options for the next show and for writeSettings.
    if (!m_importWindow) {
        m_importWindow = new TOknoImportu(m_context.dialogParent());
        m_importWindow->setOptions(m_importOptions);
        m_importWindow->onClosed = [this](const ImportOptions &options) { m_importOptions = options; };
        m_importWindow->onFinished = [this](const ImportCounts &) { m_context.refreshIndexes(); };
    }
    // The services are rebuilt on every show, so they refer to the client and act catalogue of the
    // login that is current now.
    TOknoImportu::Services services;
    services.client = client;
    services.catalogue = m_editing.actCatalogue();
    services.formularze = client->serverParameter(QStringLiteral("formularze"));
    services.showRecord = [this](my_record &record, const QString &name, std::function<void(bool, const QString &)> done) {
        showImportedRecord(record, name, std::move(done));
    };
    if (const FileDialogs::Chooser &chooser = m_context.files().chooser())
        services.chooseFile = [chooser](const QString &caption, const QString &filter, bool save, const QString &start) {
            return chooser(save, caption, start, filter);
        };
    services.importing = [this](bool running) { importRunning(running); };
    m_importWindow->setServices(std::move(services));
    m_importWindow->show();
    m_importWindow->raise();
    m_importWindow->activateWindow();
}

void ImportController::importRunning(bool running)
{
    // The worker has the connection: the indexes wait for it, and nothing in this window that
    // talks to the server can be started meanwhile.
    if (running)
        m_importHold = std::make_unique<ConnectionGate::Hold>();
    else
        m_importHold.reset();
    // The main window's controls follow the import: disabled when it starts, enabled again when it
    // ends.
    m_context.setControlsEnabled(!running);
}

void ImportController::showImportedRecord(my_record &record, const QString &name,
                                          std::function<void(bool, const QString &)> done)
{
    // Without a prepared edit window the import is answered at once: not saved, with no number.
    if (!m_editing.editWindow().isInitialized()) {
        done(false, QString());
        return;
    }
    // Only one import record is tracked. Assigning a new one drops the earlier one's callback
    // without calling it.
    m_pendingImport = PendingImport{name, std::move(done), false, QString()};
    // The record kind is the record's identifier or, when that is empty, the second character of
    // the name. For example, "xK17" gives "K".
    m_editing.editWindow().newRecordFromImport(name, record.identifier().isEmpty() ? name.mid(1, 1) : record.identifier(), record);
    m_editing.editWindow().showWindow();
}

void ImportController::openRecordsChanged()
{
    // The record shown during an import is done with once its tab is gone.
    if (!m_pendingImport)
        return;
    // While any tab's sheet still carries the import name, the record stays pending.
    for (int i = 0; i < m_editing.editWindow().tabCount(); ++i)
        if (m_editing.editWindow().sheet(i)->importName() == m_pendingImport->name)
            return;
    // The state is moved out and cleared before done runs, so done may start the next record
    // without its new pending state being wiped.
    PendingImport finished = std::move(*m_pendingImport);
    m_pendingImport.reset();
    finished.done(finished.saved, finished.number);
}

// --- Z39.50 ---------------------------------------------------------------------------------------

void ImportController::readSettings(const TMultiIniFile &configuration)
{
    m_importOptions = ImportOptions::read(configuration);
    Z3950WindowSettings &s = *m_z3950Settings;
    s.question = configuration.readString(kSection, QStringLiteral("question"));
    // The log, the server list file and the converters file are passed through expand(). The list
    // and converter files fall back to their default names.
    s.logFile = configuration.expand(configuration.readString(kSection, QStringLiteral("log")));
    s.lastServer = configuration.readString(kSection, QStringLiteral("Z3950_KATALOG"));
    s.lastGroup = configuration.readString(kSection, QStringLiteral("Z3950_GRUPA"));
    s.presentation = configuration.readString(kSection, QStringLiteral("Z3950_FORMAT"), QStringLiteral("ALA"));
    m_z3950ListFile = configuration.expand(configuration.readString(kSection, QLatin1String(Z3950ServerList::kListKey),
                                                                    QLatin1String(Z3950ServerList::kListFile)));
    m_z3950ConvertersFile = configuration.expand(configuration.readString(
        kSection, QLatin1String(ConverterPlugins::kConvertersKey), QLatin1String(ConverterPlugins::kConvertersFile)));
    const QString service = m_context.programSettings().updateServiceAddress;
    // Without its own key, the update address is derived from the program settings' update service
    // address.
    m_z3950UpdateAddress = configuration.readString(kSection, QLatin1String(ServerListUpdate::kAddressKey),
                                                    ServerListUpdate::defaultAddress(service));
    // Warnings from the list are ignored here. Only whether the file yields any entries counts.
    m_z3950Configured = !Z3950ServerList::fromFile(m_z3950ListFile).entries().empty();
}

void ImportController::writeSettings(TMultiIniFile &configuration)
{
    // An open window's current options and settings take precedence over those kept from its last
    // close.
    if (m_importWindow)
        m_importOptions = m_importWindow->options();
    m_importOptions.write(configuration);
    if (m_z3950Window)
        *m_z3950Settings = m_z3950Window->settings();
    const Z3950WindowSettings &s = *m_z3950Settings;
    // Only the server, group and format are written back. The question, the log and the file names
    // are only read.
    configuration.writeString(kSection, QStringLiteral("Z3950_KATALOG"), s.lastServer);
    configuration.writeString(kSection, QStringLiteral("Z3950_GRUPA"), s.lastGroup);
    configuration.writeString(kSection, QStringLiteral("Z3950_FORMAT"), s.presentation);
}

void ImportController::showZ3950Window()
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    if (!client || !m_context.session().isLoggedIn())
        return;
    if (!m_z3950Window) {
        m_z3950Window = new TOknoZ3950(m_context.dialogParent());
        m_z3950Window->setSettings(*m_z3950Settings);
        m_z3950Window->onClosed = [this](const Z3950WindowSettings &settings) { *m_z3950Settings = settings; };
    }
    TOknoZ3950::Services services;
    // The list file is read again at each call, and each warning is shown as a message of its own.
    services.sources = [this] {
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
        // An empty address fails before any connection is tried.
        if (request.address.isEmpty()) {
            Messages::showError(ServerListUpdate::connectionError(QStringLiteral("nie podano adresu serwisu aktualizacji")));
            return false;
        }
        ServerListUpdateResult result;
        // The update runs under the long-operation window, and this call waits for it to finish.
        LongOperation::instance().runAndWait(QStringLiteral("Trwa pobieranie danych"), false,
                                             [&] { result = ServerListUpdate::run(request); });
        if (!result.updated) {
            Messages::showError(result.message);
            return false;
        }
        m_z3950Configured = result.servers > 0;
        return true;
    };
    // The window is told whether the server's "format" parameter is non-empty.
    services.catalogueHasFormat = !client->serverParameter(QStringLiteral("format")).isEmpty();
    const QString formats = client->serverParameter(QStringLiteral("rekordy"));
    const QString convertersFile = m_z3950ConvertersFile;
    const QString configurationFile = m_context.configurationFile();
    // Converter declarations are read afresh at each use, with the configuration reopened from its
    // file for expand(). Edits to either file therefore apply to the next conversion.
    auto plugins = [convertersFile, configurationFile] {
        const TMultiIniFile configuration(configurationFile);
        return ConverterPlugins::fromFile(convertersFile,
                                          [&configuration](const QString &text) { return configuration.expand(text); });
    };
    // A conversion is possible when some declaration matches "U" and the server's "rekordy"
    // formats.
    services.canConvert = [plugins, formats] { return plugins().find(QStringLiteral("U"), formats).has_value(); };
    services.convert = [plugins, formats](const QByteArray &record) -> std::optional<QByteArray> {
        const ConverterPlugins declared = plugins();
        const std::optional<ConverterDeclaration> found = declared.find(QStringLiteral("U"), formats);
        if (!found)
            return std::nullopt;
        // What the plug-in says comes prefixed "Z3950: " and is shown even when it succeeds.
        QStringList messages;
        // Two lists are kept. messages collects load diagnostics, and said collects what the
        // plug-in reports through its callback.
        QStringList said;
        const std::unique_ptr<LoadedConverter> loaded =
            declared.load(*found, &messages, [&said](const QString &message) { said << message; });
        // A failed load shows only the load diagnostics, as one error.
        if (!loaded) {
            Messages::showError(messages.join(u'\n'));
            return std::nullopt;
        }
        std::optional<QByteArray> converted = loaded->convert(record);
        messages << said;
        // On failure only the converter's last error is shown. On success, the load and plug-in
        // messages are shown together as a warning.
        if (!converted)
            Messages::showError(loaded->lastError());
        else if (!messages.isEmpty())
            Messages::showWarning(messages.join(u'\n'));
        return converted;
    };
    services.openRecord = [this](my_record &record, const QString &importName) {
        const QString kind = record.identifier().isEmpty() ? importName.mid(1, 1) : record.identifier();
        // Only the first character of the kind chooses the form. The same check applies to
        // saveRecord.
        if (!m_editing.editWindow().isInitialized() || !m_editing.editWindow().kindAvailable(kind.left(1))) {
            Messages::showError(QStringLiteral("Brak formularza dla rekordów rodzaju \"") + kind + u'"');
            return false;
        }
        m_editing.editWindow().newRecordFromImport(importName, kind, record);
        m_editing.editWindow().showWindow();
        m_editing.editWindow().raise();
        m_editing.editWindow().activateWindow();
        return true;
    };
    // This path saves through TEdycja without opening the record, unless the server refuses it.
    services.saveRecord = [this](my_record &record, const QString &importName) -> std::optional<QString> {
        const QString kind = (record.identifier().isEmpty() ? importName.mid(1, 1) : record.identifier()).left(1);
        TEdycja *records = m_editing.editWindow().records();
        if (!records || !m_editing.editWindow().kindAvailable(kind)) {
            Messages::showError(QStringLiteral("Brak formularza dla rekordów rodzaju \"") + kind + u'"');
            return std::nullopt;
        }
        const TEdycja::Saved saved = records->save(kind, record);
        if (!saved.ok) {
            // Refused: the record goes to the edit window with the server's errors, to be mended
            // and saved there.
            if (!saved.message.isEmpty())
                Messages::showError(saved.message);
            m_editing.editWindow().newRecordFromImport(importName, kind, record);
            m_editing.editWindow().showWindow();
            return std::nullopt;
        }
        // The other parts of the window learn of the new number with an empty old name.
        Messages::showInformation(QStringLiteral("Rekord został zapisany.\n\r") + saved.number);
        m_context.recordChanged(QString(), saved.number);
        return saved.number;
    };
    // Every record taken ("Pobierz", "Konwertuj", all those marked) is first looked up in the
    // catalogue; a record replaced or given holdings there is told to the rest of the window.
    services.catalogue = std::make_shared<ServerCatalogueLookup>(*client, m_context.programSettings().workingFolder);
    services.recordReplaced = [this](const QString &number) { m_context.recordChanged(QString(), number); };
    services.listFile = m_z3950ListFile;
    m_z3950Window->setServices(std::move(services));
    // Sources are reloaded after setServices, so the window uses the sources callback just
    // installed.
    m_z3950Window->reloadSources();
    m_z3950Window->show();
    m_z3950Window->raise();
    m_z3950Window->activateWindow();
}

void ImportController::closeZ3950Window()
{
    if (!m_z3950Window)
        return;
    // The settings are taken before the window is deleted, so a later window starts from them. The
    // pointer is cleared, so showZ3950Window builds a new one.
    m_z3950Window->close();
    *m_z3950Settings = m_z3950Window->settings();
    delete m_z3950Window;
    m_z3950Window = nullptr;
}

