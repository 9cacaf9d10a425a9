#pragma once

#include <QStringList>

// What a plain text report ("TEXT") is like, for showing and printing it.
namespace TextReport {

// Whether the report lays its text out in columns with blanks: two lines or more that hold a run
// of two or more blanks (or a TAB) between words, as in "   1. U1     Pan Tadeusz", or one such
// line under a rule of dashes. Such a report only reads right in a fixed-pitch font.
bool linesUpColumns(const QStringList &lines);

// Whether there is nothing to show: no line, or only blank ones.
bool isEmpty(const QStringList &lines);

} // namespace TextReport
