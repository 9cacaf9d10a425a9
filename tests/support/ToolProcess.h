#pragma once

// katalog-tool run as an administrator's script runs it, for the tests of its commands: the exit
// status and both outputs. The program is KATALOG_TOOL_PATH, which the test's target defines.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1; // -1 when the tool did not end in time
    QString out;     // standard output read as UTF-8
    QString err;
    QByteArray outBytes; // standard output as written
};

// The password goes in KATALOG_PASSWORD unless it is empty; `input` is the tool's standard input.
// A tool that has not ended within the time-out is stopped.
inline ToolRun runKatalogTool(const QStringList &arguments, const QString &password = {}, const QByteArray &input = {},
                              int timeoutMs = 30000)
{
    QProcess tool;
    if (!password.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KATALOG_PASSWORD"), password);
        tool.setProcessEnvironment(environment);
    }
    tool.start(QStringLiteral(KATALOG_TOOL_PATH), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    ToolRun run;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(3000);
        return run;
    }
    run.status = tool.exitCode();
    run.outBytes = tool.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}
