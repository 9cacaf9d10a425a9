#pragma once

#include <QStringList>

struct ToolIo;

// "katalog-tool z3950 search HOST:PORT/DATABASE CRITERIA… [--expression EXPR] [--count N]
// [--start N] [--syntax OID] [--output FILE.mrc] [--charset NAME] [--timeout S]" and
// "katalog-tool z3950 scan HOST:PORT/DATABASE (--author|--title|--subject|--isbn|--issn|--publisher)
// TERM [--count N] [--timeout S]".
//
// The criteria options --author, --title, --subject, --isbn, --issn and --publisher fill criteria
// 1, 2, … in the order given; the expression combines them as the Z39.50 window's does (default:
// all of them joined by "*"); an expression that names a criterion not given is refused. A search
// prints the hit count on the first line (and "Znaleziono N elementów." on the error output), then
// each fetched record in the marc-dump layout (read in the character set --charset names, else the
// one its leader declares); --output writes the records' ISO 2709 bytes as received, one after
// another. Messages about a record ("Rekord N: …") name its hit position.
// A scan prints a term a line, with its number of records after a tab when the server gives it.
// Exit status 0 on success, 1 with the server's or the connection's error on the error output,
// 2 for a command line it cannot read. `arguments` follow "z3950".
int z3950Command(const QStringList &arguments, ToolIo &io);
