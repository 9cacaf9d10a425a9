// Editing in the main window: see EditingController.h.
#include "app/katalog/controllers/EditingController.h"

#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/FileDialogs.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/rules/FilesPopup.h"
#include "app/katalog/rules/MainWindowState.h"
#include "app/katalog/rules/MainWindowTexts.h"
#include "app/katalog/rules/RecordKinds.h"
#include "act/client/ClientActCatalogue.h"
#include "browse/IndexActionRouter.h"
#include "session/catalogue/vesk_files.h"
#include "browse/gui/Tjpg_form.h"
#include "import/palette/TOknoDiakrytyczne.h"
#include "net/TVeskClient.h"
#include "records/files/FileTypes.h"
#include "records/files/ScanSettings.h"
#include "records/filesgui/FileTypesDialog.h"
#include "records/filesgui/SaneScanner.h"
#include "records/filesgui/TOknoSkanowania.h"
#include "records/gui/FormServiceWindows.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "records/services/FormServices.h"
#include "session/CatalogueSession.h"
#include "session/ProgramSettings.h"
#include "session/TMultiIniFile.h"
#include "session/messages/Messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QUrl>

namespace {

using A = MainWindowAction;

// Configuration sections: the edit window's size and place, and the remembered folders per file
// extension.
const QString kEditWindowSection = QStringLiteral("OKNOED");
const QString kFoldersSection = QStringLiteral("ŚCIEŻKI_PLIKÓW");
const QString kNoRecord = QStringLiteral("Brak wyróżnionego rekordu");

// The program's version as four numbers joined with ".".
QString fourPartVersion()
{
    QStringList parts = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

// Saves a section's settings at once, as the configuration is when they change.
template <class Write>
void writeConfiguration(const QString &file, bool switchedOff, Write write)
{
    // Nothing is written without a configuration file or while saving is switched off; a failed
    // update is reported with the file's last error.
    if (file.isEmpty() || switchedOff)
        return;
    TMultiIniFile configuration(file);
    write(configuration);
    if (!configuration.updateFile())
        Messages::showError(configuration.lastError());
}

} // namespace

// The form program services over the edit window: its dialogs, its records as the editing object
// and the pickers of the record picking area.
struct EditingController::FormServicesState {
    // The services start with an empty Context; installFormServices fills it once, and
    // formServices refreshes its catalogue, editing object and working folder on each request.
    FormServicesState(QWidget *owner, TOknoEdycji &editWindow) : dialogs(owner), editing(editWindow), services(FormServices::Context())
    {
    }
    FormServiceWindows dialogs;
    EditWindowEditing editing;
    FormServices services;
};

// The edit window is created once here and lives for the whole run; the callbacks below tie its
// events to the context and to the picking area.
EditingController::EditingController(MainWindowContext &context)
    : m_context(context), m_editWindow(new TOknoEdycji(context.dialogParent()))
{
    // The count itself is ignored; the context is told only that the open records changed.
    m_editWindow->onTabCount = [this](int) { m_context.openRecordsChanged(); };
    // Until usePicking has been called, "Otwórz" in the edit window does nothing.
    m_editWindow->onOpenRequested = [this] {
        if (m_picking)
            m_picking->openRecordThroughPicker();
    };
    m_editWindow->onDiacritics = [this] { TOknoDiakrytyczne::toggleOrStartKeyboard(m_palette, m_paletteSettings, m_editWindow); };
    // The session asks the edit window for the count each time instead of keeping its own.
    context.session().setOpenRecordCount([this] { return m_editWindow->tabCount(); });
    // The attached files an entry links to ("BLOB", and "PBLOB" fetched with parameters).
    for (const IndexAction::Kind kind : {IndexAction::Kind::AttachedFile, IndexAction::Kind::AttachedFileWithParameters})
        context.router().plug(kind, [this](const IndexAction &action, const EntryRecord &record) { showEntrysFile(action, record); });

    const MainWindowActions &controls = context.windowActions();
    controls.onTriggered(A::OpenRecordButton, this, [this] { openRecordOfGoTo(); });
    controls.onTriggered(A::DeleteRecordButton, this, [this] { deleteRecordOfGoTo(); });
    controls.onTriggered(A::ShowOpenRecordsButton, this, [this] { m_editWindow->showWindow(); });
    controls.onTriggered(A::RecordOpen, this, [this] { askAndOpenRecord(); });
    controls.onTriggered(A::RecordDelete, this, [this] { deleteRecordOfGoTo(); });
    QMenu *files = controls.menu(A::FilesPopup);
    // The popup is rebuilt each time just before it shows, from the record in "Idź do".
    connect(files, &QMenu::aboutToShow, this, [this, files] { fillFilesPopup(files); });
    // Unlike the button, this command does nothing while no record is open.
    controls.onTriggered(A::ShowEditWindow, this, [this] {
        if (m_editWindow->tabCount() > 0)
            m_editWindow->showWindow();
    });
    controls.onTriggered(A::Diacritics, this, [this] {
        TOknoDiakrytyczne::toggleOrStartKeyboard(m_palette, m_paletteSettings, m_context.dialogParent());
    });
    controls.onTriggered(A::FileAssociations, this, [this] { editFileTypes(); });
}

// The callbacks are emptied so that nothing the window or the session calls later reaches this
// object once it is gone.
EditingController::~EditingController()
{
    // The edit window outlives its area by a moment (the window deletes it with its other
    // children); it must not call back into what is gone.
    m_editWindow->onTabCount = {};
    m_editWindow->onOpenRequested = {};
    m_editWindow->onDiacritics = {};
    m_editWindow->setExternalHook({});
    m_context.session().setOpenRecordCount({});
}

// Must come before the first installFormServices: the pickers pointer is copied into the services'
// context only when they are created.
void EditingController::usePicking(RecordPicking &picking, FormServicePickers &pickers)
{
    m_picking = &picking;
    m_pickers = &pickers;
}

// --- settings ---------------------------------------------------------------------------------------

void EditingController::readSettings(const TMultiIniFile &configuration)
{
    WindowGeometry geometry;
    // Size defaults to 780×560; top and left are read only when stored, so placeOn chooses a place
    // on the screen when they are missing.
    geometry.height = configuration.readInteger(kEditWindowSection, QStringLiteral("wysokosc"), 560);
    geometry.width = configuration.readInteger(kEditWindowSection, QStringLiteral("szerokosc"), 780);
    if (configuration.valueExists(kEditWindowSection, QStringLiteral("gora")))
        geometry.top = configuration.readInteger(kEditWindowSection, QStringLiteral("gora"), 0);
    if (configuration.valueExists(kEditWindowSection, QStringLiteral("lewo")))
        geometry.left = configuration.readInteger(kEditWindowSection, QStringLiteral("lewo"), 0);
    geometry.maximised = configuration.readBool(kEditWindowSection, QStringLiteral("stan"), false);
    const QScreen *screen = m_context.dialogParent()->screen();
    // Without a screen, a 1024×768 desktop is assumed for placing the window.
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const WindowGeometry::Position at = geometry.placeOn(desktop.width(), desktop.height());
    // A stored size below 600×400 is raised, e.g. 500×300 becomes 600×400.
    m_editWindow->rememberedGeometry = QRect(at.left, at.top, std::max(geometry.width, 600), std::max(geometry.height, 400));
    m_editWindow->rememberedMaximised = geometry.maximised;
    const double scale = m_context.programSettings().editScale;
    // A zero or negative scale falls back to 1.0.
    m_editWindow->setScale(scale > 0 ? scale : 1.0);
    RememberedFolders::Entries folders;
    for (const TIniEntry &entry : configuration.readSectionValues(kFoldersSection))
        folders.emplace_back(entry.key, entry.value);
    m_editWindow->folders().setEntries(std::move(folders));
    m_paletteSettings = DiacriticsPalette::read(configuration);
    // Documents with no entry of their own open as the desktop would open them.
    FileTypes::setLauncher({{}, [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }});
    FileTypes::shared().load(configuration);
}

void EditingController::writeSettings(TMultiIniFile &configuration)
{
    // While the window is shown, its normal geometry is saved, so a maximised window stores its
    // unmaximised size and the maximised state separately; an invalid rectangle skips the four
    // sizes but still writes the state.
    const QRect geometry = m_editWindow->isVisible() ? m_editWindow->normalGeometry() : m_editWindow->rememberedGeometry;
    if (geometry.isValid()) {
        configuration.writeInteger(kEditWindowSection, QStringLiteral("wysokosc"), geometry.height());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("szerokosc"), geometry.width());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("gora"), geometry.top());
        configuration.writeInteger(kEditWindowSection, QStringLiteral("lewo"), geometry.left());
    }
    configuration.writeBool(kEditWindowSection, QStringLiteral("stan"),
                            m_editWindow->isVisible() ? m_editWindow->isMaximized() : m_editWindow->rememberedMaximised);
    // Erased first, so folders the window no longer remembers do not stay in the file.
    configuration.eraseSection(kFoldersSection);
    for (const auto &[extension, folder] : m_editWindow->folders().entries())
        configuration.writeString(kFoldersSection, extension, folder);
}

