#pragma once

#include <QStringList>

struct ToolIo;

// "katalog-tool z3950 search ADDRESS... CRITERIA… [--expression EXPR] [--count N] [--start N]
// [--syntax OID] [--output FILE] [--format iso|xml] [--output-charset utf8|marc8] [--charset NAME]
// [--term-charset NAME] [--timeout S]" and "katalog-tool z3950 scan HOST:PORT/DATABASE
// (--author|--title|--subject|--isbn|--issn|--publisher|--any|--control-number|--year) TERM
// [--count N] [--timeout S]".
//
// An ADDRESS is HOST:PORT/DATABASE (Z39.50) or the base address of an SRU server (http:// or
// https://). The criteria options fill criteria 1, 2, … in the order given; the expression
// combines them as the Z39.50 window's does (default: all of them joined by "*"); an expression
// that names a criterion not given is refused. A search prints the hit count on the first line,
// then each fetched record in the marc-dump layout (read in the character set --charset names,
// else the one its leader declares); a UNIMARC record is told ("Rekord N: Rekord w formacie UNIMARC
// (nie MARC 21)") instead of being read. With one Z39.50 server "Znaleziono N elementów." goes to
// the error output and --output writes the records' ISO 2709 bytes as received, one after
// another. Several servers (or an SRU server) are searched at once, each --start and --count
// hits: one line a server on the error output ("ADDRESS: Znaleziono N elementów." or its state and
// error), the total on the first line of the output, each record preceded by "# ADDRESS, rekord
// N" when there are several servers; --output writes every server's records into one file.
// --format xml writes MARC XML, --output-charset writes every record in that set (otherwise ISO
// 2709 records go as received and MARC XML from SRU as UTF-8). --term-charset sends the search
// terms in that set (UTF-8 by default). Messages about a record ("Rekord N: …") name its hit
// position. A scan prints a term a line, with its number of records after a tab when the server
// gives it. Exit status 0 on success, 1 with the server's or the connection's error on the error
// output (with several servers: when one did not answer), 2 for a command line it cannot read.
// `arguments` follow "z3950".
int z3950Command(const QStringList &arguments, ToolIo &io);
