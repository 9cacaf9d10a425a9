#pragma once

#include <QString>
#include <QStringList>

class TVeskClient;
struct ToolIo;
struct ToolOptions;

// "katalog-tool global HOST:PORT --user NAME SCRIPT (--collection N | --records N1,N2,...)": a
// global modification program sent as the program window sends it (every line of the file followed
// by CR) over a remote collection of the server or a list of records, each record number checked
// against the catalogue's number forms first. Prints what the server says it did; its message, or
// the connection's, goes to the error output with exit status 1.
struct GlobalCommandRequest {
    QString script;
    qint32 collection = 0; // > 0: over this remote collection
    QStringList records;   // otherwise over these records, as typed

    // What the command line asks for; a problem with it, or empty.
    static QString read(const ToolOptions &options, const QStringList &positional, GlobalCommandRequest &request);
};

// Run after a login. Users without the right "administrowanie" are refused before anything is sent.
int runGlobalCommand(const GlobalCommandRequest &request, TVeskClient &client, ToolIo &io);
