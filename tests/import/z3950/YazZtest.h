#pragma once

// yaz-ztest, the test Z39.50 server of the yaz toolkit, started on a free local port for one test.
// It answers a search whose term is a number with that many hits, serves the same MARC records
// over and over, and scans the words of the file "dummy-words" in its working folder.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class YazZtest
{
public:
    // The scan words: uppercase, in order, each with its number of records.
    static QByteArray words() { return "ADAM:3\nALFA:5\nBETA:7\nDELTA:11\nGAMMA:13\nOMEGA:17\n"; }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("yaz-ztest")).isEmpty(); }

    // Starts the server; false when it does not answer within five seconds.
    bool start()
    {
        QFile dummy(m_dir.filePath(QStringLiteral("dummy-words")));
        if (!dummy.open(QIODevice::WriteOnly) || dummy.write(words()) < 0)
            return false;
        dummy.close();
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = freePort();
            m_process.setWorkingDirectory(m_dir.path());
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start(QStringLiteral("yaz-ztest"), {QStringLiteral("-l"), m_dir.filePath(QStringLiteral("ztest.log")),
                                                          QStringLiteral("tcp:127.0.0.1:%1").arg(m_port)});
            if (!m_process.waitForStarted(5000))
                return false;
            const QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
                if (accepts(m_port))
                    return true;
                QThread::msleep(20);
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    ~YazZtest() { stop(); }

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1/Default").arg(m_port); }
    QString folder() const { return m_dir.path(); }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }

    // The records yaz-client fetches with the same search: its "set_marcdump" file, raw.
    QByteArray yazClientRecords(const QString &term, int count)
    {
        const QString dump = m_dir.filePath(QStringLiteral("yaz-client.mrc"));
        QFile::remove(dump);
        QProcess client;
        client.setWorkingDirectory(m_dir.path());
        client.start(QStringLiteral("yaz-client"), {});
        if (!client.waitForStarted(5000))
            return {};
        client.write(QStringLiteral("open tcp:127.0.0.1:%1\nset_marcdump %2\nbase Default\nformat usmarc\nfind %3\nshow 1+%4\nquit\n")
                         .arg(m_port)
                         .arg(dump, term)
                         .arg(count)
                         .toUtf8());
        client.closeWriteChannel();
        if (!client.waitForFinished(10000)) {
            client.kill();
            client.waitForFinished(3000);
            return {};
        }
        QFile file(dump);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static bool accepts(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
