#pragma once

#include <QString>
#include <QStringList>

// Reading the files a table report comes from.
namespace ReportFiles {

// What a report without a row (or a text report without a line) tells the user instead of
// showing nothing at all.
inline QString emptyReportMessage()
{
    return QStringLiteral("Zestawienie jest puste");
}

// A description file: an escaped text file, one description line a line. False with
// "Brak pliku: " + the name when it cannot be read.
bool readDescription(const QString &fileName, QStringList *lines, QString *error);

// An SRP file: description lines up to and including the first line "[END]", data rows after it.
// A file without "[END]" is all description (and the report built from it says so).
bool readSrp(const QString &fileName, QStringList *description, QStringList *rows, QString *error);
void splitSrp(const QStringList &lines, QStringList *description, QStringList *rows);

// A rows file of katalog-tool: UTF-8 text, one row a line, empty lines skipped.
bool readUtf8Rows(const QString &fileName, QStringList *rows, QString *error);

} // namespace ReportFiles
