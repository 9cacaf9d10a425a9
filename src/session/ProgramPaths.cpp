/*
 * Derives the program's folders and file names from the program file path and from configuration
 * values. It tells a system-wide install in a "bin" folder apart from a program in a folder of its
 * own. Folder results end in "/", except the paths returned for the temporary and kept private
 * folders. The private folder is made once per working folder and held in a process-wide table
 * guarded by a mutex.
 */
#include "session/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace ProgramPaths {

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty rather than becoming "/", so a name appended to it stays
    // relative.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString programFolder(const QString &programFilePath)
{
    return withTrailingSeparator(QFileInfo(programFilePath).absolutePath());
}

QString installedDataFolder(const QString &programFolder)
{
    const QDir folder(programFolder);
    // Example: "/usr/bin/" gives "/usr/share/katalog/" when that folder exists; "/usr/local/lib/"
    // gives empty.
    if (folder.dirName() != QLatin1String("bin"))
        return {};
    const QString data = QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("../share/katalog")));
    return QFileInfo(data).isDir() ? withTrailingSeparator(data) : QString();
}

QString userFilesFolder(const QString &programFolder)
{
    if (installedDataFolder(programFolder).isEmpty())
        return programFolder;
    // GenericConfigLocation is the platform's user configuration folder, "~/.config" by default on
    // Linux.
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
           + QStringLiteral("katalog/");
}

QString picturesFolder(const QString &programFolder)
{
    const QString data = installedDataFolder(programFolder);
    return data.isEmpty() ? programFolder : data + QStringLiteral("pictures/");
}

QString configurationFileName(const QString &programFilePath, const std::optional<QString> &commandLineName)
{
    const QString folder = userFilesFolder(programFolder(programFilePath));
    // Examples: "/opt/k/katalog" with no name gives "/opt/k/katalog.ini"; "moj" gives
    // "/opt/k/moj.ini"; "moj.v2" keeps its suffix; a name containing "/" is kept as written,
    // relative or not.
    if (!commandLineName || commandLineName->isEmpty())
        return folder + QFileInfo(programFilePath).completeBaseName() + QStringLiteral(".ini");

    QString name = *commandLineName;
    if (!name.contains(QLatin1Char('/')))
        name = folder + name;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".ini");
    return name;
}

QString fromConfiguration(const QString &path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
}

QString resolveFrom(const QString &baseFolder, const QString &fileName)
{
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName))
        return fileName;
    return withTrailingSeparator(baseFolder) + fileName;
}

QString workingFolder(const QString &expandedValue, const QString &programFolder)
{
    // Backslashes become "/" before the prefix tests, so ".\dane" takes the "./" branch.
    const QString value = fromConfiguration(expandedValue.trimmed());
    QString folder;
    if (value.isEmpty())
        folder = programFolder;
    else if (value.startsWith(QLatin1String("./")))
        folder = withTrailingSeparator(programFolder) + value.mid(2);
    else if (value.startsWith(QLatin1String("../")))
        folder = withTrailingSeparator(programFolder) + value;
    else
        folder = resolveFrom(programFolder, value);
    return withTrailingSeparator(QDir::cleanPath(folder));
}

bool createFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // mkpath also succeeds for a folder that is already there. isDir then rejects a path that is a
    // file.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString privateFolder(const QString &workingFolder)
{
    // The table is keyed by the absolute working folder. Its QTemporaryDir objects live until the
    // process ends and by default remove their folders when destroyed.
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<QTemporaryDir>> folders;
    const std::lock_guard guard(lock);
    const QString key = QDir(workingFolder).absolutePath();
    auto &folder = folders[key];
    // An entry whose creation failed stays invalid and is tried again on the next call. The path
    // returned has no trailing "/".
    if (!folder || !folder->isValid()) {
        folder = std::make_shared<QTemporaryDir>(QDir(key).filePath(QStringLiteral("pliki-XXXXXX")));
        if (!folder->isValid())
            return {};
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder->path();
}

QString keptPrivateFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QFileInfo info(folder);
    // A symbolic link is refused, so the rights are never set on a folder somewhere else.
    if (!info.isDir() || info.isSymLink())
        return {};
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return info.absoluteFilePath();
}

} // namespace ProgramPaths