// --- catalogue and login ----------------------------------------------------------------------------

void EditingController::catalogueClosing()
{
    // The edit window lets go of the connection before it goes.
    if (m_editWindow->isInitialized())
        m_editWindow->finish();
    // The act catalogue is dropped even when the edit window was never set up.
    m_actCatalogue.reset();
}

// The edit window is set up again only after a login change; the "Add" menu is rebuilt on every
// call from the kinds the window now holds.
void EditingController::rebuild(bool afterLoginChange)
{
    if (afterLoginChange)
        prepareEditWindow();
    // The kinds a form came for after the login; the edit window makes their new records.
    QMenu *add = m_context.windowActions().menu(A::RecordAddMenu);
    add->clear();
    for (const EditKind &kind : m_editWindow->kinds()) {
        const QString code = kind.code;
        // Each item captures its own kind code, so the menu keeps working after this loop ends.
        add->addAction(kind.caption, this, [this, code] { m_editWindow->newRecord(code); });
    }
}

void EditingController::stateInputs(MainWindowInputs &inputs) const
{
    // The open record count is the edit window's number of tabs.
    inputs.openRecordCount = m_editWindow->tabCount();
}

void EditingController::prepareEditWindow()
{
    CatalogueSession &session = m_context.session();
    vesk_files *catalogue = session.catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Without a connection, a login or editing rights, an initialised window is finished, and the
    // act catalogue is released only when finish reports success.
    if (!client || !session.isLoggedIn() || !session.editingEnabled()) {
        if (m_editWindow->isInitialized() && m_editWindow->finish())
            m_actCatalogue.reset();
        return;
    }
    TOknoEdycji::Login login;
    login.client = client;
    login.workingFolder = m_context.programSettings().workingFolder;
    // Vesk1 gives generation 1, Vesk2 gives 2, and any other type gives 3.
    login.generation = catalogue->databaseType() == DatabaseType::Vesk1   ? 1
                       : catalogue->databaseType() == DatabaseType::Vesk2 ? 2
                                                                          : 3;
    // The kinds the window can make come from the server's "formularze" and "rekordy" parameters.
    for (const RecordKind &kind : RecordKindsOf(client->serverParameter(QStringLiteral("formularze")),
                                                client->serverParameter(QStringLiteral("rekordy"))))
        login.kinds.emplace_back(kind.kind, kind.caption);
    login.version = client->serverParameter(QStringLiteral("wersja"));
    login.base = client->serverParameter(QStringLiteral("base"));
    // Without a "WIAZANIE" program in the catalogue, the link program fields stay at their
    // defaults.
    if (const vesk_programm *link = catalogue->programByCallName(QStringLiteral("WIAZANIE"))) {
        login.linkProgramId = link->id;
        login.linkProgramCallName = link->callName;
    }
    // Both number forms use the catalogue open when they are called; without one the key comes
    // back unchanged.
    login.displayForm = [this](const QString &key) {
        vesk_files *open = m_context.session().catalogue();
        return open ? open->numbers().displayForm(key) : key;
    };
    login.indexForm = [this](const QString &key) {
        vesk_files *open = m_context.session().catalogue();
        return open ? open->numbers().indexForm(key) : key;
    };
    // A new act catalogue is made for each login; the window receives a raw pointer, while this
    // controller owns it and resets it when the catalogue closes.
    m_actCatalogue = std::make_unique<ClientActCatalogue>(*catalogue);
    login.catalogue = m_actCatalogue.get();
    // Every change goes to the context; a deletion, which is an old name with an empty new number,
    // also removes that record from the desk's "Idź do" list.
    m_editWindow->initialize(login, [this](const QString &oldName, const QString &newNumber) {
        // A deleted record (its number, nothing new) leaves the "Idź do" list.
        if (newNumber.isEmpty() && !oldName.isEmpty())
            if (CatalogueDesk *desk = m_context.desk())
                desk->forgetRecords({oldName});
        m_context.recordChanged(oldName, newNumber);
    });
    // Done after initialisation so that the window's EXTERNAL hook is in place for the new login.
    installFormServices();
}

