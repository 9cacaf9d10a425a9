/*
 * One shared instance, created on first use, holds the working folder and the last folder saved
 * into. Save code asks startPath before a dialog and calls remember after a successful save.
 */
#include "reports/kinds/ReportSaveFolder.h"

#include <QDir>
#include <QFileInfo>

ReportSaveFolder &ReportSaveFolder::shared()
{
    static ReportSaveFolder folder;
    return folder;
}

QString ReportSaveFolder::startFolder() const
{
    if (!m_last.isEmpty() && QFileInfo(m_last).isDir())
        return m_last;
    return m_working;
}

QString ReportSaveFolder::startPath(const QString &fileName) const
{
    const QString folder = startFolder();
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

void ReportSaveFolder::remember(const QString &savedFile)
{
    if (savedFile.isEmpty())
        return;
    m_last = QFileInfo(savedFile).absolutePath();
}
