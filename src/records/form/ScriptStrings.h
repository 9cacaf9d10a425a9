#pragma once

#include <QString>

// Strings as the form language and ACT scripts write them: pieces written one after another with
// no blank between form one string, each either 'characters' up to the next apostrophe on the
// line, or a backslash and decimal digits for one character. Codes below 256 are bytes of the code
// page scripts are written in (so \185 is "ą" however the file reached us); larger codes are
// Unicode.
namespace ScriptStrings {

// Reads one piece of `line` at `column` into `value` and moves past it; false, and nothing moved,
// when the characters there make no piece. Sets `unclosed` for an apostrophe piece that runs off
// the end of the line.
bool readPiece(const QString &line, qsizetype &column, QString &value, bool &unclosed);

} // namespace ScriptStrings