// --- the record commands ----------------------------------------------------------------------------

QString EditingController::kindOfNumber(const QString &number) const
{
    const vesk_files *catalogue = m_context.session().catalogue();
    // Without an open catalogue, the key is read by the third-generation rules.
    return RecordKindOfKey(number, catalogue ? catalogue->databaseType() : DatabaseType::Vesk3);
}

void EditingController::openRecordOfGoTo()
{
    const QString typed = m_context.currentRecord();
    if (typed.isEmpty()) {
        Messages::showError(kNoRecord);
        return;
    }
    // The record's kind is derived from the typed number before the window opens it.
    m_editWindow->openRecord(kindOfNumber(typed), typed);
}

void EditingController::askAndOpenRecord()
{
    // The number of "Idź do", or one asked for when the field is empty.
    if (m_context.currentRecord().isEmpty()) {
        bool given = false;
        const QString number = QInputDialog::getText(m_context.dialogParent(), MainWindowText::recordOpen.toString(),
                                                     QStringLiteral("Numer rekordu:"), QLineEdit::Normal, QString(), &given);
        if (!given || number.trimmed().isEmpty())
            return;
        if (CatalogueDesk *desk = m_context.desk())
            desk->setCurrentRecord(number.trimmed());
    }
    openRecordOfGoTo();
}

