/*
 * Carries out the commands on a record's attached files. Each command takes what it needs from the
 * host (working folder, chosen file, scan, consent), hands the transfer to the shared TBlobChange
 * or to the client, and then reports. Showing goes through fetchAndShow: it clears the target,
 * fetches with a step the caller gives, checks the result with OpenRule::inspect, renames it to
 * "tmp." plus the settled suffix, and picks the picture window or the host's opener. Add, replace,
 * scan and remove end in finish, which shows any returned message and then refreshes the record.
 */
#include "records/files/AttachedFiles.h"

#include "net/TVeskClient.h"
#include "records/files/FileTypes.h"
#include "records/files/OpenRule.h"
#include "records/files/TBlobChange.h"
#include "session/ProgramPaths.h"
#include "session/messages/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

// The file-type table inspects the file again and reports its own errors, so this only passes its
// result on.
bool AttachedFilesHost::openDocument(const QString &file)
{
    return FileTypes::open(file);
}

// Only an explicit kYes counts as consent; any other answer, the kNo default included, refuses.
bool AttachedFilesHost::confirm(const QString &question)
{
    return Messages::question(question, Messages::kNo) == Messages::kYes;
}

namespace AttachedFiles {

namespace {

// A message of the server, shown as an error; then the record is shown anew.
void finish(AttachedFilesHost &host, const QString &recordKey, const QString &message)
{
    // An empty message means the server accepted the change; the record is refreshed in both cases
    // so the display follows the server.
    if (!message.isEmpty())
        Messages::showError(message);
    host.refreshRecord(recordKey);
}

} // namespace

QString deleteQuestion(const QString &name)
{
    return QStringLiteral("Plik ") + name + QStringLiteral(" zostanie usunięty. Czy jesteś pewien?");
}

bool isPicture(const QString &fileName)
{
    // suffix() is the part after the last dot: "Photo.JPG" gives "jpg", "a.tar.png" gives "png",
    // and a name without a dot gives an empty suffix and false.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png");
}

QString privateFolder(const QString &workingFolder)
{
    return ProgramPaths::privateFolder(workingFolder);
}

QString scanFile(const QString &workingFolder)
{
    // The name is fixed, so scan removes this file before and after each scan.
    return QDir(workingFolder).filePath(QStringLiteral("skan_tmp.jpg"));
}

namespace {

// Fetches the file into the private folder with `fetch` (true when it came; it says why not) and
// shows it by its type.
bool fetchAndShow(AttachedFilesHost &host, const QString &name, const std::function<bool(const QString &target)> &fetch)
{
    const QString folder = privateFolder(host.workingFolder());
    // An empty folder means the private folder could not be made, and nothing is fetched.
    if (folder.isEmpty()) {
        Messages::showError(QStringLiteral("Brak dostępu do folderu roboczego"));
        return false;
    }
    // The local name comes only from temporaryName, so the remote name never becomes a path:
    // "Report.PDF" becomes "tmp.pdf" and "notes" becomes "tmp".
    QString target = QDir(folder).filePath(OpenRule::temporaryName(name));
    // Clearing the target first means a file left by an earlier show is never inspected or shown
    // as if it had just come.
    QFile::remove(target);
    // The fetch step shows its own message; a partly written file is removed.
    if (!fetch(target)) {
        QFile::remove(target);
        return false;
    }
    // The content is read from the local target, while the extension and the messages come from
    // the remote name.
    const OpenRule::Verdict verdict = OpenRule::inspect(target, name);
    if (!verdict.allowed) {
        QFile::remove(target);
        Messages::showError(verdict.message);
        return false;
    }
    // A name without an extension takes the one of its content.
    const QString typed = QDir(folder).filePath(QStringLiteral("tmp.") + verdict.suffix);
    // When the remote name had an extension the suffix is that extension, typed equals target, and
    // nothing is renamed; a bare "tmp" becomes, for example, "tmp.pdf" from its content.
    if (typed != target) {
        // QFile::rename does not overwrite an existing file, so an old file of the typed name is
        // removed first.
        QFile::remove(typed);
        if (!QFile::rename(target, typed)) {
            Messages::showError(QStringLiteral("Brak dostępu do folderu roboczego"));
            return false;
        }
        target = typed;
    }
    // The renamed target carries the settled suffix, so the choice of window follows the content
    // when the name gave no extension.
    if (isPicture(target)) {
        host.showPicture(target);
        return true;
    }
    return host.openDocument(target);
}

} // namespace

bool show(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name)
{
    return fetchAndShow(host, name, [&](const QString &target) {
        // When the client reports itself broken, no "missing file" message is added on top.
        if (TBlobChange::instance().fetch(client, recordKey, name, target))
            return true;
        if (!client.IsBroken())
            Messages::showError(QStringLiteral("Brak pliku ") + name);
        return false;
    });
}

bool showWithParameters(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name,
                        const QString &parameters)
{
    return fetchAndShow(host, name, [&](const QString &target) {
        const QString message = TBlobChange::instance().fetchWithParameters(client, recordKey, name, target, parameters);
        // Success needs both an empty server message and a file on disk; a server message replaces
        // the generic "missing file" text.
        if (message.isEmpty() && QFileInfo::exists(target))
            return true;
        if (!client.IsBroken())
            Messages::showError(message.isEmpty() ? QStringLiteral("Brak pliku ") + name : message);
        return false;
    });
}

void add(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey)
{
    const QString file = host.chooseFile();
    // A cancelled dialog sends nothing and does not refresh.
    if (file.isEmpty())
        return;
    finish(host, recordKey, TBlobChange::instance().add(client, recordKey, file));
}

void replace(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name)
{
    const QString file = host.chooseFile();
    if (file.isEmpty())
        return;
    finish(host, recordKey, TBlobChange::instance().replace(client, recordKey, name, file));
}

void scan(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey)
{
    const QString file = scanFile(host.workingFolder());
    // Removing first means the exists check below sees only a file that this scan wrote.
    QFile::remove(file);
    if (host.scanPage(file) && QFileInfo::exists(file))
        finish(host, recordKey, TBlobChange::instance().add(client, recordKey, file));
    // The scan file is removed whether or not it was attached, after the upload has read it.
    QFile::remove(file);
}

void remove(TVeskClient &client, AttachedFilesHost &host, const QString &recordKey, const QString &name)
{
    // A refusal deletes nothing and skips the refresh.
    if (!host.confirm(deleteQuestion(name)))
        return;
    // The delete goes straight through the client, without the progress window that TBlobChange
    // uses.
    finish(host, recordKey, client.BlobDelete(recordKey, name));
}

} // namespace AttachedFiles
