#pragma once

// What both ACT fuzz targets need: a check that aborts, a folder of their own for included files,
// and a guard that keeps includes inside it, so that no run ever reads the machine's files.
#include <QFile>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <initializer_list>

namespace ActFuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The folder, made once with these files in it.
inline const QString &includeFolder(std::initializer_list<QPair<const char *, QByteArray>> files)
{
    static QTemporaryDir dir;
    static const QString path = [&] {
        require(dir.isValid());
        for (const auto &[name, text] : files) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            require(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        return dir.path();
    }();
    return path;
}

// Names an include line as the compiler reads it; only plain names stay inside the folder.
inline bool includesStayInside(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.contains(QLatin1String("[PLIK ")))
            continue;
        const QString name = trimmed.mid(5, trimmed.size() - 6).trimmed();
        // A NUL in a name only makes the file system layer complain.
        if (name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'~') || name.contains(QChar(0)))
            return false;
    }
    return true;
}

} // namespace ActFuzz