void EditingController::deleteRecordOfGoTo()
{
    const QString typed = m_context.currentRecord();
    if (typed.isEmpty()) {
        Messages::showError(kNoRecord);
        return;
    }
    m_editWindow->deleteRecordByNumber(typed);
}

bool EditingController::closeOpenRecords()
{
    // With no tabs open this succeeds at once; otherwise closeAll decides, and a false result
    // means some record stayed open.
    return m_editWindow->tabCount() == 0 || m_editWindow->closeAll();
}

// --- form program services --------------------------------------------------------------------------

void EditingController::installFormServices()
{
    // Every request reads the catalogue open at the time.
    if (!m_formServices) {
        // Built only once; the lambdas below read the settings and the active sheet when they are
        // called, not now.
        m_formServices = std::make_unique<FormServicesState>(m_context.dialogParent(), *m_editWindow);
        FormServicesState &state = *m_formServices;
        // With no list font name configured, the dialogs keep their own font.
        state.dialogs.listFont = [this]() -> std::optional<QFont> {
            if (m_context.programSettings().listFontName.isEmpty())
                return std::nullopt;
            return m_context.listFont();
        };
        // By default the text menus find their variables in the active tab's editors; formServices
        // can swap this for one request.
        state.dialogs.editors = [this]() -> my_editor * {
            const edit_sheet *sheet = m_editWindow->activeSheet();
            return sheet ? sheet->editors() : nullptr;
        };
        FormServices::Context &context = state.services.context();
        context.scale = [this] { return m_editWindow->scale(); };
        context.programVersion = fourPartVersion();
        context.dialogs = &state.dialogs;
        // Copied now, so a later usePicking does not reach services that already exist.
        context.pickers = m_pickers;
        context.folders = &m_editWindow->folders();
    }
    // Set on every call, replacing the hook installed for an earlier login.
    m_editWindow->setExternalHook([this](const QString &request) { return formServices(request); });
}

