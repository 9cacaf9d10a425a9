#pragma once

// Display markup written out in tests: "{" stands for ESC and "}" for SUB, so that a case reads
// like the server's text.
#include <QString>

inline QString markup(const char *text)
{
    QString out = QString::fromUtf8(text);
    out.replace(u'{', QChar(0x1B));
    out.replace(u'}', QChar(0x1A));
    return out;
}
