#pragma once

#include <QString>
#include <QStringList>

class ActCatalogue;
struct ToolIo;

// "katalog-tool act": compiles a script, runs it over one record and prints what came of it.
struct ActCommandRequest {
    QString script;           // Windows-1250 text; includes relative to it
    QString recordFile;       // the record as a UTF-8 transfer text; "-" for standard input
    QStringList variables;    // "NAME=VALUE", the host's variables in order
    QString kind;             // REKORD, the record's kind
    bool listing = false;

    // Empty when the request can run; otherwise what is wrong with it.
    QString check() const;
};

// Prints the PRINT lines, then every variable of the record after the run ("name=value", "*"
// before a read-only one), then the host's variables as "NAME=VALUE" after "--". Compiler and
// run-time messages go to the error output. Exit status 1 when compiling fails or the run ends
// with an error. Without a catalogue the server built-ins answer empty.
int runActCommand(const ActCommandRequest &request, ActCatalogue *catalogue, ToolIo &io);
