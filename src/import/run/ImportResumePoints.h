#pragma once

#include <QString>

// Where each file's import may go on: the number of records read from it, kept for the file as
// it was then (its name, size and time of change), so that a later run, or the window after a
// crash, starts where the last one stopped, and a file that has changed since starts afresh.
// Kept in a settings file of its own, written as the import goes.
class ImportResumePoints
{
public:
    // The file under the user's configuration folder: katalog/katalog-import.ini.
    static QString defaultFileName();

    explicit ImportResumePoints(QString fileName = defaultFileName());

    // The records to skip in the file; 0 for a file not met before or changed since.
    int resumeFor(const QString &file) const;
    // Remembers how far the file has been read; false when the settings cannot be written.
    bool remember(const QString &file, int records);

private:
    QString m_fileName;
};
