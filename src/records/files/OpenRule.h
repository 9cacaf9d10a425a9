#pragma once

#include <QString>

// How a file that came from elsewhere (an attached file of a record, a file a form program names)
// may be opened. Its type is settled first, from its name and from its content; a program or a
// script is never opened, whatever its name says, and a file whose type cannot be told is not
// opened either. Files are opened by handing them to a program, never by starting them.
namespace OpenRule {

struct Verdict {
    bool allowed = false;
    QString suffix;   // the extension the file's type is known by (lower case, without the dot)
    QString mimeType; // what the content was taken for
    QString message;  // why the file is not opened
};

// The extension of an attached file's name as a local file may carry it: the part after the last
// ".", of letters and digits only (others dropped), lower case, at most 10 characters; empty when
// the name has none.
QString safeExtension(const QString &name);
// The local name a fetched file gets: "tmp." and the safe extension, or "tmp" without one.
QString temporaryName(const QString &name);

// Settles the type of the file at `path`; `name` is the name it is known by (its extension
// counts, and the messages name it). A name without an extension takes the one of its content.
Verdict inspect(const QString &path, const QString &name);

// Whether an extension belongs to programs and scripts (exe, sh, py, desktop, …).
bool isProgramExtension(const QString &extension);
// Whether a MIME type is that of a program or a script (or inherits one).
bool isProgramType(const QString &mimeType);

} // namespace OpenRule
