/*
 * Remembers, per source file, how many records an import got through, so a later run can skip
 * them. Each file's group holds its absolute path, size, modification time and count. resumeFor()
 * trusts the count only while all three still match.
 */
#include "import/run/ImportResumePoints.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A group name for a file: its absolute path, hashed, since paths hold what settings keys may not.
QString groupOf(const QFileInfo &file)
{
    // A SHA-1 in hex is 40 characters, so every group reads "plik-" followed by 40 hex digits.
    return QStringLiteral("plik-")
           + QString::fromLatin1(QCryptographicHash::hash(file.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

QString ImportResumePoints::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/katalog/katalog-import.ini");
}

ImportResumePoints::ImportResumePoints(QString fileName) : m_fileName(std::move(fileName)) {}

int ImportResumePoints::resumeFor(const QString &file) const
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || !QFileInfo::exists(m_fileName))
        return 0;
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(groupOf(info));
    // A differing path, size or time means the file is not the one counted, so the import starts
    // at 0.
    if (settings.value(QStringLiteral("plik")).toString() != info.absoluteFilePath()
        || settings.value(QStringLiteral("rozmiar")).toLongLong() != info.size()
        || settings.value(QStringLiteral("zmieniony")).toLongLong() != info.lastModified().toMSecsSinceEpoch())
        return 0;
    // A missing or negative count gives 0.
    return std::max(0, settings.value(QStringLiteral("rekordy")).toInt());
}

bool ImportResumePoints::remember(const QString &file, int records)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return false;
    // Creates the folder first, since on first use it may not exist.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(groupOf(info));
    settings.setValue(QStringLiteral("plik"), info.absoluteFilePath());
    settings.setValue(QStringLiteral("rozmiar"), info.size());
    settings.setValue(QStringLiteral("zmieniony"), info.lastModified().toMSecsSinceEpoch());
    settings.setValue(QStringLiteral("rekordy"), records);
    settings.endGroup();
    settings.sync();
    // sync() writes at once, so status() reports whether the file could actually be written.
    return settings.status() == QSettings::NoError;
}
