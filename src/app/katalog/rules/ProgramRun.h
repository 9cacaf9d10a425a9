#pragma once

#include "app/katalog/rules/ProgramMenu.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a program of the catalogue is run with, decided before anything is sent.
namespace ProgramRun {

// The record list sent with the program: empty for an automatic run; the current record's key
// followed by "|"; the local collection's keys in its order, each followed by "|"; or "@" and the
// remote collection's number. A scope with nothing to run over gives the message to show instead.
struct RecordList {
    QString text;
    QString error; // "Brak wyróżnionego rekordu", "Kolekcja lokalna jest pusta", "Brak kolekcji zdalnej"

    bool ok() const { return error.isEmpty(); }
};

// remoteCollection is the catalogue's current remote collection, 0 when there is none.
RecordList recordList(ProgramScope scope, const QString &currentKey, const QStringList &localCollectionKeys,
                      qint32 remoteCollection);

// A program with parameters ("par") starts from default values the server gives, when it is new
// enough to give them.
bool fetchesDefaults(const QString &serverVersion);
// The server's default values are a values text (name "|" value "|" …); an answer that is not
// empty and has no "|" is a message to show instead.
bool defaultsAreMessage(const QString &answer);
// The parameter window's initial values: the defaults, then the record list as the value of the
// variable "#.1", its own "|" written as ESC "1".
QString initialValues(const QString &defaults, const QString &recordList);

// What a run over a collection ends with: "Operacja „Dopisz uwagę” objęła 2 rekordy." (the
// program's name without its mnemonic mark), or, when nobody knows how many records the remote
// collection holds, "Operacja „…” objęła kolekcję zdalną.".
QString coverage(const QString &programName, std::optional<qint64> records);

// After a successful run of a program whose "aft" is "U" the server parameters and the catalogue
// description are read anew ("Zmiana ustawień").
bool rereadsSettings(const vesk_programm &program);

} // namespace ProgramRun
