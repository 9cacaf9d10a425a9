#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rows of a record drawn in a tree format: each line of the display text either opens a level
// ("+" caption "|" value), adds a leaf ("-" caption "|" value) or closes the current level (a line
// that is exactly "/"). Empty lines and lines beginning with any other character are skipped.
// The record picker and the structure pick window show these rows and hand back the chosen value.
struct TreeRow {
    QString caption;
    QString value;
    int parent = -1; // index of the parent row in the list; -1 at the top level
    int depth = 0;
};

namespace TreeRowLines {

// The rows in the order they were added (a parent always before its children); a value list in
// the same order is what the picker keeps as its tree values.
std::vector<TreeRow> parse(const QStringList &lines);

} // namespace TreeRowLines
