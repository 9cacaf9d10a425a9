/*
 * Keeps one folder per upper-cased extension, in the order first remembered, found by a linear
 * scan: remember updates or appends, and folderFor falls back to the working folder.
 */
#include "records/editing/RememberedFolders.h"

#include <QFileInfo>

QString RememberedFolders::extensionOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // "scan.mrc" and "b.MRC" both give ".MRC" and share one entry; "notes" gives ".*".
    return suffix.isEmpty() ? QStringLiteral(".*") : u'.' + suffix.toUpper();
}

void RememberedFolders::remember(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    const QString folder = QFileInfo(fileName).absolutePath();
    for (auto &[known, remembered] : m_entries)
        if (known == extension) {
            remembered = folder;
            return;
        }
    m_entries.emplace_back(extension, folder);
}

QString RememberedFolders::folderFor(const QString &fileName) const
{
    const QString extension = extensionOf(fileName);
    for (const auto &[known, folder] : m_entries)
        if (known == extension)
            return folder;
    return m_workingFolder;
}
