#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TVeskClient;
struct ToolIo;
struct ToolOptions;

// "katalog-tool run-report HOST:PORT --user NAME REPORT (--collection N | --records K1,K2,... |
// --procedure) [--params TEXT] --output FILE [--pdf FILE]": has the server write a report of the
// catalogue (REPORT: its name exactly as the catalogue gives it, or its number) over a remote
// collection, a list of records (each checked against the catalogue's record-number forms) or
// the report's procedure into FILE, as the main window's reports do. For a "TABELA" report
// --pdf lays the file out as a table report. Exit status 0 when the file was written (and laid
// out), 1 with the reason on the error output otherwise.
struct RunReportRequest {
    QString report;
    qint32 collection = 0;  // > 0: over this remote collection
    QStringList records;    // otherwise over these records, as typed
    bool procedure = false; // or the report's procedure
    std::optional<QString> parameters;
    QString output;
    QString pdf;

    // What the command line asks for; a problem with it, or empty.
    static QString read(const ToolOptions &options, const QStringList &positional, RunReportRequest &request);
};

// Run after a login.
int runReportCommand(const RunReportRequest &request, TVeskClient &client, ToolIo &io);
