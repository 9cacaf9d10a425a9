#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The kinds of report the catalogue offers ("lan"), where the server writes a report and what
// it runs over. Nothing here talks to the server or opens windows.
namespace ReportKinds {

enum class Kind { Text, Format, Card, Labels, Table, File, Unknown };

// "TEXT", "FORMAT", "KARTA", "ETYKIETA", "TABELA", "PLIK", written exactly so; anything else
// (lower case too) is Unknown.
Kind kindOf(const QString &language);
// "Nieznany typ zestawienia \"kind\"".
QString unknownKindMessage(const QString &language);
// "TEXT_REPORT: ", "SPEC_REPORT: ", "CARD_REPORT: ", "BARC_REPORT: " + "Brak pliku roboczego
// zestawienia"; empty for the kinds without such a message.
QString missingFileMessage(Kind kind);

// The working file. For "PLIK" its name comes from the report's file pattern with "*" replaced
// by "raport"; the name is the server's, so it must be a plain file name (no folders, no "..", no
// drive, no control characters), and the file goes to the program's private folder inside the
// working folder (ProgramPaths::privateFolder), never into the working folder itself, which may
// hold the configuration. Every other kind writes "report.tmp" in the working folder.
struct WorkingFile {
    QString path;
    QString error; // "Niedozwolona nazwa pliku zestawienia \"name\"", "Brak dostępu do folderu roboczego"

    bool ok() const { return error.isEmpty(); }
};
WorkingFile workingFile(const QString &workingFolder, Kind kind, const QString &filePattern);
// The same with the folder the "PLIK" file goes to given (tests).
WorkingFile workingFileIn(const QString &workingFolder, const QString &privateFolder, Kind kind, const QString &filePattern);
// Whether a name from the server is a plain file name usable inside a folder.
bool isPlainFileName(const QString &name);

// Where a "PLIK" report may be saved when the user has chosen the place: never over the
// workstation's configuration (".ini") or a program or script, whatever name the server
// suggested. The message to show, or empty when the place is fine.
QString saveRefusal(const QString &target);

// What a report runs over.
enum class Scope { RemoteCollection, LocalCollection, MarkedRecord, Procedure };

// The request a scope turns into: ReportCollection over `collection`, ReportList over `list`
// (keys each followed by "|"), or ReportProcedure with `procedure`. When the scope has nothing
// to run over, `error` is the message to show.
struct Request {
    Scope scope = Scope::RemoteCollection;
    int collection = 0;
    QString list;
    QString procedure;
    QString error; // "Brak kolekcji zdalnej", "Kolekcja lokalna jest pusta",
                   // "Żaden rekord nie został wyróżniony"

    bool ok() const { return error.isEmpty(); }
};
// remoteCollection: the current remote collection, 0 for none; localKeys: the local
// collection's record keys in order; markedKey: the record of "Idź do" as typed, accepted only
// when `isRecordKey` takes it for one of the catalogue's record numbers (a typed "|" would
// otherwise widen the list to other records); procedure: the procedure text (the parameters).
Request request(Scope scope, int remoteCollection, const QStringList &localKeys, const QString &markedKey,
                const std::function<bool(const QString &)> &isRecordKey, const QString &procedure);

} // namespace ReportKinds
