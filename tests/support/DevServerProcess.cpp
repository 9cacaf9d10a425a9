#include "DevServerProcess.h"

#include <QDir>
#include <QRegularExpression>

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
    m_process.start(QStringLiteral("python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // The first line on standard output says where it listens; building the catalogue the first
    // time takes a moment.
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    while (m_process.state() == QProcess::Running && !output.contains('\n')) {
        if (!m_process.waitForReadyRead(60000))
            break;
        output += m_process.readAllStandardOutput();
    }
    const auto match = listening.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return false;
    m_port = match.captured(1).toInt();
    return true;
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
