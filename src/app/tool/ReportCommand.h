#pragma once

struct ToolIo;
struct ToolOptions;

// "katalog-tool report DESCRIPTION ROWS (--pdf FILE | --csv FILE | --tsv FILE | --srp FILE |
// --bmp FILE [--page N]) [--title TEXT]": lays out a table report from a description file (escaped
// Windows-1250 text as the program reads it, or UTF-8) and a rows file (UTF-8, one data row a line)
// and writes it in one form: the whole report as PDF (A4), the CSV or tab-separated table, the SRP
// file, or one page as the preview shows it as a BMP picture (the first page unless --page). The
// description's problems go to the error output, once each. Exit status 0 when the file was
// written without problems, 1 when the description had problems (the file is written all the
// same) or the file could not be written, 2 for a command line it cannot read.
int reportCommand(const ToolOptions &options, ToolIo &io);
