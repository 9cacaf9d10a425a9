#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// What katalog-tool talks to: its output, its error output, the text it reads for "save" when no
// file is named, and a way to ask for the password. The program gives it the terminal; tests give
// it strings.
struct ToolIo {
    QTextStream &out;
    QTextStream &err;
    QTextStream &in;
    // Asks the user for the password (without echo); empty when nobody can be asked.
    std::function<QString()> askPassword;
};

// Runs one command line (without the program's name). Exit status: 0 on success, 1 with the
// server's or the connection's error text on the error output, 2 for a command line it cannot read.
int runKatalogTool(const QStringList &arguments, ToolIo &io);

// The usage text printed for a wrong command line.
QString katalogToolUsage();