QString EditingController::formServices(const QString &request, my_editor *editors)
{
    // A request can arrive before any login has installed the services, e.g. from the parameter
    // window, so they are created here on demand.
    if (!m_formServices)
        installFormServices();
    FormServicesState &state = *m_formServices;
    FormServices::Context &context = state.services.context();
    vesk_files *catalogue = m_context.session().catalogue();
    // The catalogue is offered only while it has a client, and the editing object only once it is
    // ready.
    context.catalogue = catalogue && catalogue->client() ? catalogue : nullptr;
    context.editing = state.editing.ready() ? &state.editing : nullptr;
    const QString &workingFolder = m_context.programSettings().workingFolder;
    // The file services are told of the working folder only when it has changed since the previous
    // request.
    if (context.workingFolder != workingFolder) {
        context.workingFolder = workingFolder;
        state.services.files().setWorkingFolder(workingFolder);
    }
    if (!editors)
        return state.services.handle(request);
    // The parameter window's editors for as long as its request runs.
    std::function<my_editor *()> previous = std::exchange(state.dialogs.editors, [editors] { return editors; });
    const QString reply = state.services.handle(request);
    state.dialogs.editors = std::move(previous);
    return reply;
}

// --- attached files ---------------------------------------------------------------------------------

void EditingController::showEntrysFile(const IndexAction &action, const EntryRecord &record)
{
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    // Nothing happens without a connection or with a blank record number.
    if (!client || record.displayNumber.trimmed().isEmpty())
        return;
    // The entry's "!" action is run through the router for this record before the file is fetched.
    m_context.router().perform(IndexAction::parse(QStringLiteral("!")), record);
    // The server is asked with the index form of the displayed number.
    const QString key = catalogue->numbers().indexForm(record.displayNumber.trimmed());
    const QString name = action.fileName.trimmed();
    if (action.kind == IndexAction::Kind::AttachedFile)
        AttachedFiles::show(*client, *this, key, name);
    else
        AttachedFiles::showWithParameters(*client, *this, key, name, QString());
}

