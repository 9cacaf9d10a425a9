#pragma once

#include <QString>

// The tilde notation in which scripts write diacritics in plain ASCII: "~", a mark and (for
// most marks) a letter, e.g. "~'a" for á or "~5z" for ž. A result that Windows-1250 lacks is
// written as its escape (ESC "U" hhhh SUB) in characters, which the server reads as the
// character it stands for.
QString decode_tilde_notation(const QString &text);
