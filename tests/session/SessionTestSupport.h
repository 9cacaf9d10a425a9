/*
 * Helpers shared by the session tests: a gtest printer for QString, the path of the fixture data
 * in the source tree, whole-file write and read, and a recursive copy that puts a fixture folder
 * into a temporary directory. None of them reports failure, and readFile gives an empty array for
 * a file it cannot open.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace SessionTest {

inline QString dataFolder()
{
    // KATALOG_SOURCE_DIR must expand to a string literal, since it is joined to the suffix at
    // compile time; the trailing slash lets callers append a fixture name directly.
    return QStringLiteral(KATALOG_SOURCE_DIR "/tests/session/data/");
}

// Writes bytes to a file, creating its folder; returns the path.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies a fixture folder (recursively) into target.
inline void copyFolder(const QString &source, const QString &target)
{
    QDir().mkpath(target);
    const QDir from(source);
    for (const QFileInfo &entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copyFolder(entry.filePath(), destination);
        else
            QFile::copy(entry.filePath(), destination);
    }
}

} // namespace SessionTest
