// The main window's part in attached files: the commands of the files popup ("Pliki
// multimedialne") on the record of the "Idź do" field, and "Ustawienia" → "Skojarzenia plików".
#include "app/katalog/TForm1.h"

#include "browse/gui/Tjpg_form.h"
#include "net/TVeskClient.h"
#include "records/files/AttachedFiles.h"
#include "records/files/FileTypes.h"
#include "records/files/ScanSettings.h"
#include "records/filesgui/FileTypesDialog.h"
#include "records/filesgui/SaneScanner.h"
#include "records/filesgui/TOknoSkanowania.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace {

// The window's answers to what the commands ask, as functions.
struct WindowFilesHost : AttachedFilesHost {
    // Each override forwards to a function member. fileItem fills in the folder and all four
    // functions before a command runs; calling one left empty would throw std::bad_function_call.
    QString workingFolder() const override { return folder; }
    void showPicture(const QString &file) override { picture(file); }
    QString chooseFile() override { return choose(); }
    bool scanPage(const QString &targetFile) override { return scanInto(targetFile); }
    void refreshRecord(const QString &recordKey) override { refresh(recordKey); }

    QString folder;
    std::function<void(const QString &)> picture;
    std::function<QString()> choose;
    std::function<bool(const QString &)> scanInto;
    std::function<void(const QString &)> refresh;
};

// Saves a section's settings at once, as the configuration is when they change.
template <class Write>
void writeConfiguration(const QString &file, bool switchedOff, Write write)
{
    // With no configuration file, or with saving switched off, nothing is written and the change
    // stays in memory only.
    if (file.isEmpty() || switchedOff)
        return;
    TMultiIniFile configuration(file);
    write(configuration);
    // A failed write is reported once and not retried.
    if (!configuration.updateFile())
        Messages::showError(configuration.lastError());
}

} // namespace

void TForm1::loadFileTypes(const TMultiIniFile &configuration)
{
    // Documents with no entry of their own open as the desktop would open them.
    FileTypes::setLauncher({{}, [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }});
    FileTypes::shared().load(configuration);
}

void TForm1::editFileTypes()
{
    // A cancelled dialog saves nothing.
    if (!FileTypesDialog::edit(FileTypes::shared(), this))
        return;
    writeConfiguration(m_configurationFile, m_settings.savingSwitchedOff,
                       [](TMultiIniFile &configuration) { FileTypes::shared().save(configuration); });
}

QAction *TForm1::fileItem(QMenu *menu, const QString &caption, FileCommand command, const QString &key, const QString &name)
{
    // The command, key and name are fixed when the item is made. The catalogue and client are
    // looked up only when it is triggered.
    return menu->addAction(caption, this, [this, command, key, name] {
        vesk_files *catalogue = m_session.catalogue();
        TVeskClient *client = catalogue ? catalogue->client() : nullptr;
        // With no open catalogue or no connection, the item does nothing.
        if (!client)
            return;
        WindowFilesHost host;
        host.folder = m_settings.workingFolder;
        host.picture = [this](const QString &file) {
            Tjpg_form window(this);
            window.showFile(file, m_settings.fitPicturesToScreen);
        };
        host.choose = [this] {
            return m_files->choose(false, QStringLiteral("Wybierz plik"), QString(), QStringLiteral("Dowolny plik (*)"));
        };
        host.scanInto = [this](const QString &target) {
            // Scan settings are read from the configuration for each scan and written back
            // afterwards, even if no page was attached.
            ScanSettings settings = ScanSettings::read(TMultiIniFile(m_configurationFile));
            bool attached = false;
            {
                // The scanner and window sit in their own block, so both are destroyed before the
                // settings are written.
                SaneScanner scanner;
                TOknoSkanowania window(scanner, settings, this);
                attached = window.runForFile(target);
            }
            writeConfiguration(m_configurationFile, m_settings.savingSwitchedOff,
                               [&settings](TMultiIniFile &configuration) { settings.write(configuration); });
            return attached;
        };
        // A changed attachment is reported as a record change with no old name, with the record's
        // key as the new number.
        host.refresh = [this](const QString &recordKey) { recordChanged(QString(), recordKey); };
        // Show, Replace and Delete act on the named file. Add and Scan need only the record key.
        switch (command) {
        case FileCommand::Show:
            AttachedFiles::show(*client, host, key, name);
            break;
        case FileCommand::Add:
            AttachedFiles::add(*client, host, key);
            break;
        case FileCommand::Replace:
            AttachedFiles::replace(*client, host, key, name);
            break;
        case FileCommand::Scan:
            AttachedFiles::scan(*client, host, key);
            break;
        case FileCommand::Delete:
            AttachedFiles::remove(*client, host, key, name);
            break;
        }
    });
}
