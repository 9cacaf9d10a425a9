#pragma once

#include "import/run/ImportRun.h"

#include <QString>

class ActCatalogue;
class TVeskClient;
struct ToolIo;
struct ToolOptions;

// "katalog-tool import FILE HOST:PORT --user NAME [--layout iso|text|xml] [--charset NAME]
// [--kind K] [--script FILE.apr] [--replace-script FILE.apr]
// [--duplicates skip|replace|holdings|renumber|stop] [--errors skip|stop] [--skip N] [--log FILE]
// [--rejects FILE]": the import of the program's window without windows. "stop" ends the run at
// the first such record with its message. Ends with the counts and the skip number to resume
// from.
struct ImportRequest {
    ImportSettings settings;

    // Empty when the command line can be used; otherwise what is wrong with it.
    static QString read(const ToolOptions &options, const QString &file, ImportRequest &request);
};

int runImportCommand(const ImportRequest &request, TVeskClient &client, ActCatalogue *catalogue, ToolIo &io);
