#pragma once

#include <QString>

// Where the save dialogs of reports (the table report's "Zapisz", the report window's RTF) start:
// in the folder the user last saved a report into, and before any save in the working folder,
// where the report's own files are. One for the program, so that every report window agrees.
class ReportSaveFolder
{
public:
    static ReportSaveFolder &shared();

    void setWorkingFolder(const QString &folder) { m_working = folder; }
    QString workingFolder() const { return m_working; }

    // The folder a save dialog starts in: the last one used while it still exists, otherwise the
    // working folder; empty when neither is known (the dialog's own choice).
    QString startFolder() const;
    // The start of a save dialog for a file name: that name in the start folder.
    QString startPath(const QString &fileName) const;
    // A file was saved: its folder is where the next dialog starts.
    void remember(const QString &savedFile);

    // The folder last used, for keeping it in the configuration; a folder read back from there
    // is taken as if just used.
    QString lastFolder() const { return m_last; }
    void setLastFolder(const QString &folder) { m_last = folder; }

private:
    QString m_working;
    QString m_last;
};
