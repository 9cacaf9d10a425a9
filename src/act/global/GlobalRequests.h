#pragma once

#include <QString>
#include <QStringList>

class LMcollection;
class RecordNumbers;
class TVeskClient;
struct TAnswer;

// What a global modification runs over: fixed by the menu item that opened the program window.
enum class GlobalScope {
    RemoteCollection, // the current remote collection, named by its number
    LocalCollection,  // every record of the local collection, as a list
    OneRecord,        // the record of the "Idź do" field, as a list of one
};

// The texts a global modification sends, and what its answer means. The server runs the program;
// the client only sends it, with its scope, in one request and reads line 1 of the answer.
namespace GlobalRequests {

// "Wynik operacji nie jest wiarygodny": the connection was made anew during the request, or the
// answer had no line, so nobody knows whether the server ran the program.
QString unreliableResult();
// "Operacja dostępna jedynie dla administratora".
QString administratorsOnly();
// The right a user needs: "administrowanie".
QString administratorRight();
// The text the program window starts with in a run of the program: "begin", CR LF, "end".
QString initialProgram();

// The lines of an editor's text as a memo counts them: split at CR LF, LF or CR; a line break at
// the very end starts no further line, and an empty text has no lines.
QStringList editorLines(const QString &text);
// Every line followed by CR; no lines give an empty text.
QString programText(const QStringList &lines);
inline QString programTextOf(const QString &editorText) { return programText(editorLines(editorText)); }

// Each key followed by "|"; an empty list gives an empty text.
QString recordList(const QStringList &keys);
// The local collection's records from the first to the last, each as its key in display form.
QStringList localCollectionKeys(const LMcollection &collection, const RecordNumbers &numbers);

// The record of the "Idź do" field, checked through the catalogue's record-number forms: only the
// display form of a record key of this catalogue passes (surrounding blanks aside), so a "|" or
// anything else typed there can never widen the scope to other records.
struct CheckedKey {
    QString key;   // the display form, when it passed
    QString error; // what to tell the user otherwise

    bool ok() const { return error.isEmpty(); }
};
CheckedKey checkRecordKey(const QString &typed, const RecordNumbers &numbers);

// The result of a program request, in this order: the connection's error text when it reports a
// failure; unreliableResult() when it was made anew during the request or the answer has no line;
// otherwise line 1 (empty: the server ran the program).
QString result(bool broken, const QString &errorText, bool reconnected, const TAnswer &answer);
QString result(const TVeskClient &client, const TAnswer &answer);

// What one run sends: the scope, the remote collection's number (RemoteCollection) or the record
// list (the others), and the program text.
struct Run {
    GlobalScope scope = GlobalScope::LocalCollection;
    qint32 collection = 0;
    QString records;
    QString program;
};
// Sends the run (UpdateCollection or UpdateList, never repeated) and gives its result; `data`,
// when given, gets line 2 of an answer the result is empty for (what the server says it did).
QString send(TVeskClient &client, const Run &run, QString *data = nullptr);

} // namespace GlobalRequests
