#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The files a form program may read and write, and the texts it reads and writes them as.
//
// A form program comes from the server, so it reaches only files inside the working folder and
// files the user chose in an open or save dialog; every other name is refused.
class FormServiceFiles
{
public:
    explicit FormServiceFiles(QString workingFolder = {});

    void setWorkingFolder(const QString &folder) { m_workingFolder = folder; }
    const QString &workingFolder() const { return m_workingFolder; }

    // A file the user chose in a dialog: allowed from now on.
    void allow(const QString &fileName);

    // The absolute, cleaned form of a name (a relative one is taken in the working folder), when
    // the program may use it; none otherwise.
    std::optional<QString> permitted(const QString &fileName) const;
    // "Program formularza nie ma dostępu do pliku "…"".
    static QString refusal(const QString &fileName);
    // Files of the working folder a program may not touch: configuration files, programs and
    // scripts (by name, or by being executable), and secrets: the connection log ("log_tcp_*",
    // which records every byte exchanged with the server), certificates and keys (".pem", ".crt",
    // ".key", ".p12" and the like) and password files (a name with "haslo", "hasło", "password" or
    // "passwd").
    static bool guarded(const QString &path);

    // The most a program may read of one file ("FO", "FT", "FH"): the text travels inside the
    // program as a string, twice its size.
    static constexpr qint64 kLargestFile = 16 * 1024 * 1024;
    // "Plik \"name\" jest większy niż 16 MB".
    static QString tooLarge(const QString &fileName);

    // A text file's lines as one text: every "\" is written "\\", every "|" "\|", and each line
    // is followed by "|". The file is read as UTF-8 when it is valid UTF-8, else as Windows-1250.
    static QString encodeLines(const QStringList &lines);
    // The lines of such a text: "|" ends a line, "\|" is a "|" inside it, "\\" a "\"; a "\"
    // before any other character stays as it is.
    static QStringList decodeLines(const QString &text);
    static QString decodeFileText(const QByteArray &bytes);
    static QStringList splitFileLines(const QString &text);

    // The bytes as two upper-case hexadecimal digits each.
    static QString hex(const QByteArray &bytes);

private:
    static QString cleaned(const QString &path);
    static bool inside(const QString &path, const QString &folder);

    QString m_workingFolder;
    QSet<QString> m_allowed;
};
