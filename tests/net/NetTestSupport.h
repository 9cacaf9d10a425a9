#pragma once

#include "net/ConnectionLog.h"
#include "net/LMSocket.h"
#include "net/LMTimer.h"
#include "net/SocketOwner.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

// Records what a connection reports to its owner.
class RecordingOwner : public SocketOwner
{
public:
    std::function<void()> keepAlive() override
    {
        const std::lock_guard lock(mutex);
        ++keepAlives;
        if (onKeepAlive)
            onKeepAlive();
        return {};
    }
    void reportProgress(const QString &text) override { progress.push_back(text); }
    void reportError(const QString &text) override { errors.push_back(text); }
    void reportMessage(const QString &text) override { messages.push_back(text); }

    int keepAliveCount()
    {
        const std::lock_guard lock(mutex);
        return keepAlives;
    }

    std::mutex mutex;
    int keepAlives = 0;
    std::function<void()> onKeepAlive;
    std::vector<QString> progress;
    std::vector<QString> errors;
    std::vector<QString> messages;
};

// Timing for tests: waits of a few milliseconds, so that time-outs come quickly.
inline SocketTiming quickTiming(int waitLimit = 360)
{
    SocketTiming timing;
    timing.waitStepMs = 5;
    timing.waitLimit = waitLimit;
    timing.ioTimeoutMs = 2000;
    timing.tokenRetryMs = 2;
    return timing;
}

// Switches the connection log on into a fresh folder for one test, and reads it back.
class CapturedLog
{
public:
    CapturedLog()
    {
        ConnectionLog::setDirectory(m_dir.path());
        ConnectionLog::setEnabled(true);
    }
    ~CapturedLog()
    {
        ConnectionLog::setEnabled(false);
        ConnectionLog::setDirectory(QString());
    }
    QString path() const { return ConnectionLog::currentFile(); }
    QString text() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    // The texts of the log lines, without their time stamps.
    QStringList events() const
    {
        QStringList out;
        const QStringList lines = text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // "yyyy-mm-dd hh:nn:ss,zzz  " is 25 characters; continuation lines carry no stamp
            if (line.size() > 25 && line.at(4) == u'-' && line.mid(23, 2) == QStringLiteral("  "))
                out << line.mid(25);
            else if (!out.isEmpty())
                out.last() += QStringLiteral("\r\n") + line;
        }
        return out;
    }
    int count(const QString &event) const { return int(events().count(event)); }

private:
    QTemporaryDir m_dir;
};
