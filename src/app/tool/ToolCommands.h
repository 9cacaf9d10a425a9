#pragma once

#include "app/tool/ToolOptions.h"

#include <QString>
#include <QStringList>

// Runs one command line (without the program's name). Exit status: 0 on success, 1 with the
// server's or the connection's error text on the error output, 2 for a command line it cannot read.
int runKatalogTool(const QStringList &arguments, ToolIo &io);

// The usage text printed for a wrong command line.
QString katalogToolUsage();
