#pragma once

#include "import/export/CatalogueExport.h"

#include <QString>
#include <QStringList>

class TVeskClient;
struct ToolIo;
struct ToolOptions;

// "katalog-tool export HOST:PORT --user NAME (--records N1,N2,... | --collection N) --format iso|xml
// [--charset utf8|marc8] --output FILE [--timeout S]": catalogue records written out as MARC 21,
// as ISO 2709 in UTF-8 (the default) or MARC-8, or as MARC XML (always UTF-8). The records are a
// list of numbers as the user sees them, each checked against the catalogue's number forms, or a
// remote collection of the server in its order. Prints the number of records written; what
// happened to a record ("Rekord U12: ...") goes to the error output. Exit status 0 when every
// record was written, 1 when one was not (the others are in the file) or nothing could be.
struct ExportRequest {
    qint32 collection = 0; // > 0: this remote collection
    QStringList records;   // otherwise these records, as typed
    CatalogueExport::Target target;

    // What the command line asks for; a problem with it, or empty.
    static QString read(const ToolOptions &options, const QStringList &positional, ExportRequest &request);
};

// Run after a login.
int runExportCommand(const ExportRequest &request, TVeskClient &client, ToolIo &io);
