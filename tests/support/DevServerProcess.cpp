#include "DevServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

DevServerProcess::DevServerProcess(QString repositoryRoot, QStringList extraArguments, QString databasePath)
    : m_root(std::move(repositoryRoot)), m_extraArguments(std::move(extraArguments)),
      m_databasePath(databasePath.isEmpty() ? m_dir.filePath(QStringLiteral("catalogue.sqlite")) : std::move(databasePath))
{
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

bool DevServerProcess::start()
{
    QStringList arguments{QDir(m_root).filePath(QStringLiteral("devserver/server.py")), QStringLiteral("--port"),
                          QStringLiteral("0"), QStringLiteral("--db"), m_databasePath, QStringLiteral("--quiet")};
    arguments += m_extraArguments;
    const bool https = m_extraArguments.contains(QStringLiteral("--https-port"));
    if (https && !m_extraArguments.contains(QStringLiteral("--cert-dir")))
        arguments << QStringLiteral("--cert-dir") << m_dir.filePath(QStringLiteral("cert"));
    // One line for the main port, then one for each further port asked for.
    const int lines = 1 + int(https) + int(m_extraArguments.contains(QStringLiteral("--legacy-port")))
                      + int(m_extraArguments.contains(QStringLiteral("--update-port")));
    // The server goes when the test program goes, even when the watchdog ends it at once.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral("python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // The first line on standard output says where it listens; building the catalogue the first
    // time takes a moment. A server that cannot start ends at once with its reason on its error
    // output (see log()); one that neither listens nor ends is given up on.
    QByteArray output;
    constexpr int kSeconds = 20;
    const QDeadlineTimer deadline(kSeconds * 1000);
    while (m_process.state() == QProcess::Running && output.count('\n') < lines && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        output += m_process.readAllStandardOutput();
    }
    const QString text = QString::fromUtf8(output);
    const auto portOf = [&text](const char *what) {
        const QRegularExpression line(QStringLiteral("%1 on 127\\.0\\.0\\.1:(\\d+)").arg(QString::fromUtf8(what)));
        const auto match = line.match(text);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    if (deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_log += QStringLiteral("the development server did not say where it listens within %1 s; it wrote \"%2\"\n")
                     .arg(kSeconds)
                     .arg(text);
    m_port = portOf("listening");
    m_httpsPort = portOf("https");
    m_legacyPort = portOf("legacy");
    m_updatePort = portOf("update");
    return m_port != 0;
}

void DevServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    m_log += QString::fromUtf8(m_process.readAllStandardError());
}

QString DevServerProcess::log()
{
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}
