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
    // The further ports, when the server was started with them (0 otherwise).
    int httpsPort() const { return m_httpsPort; }
    int legacyPort() const { return m_legacyPort; }
    int updatePort() const { return m_updatePort; }
    QString httpsUrl() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_httpsPort); }
    // The certificate the HTTPS front made, to trust as a CA file.
    QString certificate() const { return m_dir.filePath(QStringLiteral("cert/cert.pem")); }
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
    int m_httpsPort = 0;
    int m_legacyPort = 0;
    int m_updatePort = 0;
};
