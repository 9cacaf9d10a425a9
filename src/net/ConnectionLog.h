#pragma once

#include <QString>

// The log of every exchange with the catalogue servers, for support and for diagnosing a server.
// Off until the configuration switches it on. The first line of a program run creates
// "log_tcp_<yyyy-mm-dd_hh-nn-ss-zzz>.txt" in the log folder (the current folder unless set); every
// line starts with a time stamp and is flushed at once. Failures to write are not reported:
// logging must never disturb the work.
namespace ConnectionLog {

void setEnabled(bool enabled);
bool isEnabled();

// Where the next log file is created; also closes the current file, so tests can start afresh.
void setDirectory(const QString &directory);

// The path of the file being written, empty before the first line.
QString currentFile();

void write(const QString &text);

} // namespace ConnectionLog
