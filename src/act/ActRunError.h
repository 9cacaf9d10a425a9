#pragma once

#include <QString>

// Raised during a run by what cannot go on (a built-in that is not available, CHR or RANDOM of a
// non-number, a limit reached); ends the run, and the host's sink gets "INTERPRETE: " + text.
struct ActRunError
{
    QString text;
};

// The longest value a run may make, far beyond any field; a longer one ends the run.
constexpr qsizetype kLongestActValue = 16 * 1024 * 1024;
