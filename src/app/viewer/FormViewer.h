#pragma once

#include <QString>

// katalog-viewer --form: a form description shown over a record, its form programs answering the
// editing events, for administrators who try a form before they install it on the server.
struct FormViewerRequest {
    QString form;       // the description (UTF-8, or Windows-1250 with escapes)
    QString record;     // a record file as katalog-tool record prints it (UTF-8, "-" for standard input)
    QString programs;   // the form programs, or empty
    QString kind;       // what the programs read as REKORD
    QString screenshot; // a PNG to draw the window into, then end
};

// Opens the window and runs until it closes (or draws it, for a screenshot); then prints the
// record's changes text on standard output, one variable a line, without the form programs'
// technical variables (names with "#"), which change nothing in the record. Messages of the description and
// the programs go to standard error. The exit status: 0, or 1 when the form, the record or the
// programs could not be read.
int runFormViewer(const FormViewerRequest &request);
