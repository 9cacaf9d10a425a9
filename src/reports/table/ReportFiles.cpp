#include "reports/table/ReportFiles.h"

#include "net/VeskTextFile.h"

#include <QFile>

namespace ReportFiles {

namespace {

bool readEscapedLines(const QString &fileName, QStringList *lines, QString *error, bool maybeUtf8)
{
    if (!QFile::exists(fileName)) {
        if (error)
            *error = QStringLiteral("Brak pliku: ") + fileName;
        return false;
    }
    if (maybeUtf8) {
        // A description saved by a UTF-8 editor with its byte-order mark reads as UTF-8; without
        // one a description is the program's escaped Windows-1250, whose letters can look like
        // UTF-8 by chance.
        QFile raw(fileName);
        if (raw.open(QIODevice::ReadOnly) && raw.peek(3) == QByteArray("\xEF\xBB\xBF")) {
            raw.read(3);
            const QString text = QString::fromUtf8(raw.readAll());
            for (QString line : text.split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                *lines << line;
            }
            while (!lines->isEmpty() && lines->last().isEmpty())
                lines->removeLast();
            return true;
        }
    }
    VeskTextFile file(fileName, VeskTextFile::Mode::Read);
    if (!file.isOpen()) {
        if (error)
            *error = QStringLiteral("Brak pliku: ") + fileName;
        return false;
    }
    while (!file.atEnd())
        *lines << file.ReadLineDecoded();
    // The line after the last line end is no line.
    while (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

} // namespace

bool readDescription(const QString &fileName, QStringList *lines, QString *error)
{
    lines->clear();
    return readEscapedLines(fileName, lines, error, true);
}

void splitSrp(const QStringList &lines, QStringList *description, QStringList *rows)
{
    // "[END]" as the description reads it, blanks around it allowed, so that what is saved again
    // is the same description followed by the same rows.
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines.size() && end < 0; ++i)
        if (lines[i].trimmed() == QLatin1String("[END]"))
            end = i;
    if (end < 0) {
        *description = lines;
        rows->clear();
        return;
    }
    *description = lines.mid(0, end + 1);
    *rows = lines.mid(end + 1);
    rows->removeAll(QString());
}

bool readSrp(const QString &fileName, QStringList *description, QStringList *rows, QString *error)
{
    QStringList lines;
    // Report files come from the server in the escaped form only.
    if (!readEscapedLines(fileName, &lines, error, false))
        return false;
    splitSrp(lines, description, rows);
    return true;
}

bool readUtf8Rows(const QString &fileName, QStringList *rows, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Brak pliku: ") + fileName;
        return false;
    }
    rows->clear();
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            *rows << line;
    }
    return true;
}

} // namespace ReportFiles
