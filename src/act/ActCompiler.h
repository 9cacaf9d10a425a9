#pragma once

// The ACT compiler: script text to a Program. Every error goes to the message sink as two lines
// (where and what, then the line itself) and compiling goes on to find more; a script with an
// error gives no program.
#include "act/ActProgram.h"
#include "act/ActSource.h"

#include <functional>
#include <memory>

namespace Act {

using MessageSink = std::function<void(const QString &)>;

// A script file in the system's 8-bit code page; includes are read relative to it.
std::shared_ptr<const Program> compileFile(const QString &fileName, const QStringList &hostNames, bool listing,
                                           const MessageSink &sink);

// A script from the source's current line; the source is left at the line after the one that
// closes the main block. `fileName` names the text in messages and listings.
std::shared_ptr<const Program> compileOpenText(Source &source, const QStringList &hostNames, const QString &fileName,
                                               bool listing, const MessageSink &sink);

// A script held in memory (line breaks CR LF, LF or CR).
std::shared_ptr<const Program> compileText(const QString &text, const QStringList &hostNames, const QString &fileName,
                                           bool listing, const MessageSink &sink);

// Form program files: sections headed "[ENTER pattern]", "[CHANGE …]", "[EXIT …]", "[HELP …]" or
// "[SHOW …]", each followed by its script. They come from the server, so their includes are
// confined to the folder of the file (Source::setConfined).
Sections compileEventFile(const QString &fileName, const MessageSink &sink);
Sections compileEventLines(const QStringList &lines, const QString &fileName, const MessageSink &sink);

// Splits text into lines as script files are read.
QStringList splitScriptLines(const QString &text);

} // namespace Act
