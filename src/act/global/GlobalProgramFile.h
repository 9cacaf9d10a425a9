#pragma once

#include <QString>
#include <QStringList>

// Program files ("*.apr"): plain text lines in the system's 8-bit code page (Windows-1250, with
// the escapes of the catalogue's text files for any other character). A file that is valid UTF-8
// with characters beyond ASCII is read as UTF-8, so programs written in an ordinary editor work too.
namespace GlobalProgramFile {

// "Błąd czytania pliku " and "Błąd zapisu do pliku ", each followed by the file name.
QString readError(const QString &fileName);
QString writeError(const QString &fileName);

struct Read {
    QStringList lines; // the lines read, also those before a read error
    bool ok = false;
};
Read read(const QString &fileName);
// The file is created anew; every line is written followed by CR LF.
bool write(const QString &fileName, const QStringList &lines);

} // namespace GlobalProgramFile
