/*
 * Keeps the log's state in one process-wide object. The on switch, the folder and the open file
 * sit under one mutex, and the secrets under another, so masking a text never waits for a write.
 */
#include "net/ConnectionLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace ConnectionLog {
namespace {

struct LogState {
    std::mutex mutex;
    std::atomic<bool> enabled{false};
    QString directory;
    std::unique_ptr<QFile> file;
    std::mutex secretsMutex;
    QStringList secrets;
};

LogState &state()
{
    static LogState s;
    return s;
}

} // namespace

void setEnabled(bool enabled)
{
    state().enabled = enabled;
}

bool isEnabled()
{
    return state().enabled;
}

void setDirectory(const QString &directory)
{
    LogState &s = state();
    const std::lock_guard lock(s.mutex);
    s.directory = directory;
    // Dropping the file closes it, and the next write creates a new one in the new folder.
    s.file.reset();
}

QString currentFile()
{
    LogState &s = state();
    const std::lock_guard lock(s.mutex);
    return s.file ? s.file->fileName() : QString();
}

void write(const QString &text)
{
    LogState &s = state();
    // Read without the lock, since the switch is atomic.
    if (!s.enabled)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const std::lock_guard lock(s.mutex);
    if (!s.file) {
        // The file is named after the time of the first line written to it, down to milliseconds.
        const QString name =
            QStringLiteral("log_tcp_") + now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")) + QStringLiteral(".txt");
        const QDir dir(s.directory.isEmpty() ? QDir::currentPath() : s.directory);
        s.file = std::make_unique<QFile>(dir.filePath(name));
        if (!s.file->open(QIODevice::WriteOnly | QIODevice::Append))
            return; // tried again with the next line; the log never stops the work
    }
    // A file that failed to open keeps its name and is opened again here at the next line.
    if (!s.file->isOpen() && !s.file->open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Lines end in CR LF and are written as UTF-8.
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss,zzz")) + QStringLiteral("  ") + text
                         + QStringLiteral("\r\n");
    s.file->write(line.toUtf8());
    s.file->flush();
}

void addSecret(const QString &text)
{
    if (text.isEmpty())
        return;
    LogState &s = state();
    const std::lock_guard lock(s.secretsMutex);
    s.secrets.append(text);
}

void removeSecret(const QString &text)
{
    if (text.isEmpty())
        return;
    LogState &s = state();
    const std::lock_guard lock(s.secretsMutex);
    s.secrets.removeOne(text);
}

QStringList secrets()
{
    LogState &s = state();
    const std::lock_guard lock(s.secretsMutex);
    return s.secrets;
}

QString masked(const QString &text)
{
    // A copy taken under the secrets lock, so the replacing runs without holding it.
    QStringList hidden = secrets();
    if (hidden.isEmpty())
        return text;
    // The longest first, so that a secret holding another is hidden whole.
    std::sort(hidden.begin(), hidden.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString &secret : hidden)
        out.replace(secret, QString::fromUtf16(kMask));
    return out;
}

void Secret::reset(const QStringList &texts)
{
    // New texts are added before the old ones are removed, so a text in both lists stays
    // registered throughout: its count goes from one to two and back to one.
    for (const QString &text : texts)
        addSecret(text);
    for (const QString &text : std::as_const(m_texts))
        removeSecret(text);
    m_texts = texts;
}

} // namespace ConnectionLog
