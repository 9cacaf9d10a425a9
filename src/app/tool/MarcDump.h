#pragma once

struct ToolIo;
struct ToolOptions;

// "katalog-tool marc-dump FILE [--layout iso|text|xml] [--charset NAME] [--plain]
// [--keep-control-subfields]": the variables each record of a MARC 21 file becomes, as an import
// builds them, one "name=value" a line and an empty line after each record. The readers' messages
// go to the error output with their record's number, and a last line there counts the records
// and the messages. Exit status 1 when there were messages, 2 for a command line it cannot read.
int marcDump(const ToolOptions &options, ToolIo &io);
