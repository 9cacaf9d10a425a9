#pragma once

#include <QString>

#include <utility>
#include <vector>

// The folder a file of each extension was last opened from or saved to, so that the next file
// dialog for such a file starts there. The extension is the file's own in upper case (".MRC"),
// ".*" for a file without one.
class RememberedFolders
{
public:
    using Entries = std::vector<std::pair<QString, QString>>; // extension, folder

    static QString extensionOf(const QString &fileName);

    void setWorkingFolder(const QString &folder) { m_workingFolder = folder; }
    // Replaces the entry for the file's extension, or appends one.
    void remember(const QString &fileName);
    // The entry's folder, or the working folder when there is none.
    QString folderFor(const QString &fileName) const;

    const Entries &entries() const { return m_entries; }
    void setEntries(Entries entries) { m_entries = std::move(entries); }

private:
    QString m_workingFolder;
    Entries m_entries;
};
