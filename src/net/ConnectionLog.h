#pragma once

#include <QString>
#include <QStringList>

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

// What the log shows in place of a hidden text, whatever its length.
inline constexpr char16_t kMask[] = u"***";

// Texts the log must never show, such as a reader's password while a window holds it. Wherever
// one occurs in a request sent (in the bytes as they go out) or in a text read, the log shows
// kMask. The list is the process's and may be used from any thread; a text added twice stays
// until it has been removed twice. Empty texts are ignored.
void addSecret(const QString &text);
void removeSecret(const QString &text);
QStringList secrets();
// The text with every occurrence of a registered secret replaced by kMask.
QString masked(const QString &text);

// Keeps texts registered while it lives (for instance a password and its escaped form).
class Secret
{
public:
    Secret() = default;
    explicit Secret(const QStringList &texts) { reset(texts); }
    ~Secret() { reset({}); }
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;

    // Replaces the texts kept.
    void reset(const QStringList &texts);

private:
    QStringList m_texts;
};

} // namespace ConnectionLog
