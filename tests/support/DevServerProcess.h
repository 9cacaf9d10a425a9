#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A development server of its own for one test or benchmark: started on a free port with its own
// catalogue database, so that restarting it or changing records touches nobody else.
class DevServerProcess
{
public:
    // `repositoryRoot` holds devserver/; the catalogue database lives in a temporary folder
    // unless a path is given (to restart on the same catalogue).
    explicit DevServerProcess(QString repositoryRoot, QStringList extraArguments = {}, QString databasePath = {});
    ~DevServerProcess();

    bool start();
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString databasePath() const { return m_databasePath; }
    // What the server wrote to its error output (its log), for failure messages.
    QString log();

private:
    QString m_root;
    QStringList m_extraArguments;
    QTemporaryDir m_dir;
    QString m_databasePath;
    QProcess m_process;
    QString m_log;
    int m_port = 0;
};
