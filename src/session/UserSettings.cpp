/*
 * Reads and writes the per-user INI file through QSettings, opening a fresh QSettings for each
 * call so that each method sees what is on disk. Each write first makes sure that the file exists
 * with owner-only permissions, and its folder too when the folder has to be created here.
 * Afterwards it syncs and tightens the file's permissions again. The hand-over is read from group
 * "Vesk", and its password is removed as it is read; the update-check day is stored under
 * "Update/UpdateCheck" as ISO text.
 */
#include "session/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kHandOverGroup = QStringLiteral("Vesk");
const QString kUpdateCheckKey = QStringLiteral("Update/UpdateCheck");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnly | QFileDevice::ExeOwner;

} // namespace

QString UserSettings::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/katalog/katalog-user.ini");
}

UserSettings::UserSettings(QString fileName) : m_fileName(std::move(fileName)) {}

bool UserSettings::keepPrivate() const
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        // Only a folder created here is restricted; an existing folder keeps whatever permissions
        // it already has.
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    }
    QFile file(m_fileName);
    if (!file.exists()) {
        // Created empty and private before anything is written into it; QSettings keeps the
        // permissions of the file it replaces.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    // The result is whether the file could be set to owner read and write; for an existing file
    // this runs again on every call.
    return file.setPermissions(kOwnerOnly);
}

std::optional<SingleSignOnHandOver> UserSettings::takeHandOver()
{
    if (!QFileInfo::exists(m_fileName))
        return std::nullopt;
    // This is called before QSettings touches the file, and the read goes on whatever it returns.
    keepPrivate();
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(kHandOverGroup);
    // A group with no keys means there is no hand-over, and the file is left untouched.
    if (settings.childKeys().isEmpty())
        return std::nullopt;

    SingleSignOnHandOver handOver;
    handOver.address = settings.value(QStringLiteral("ip")).toString();
    bool ok = false;
    // A port that is missing or not a whole number, e.g. "80a", becomes 0.
    handOver.port = settings.value(QStringLiteral("port")).toString().trimmed().toInt(&ok);
    if (!ok)
        handOver.port = 0;
    handOver.user = settings.value(QStringLiteral("user")).toString();
    if (settings.contains(QStringLiteral("pwd"))) {
        handOver.password = settings.value(QStringLiteral("pwd")).toString();
        // Removing "pwd" here and syncing below makes the password readable once: the next
        // takeHandOver finds no "pwd" and leaves password empty.
        settings.remove(QStringLiteral("pwd"));
    }
    settings.endGroup();
    settings.sync();
    keepPrivate();
    return handOver;
}

bool UserSettings::storeHandOver(const SingleSignOnHandOver &handOver)
{
    if (!keepPrivate())
        return false;
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(kHandOverGroup);
    settings.setValue(QStringLiteral("ip"), handOver.address);
    settings.setValue(QStringLiteral("port"), handOver.port);
    settings.setValue(QStringLiteral("user"), handOver.user);
    if (handOver.password)
        settings.setValue(QStringLiteral("pwd"), *handOver.password);
    else
        settings.remove(QStringLiteral("pwd"));
    settings.endGroup();
    settings.sync();
    // Success needs both a write that QSettings reports as error-free and the owner-only
    // permissions set again afterwards.
    return settings.status() == QSettings::NoError && keepPrivate();
}

QDate UserSettings::lastUpdateCheck() const
{
    if (!QFileInfo::exists(m_fileName))
        return QDate();
    const QSettings settings(m_fileName, QSettings::IniFormat);
    // A missing key or a text not in yyyy-MM-dd form gives an invalid QDate, the same as no check
    // yet.
    return QDate::fromString(settings.value(kUpdateCheckKey).toString(), Qt::ISODate);
}

bool UserSettings::setLastUpdateCheck(const QDate &day)
{
    if (!keepPrivate())
        return false;
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.setValue(kUpdateCheckKey, day.toString(Qt::ISODate));
    settings.sync();
    return settings.status() == QSettings::NoError && keepPrivate();
}
