#pragma once

#include <QString>

struct ToolIo;

// "katalog-tool form-check FILE": reads a form description as the server would send it and prints
// every message of the parser in order, then the tree of items it built. Exit status 1 when there
// were messages (or the file could not be read), 0 otherwise.
int formCheck(const QString &fileName, ToolIo &io);