void EditingController::fillFilesPopup(QMenu *popup)
{
    // Built when it opens: it depends on the record in "Idź do" and on what the server says of it.
    popup->clear();
    // Cleared first, so items from the previous opening never stay; with no connection or no
    // record in "Idź do" the popup is left empty.
    vesk_files *catalogue = m_context.session().catalogue();
    TVeskClient *client = catalogue ? catalogue->client() : nullptr;
    const QString typed = m_context.currentRecord();
    if (!client || typed.isEmpty())
        return;
    const QString key = catalogue->numbers().indexForm(typed);
    QMenu *add = popup->addMenu(MainWindowText::addFile.toString());
    // Each add item becomes a command: AnyFile becomes Add, Scan becomes Scan, and anything else
    // becomes Replace of the named file.
    const auto added = FilesPopup::addItems(client->serverParameters(), key, client->serverParameter(QStringLiteral("wersja")),
                                            [client](const QString &k) { return client->BlobStructure(k); });
    for (const FilesPopup::AddItem &item : added)
        fileItem(add, item.caption,
                 item.action == FilesPopup::AddItem::Action::AnyFile ? FileCommand::Add
                 : item.action == FilesPopup::AddItem::Action::Scan  ? FileCommand::Scan
                                                                     : FileCommand::Replace,
                 key, item.fileName);
    // Each file the record carries appears twice, once under delete and once under fetch.
    const QStringList carried = FilesPopup::carriedFiles(key, [client](const QString &k) { return client->BlobList(k); });
    QMenu *remove = popup->addMenu(MainWindowText::deleteFile.toString());
    QMenu *fetch = popup->addMenu(MainWindowText::fetchFile.toString());
    for (const QString &name : carried) {
        fileItem(remove, name, FileCommand::Delete, key, name);
        fileItem(fetch, name, FileCommand::Show, key, name);
    }
}

void EditingController::fileItem(QMenu *menu, const QString &caption, FileCommand command, const QString &key, const QString &name)
{
    // The key and name are captured by value, and the client is looked up again on click, because
    // the connection may have closed since the popup was built.
    menu->addAction(caption, this, [this, command, key, name] {
        vesk_files *catalogue = m_context.session().catalogue();
        TVeskClient *client = catalogue ? catalogue->client() : nullptr;
        if (!client)
            return;
        switch (command) {
        case FileCommand::Show:
            AttachedFiles::show(*client, *this, key, name);
            break;
        case FileCommand::Add:
            AttachedFiles::add(*client, *this, key);
            break;
        case FileCommand::Replace:
            AttachedFiles::replace(*client, *this, key, name);
            break;
        case FileCommand::Scan:
            AttachedFiles::scan(*client, *this, key);
            break;
        case FileCommand::Delete:
            AttachedFiles::remove(*client, *this, key, name);
            break;
        }
    });
}

QString EditingController::workingFolder() const
{
    return m_context.programSettings().workingFolder;
}

void EditingController::showPicture(const QString &file)
{
    // The picture window lives only for this call; fitting to the screen follows the program
    // setting.
    Tjpg_form window(m_context.dialogParent());
    window.showFile(file, m_context.programSettings().fitPicturesToScreen);
}

QString EditingController::chooseFile()
{
    return m_context.files().choose(false, QStringLiteral("Wybierz plik"), QString(), QStringLiteral("Dowolny plik (*)"));
}

bool EditingController::scanPage(const QString &targetFile)
{
    // Scanner settings are read from the configuration file each time a page is scanned.
    ScanSettings settings = ScanSettings::read(TMultiIniFile(m_context.configurationFile()));
    bool attached = false;
    {
        // The block ends the window and the scanner before the settings are written back.
        SaneScanner scanner;
        TOknoSkanowania window(scanner, settings, m_context.dialogParent());
        attached = window.runForFile(targetFile);
    }
    // Settings are saved whether or not a page was attached, so changes made in the scanning
    // window are kept.
    writeConfiguration(m_context.configurationFile(), m_context.programSettings().savingSwitchedOff,
                       [&settings](TMultiIniFile &configuration) { settings.write(configuration); });
    return attached;
}

void EditingController::refreshRecord(const QString &recordKey)
{
    // Reported as a change with no old name, which the edit window's callback would treat as
    // neither a rename nor a deletion.
    m_context.recordChanged(QString(), recordKey);
}

void EditingController::editFileTypes()
{
    // The file types are saved only when the dialog reports an edit.
    if (!FileTypesDialog::edit(FileTypes::shared(), m_context.dialogParent()))
        return;
    writeConfiguration(m_context.configurationFile(), m_context.programSettings().savingSwitchedOff,
                       [](TMultiIniFile &configuration) { FileTypes::shared().save(configuration); });
}
