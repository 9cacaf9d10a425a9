#pragma once

// Outside programs the converter tests compare against: glibc iconv, konwert and python3.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace Oracle {

inline bool available(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Runs a program over input; empty optional-like result with *ok false on failure.
inline QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    *ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

// One byte through iconv into text, or a null string when iconv refuses it.
inline QString iconvByte(const char *from, unsigned char byte)
{
    bool ok = false;
    const QByteArray out = run(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QStringLiteral("UTF-8")},
                               QByteArray(1, char(byte)), &ok);
    return ok ? QString::fromUtf8(out) : QString();
}

inline QByteArray iconv(const char *from, const char *to, const QByteArray &input, bool *ok)
{
    return run(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QString::fromLatin1(to)}, input, ok);
}

} // namespace Oracle
