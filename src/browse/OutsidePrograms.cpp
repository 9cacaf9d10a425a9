/*
 * Holds the workstation's allowed outside programs: entries are trimmed and blank ones dropped,
 * resolve maps a server's name to one of them, and a process-wide copy under a mutex is shared
 * through setConfigured and configured.
 */
#include "browse/OutsidePrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex g_lock;
QStringList g_configured;

} // namespace

OutsidePrograms::OutsidePrograms(QStringList programs)
{
    for (const QString &program : programs)
        if (!program.trimmed().isEmpty())
            m_programs << program.trimmed();
}

std::optional<QString> OutsidePrograms::resolve(const QString &named) const
{
    const QString name = named.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const bool bare = !name.contains(u'/') && !name.contains(u'\\');
    for (const QString &program : m_programs) {
        if (name == program)
            return program;
        // Only a name without slash or backslash matches by file name: "evince" matches
        // "/usr/bin/evince", "bin/evince" does not; the first match wins.
        if (bare && name == QFileInfo(QDir::fromNativeSeparators(program)).fileName())
            return program;
    }
    return std::nullopt;
}

QString OutsidePrograms::refusal(const QString &named)
{
    return QStringLiteral("Program \"") + named.trimmed()
           + QStringLiteral("\" nie jest wymieniony w konfiguracji stanowiska (sekcja ") + QLatin1String(kSection)
           + QStringLiteral(") i nie zostanie uruchomiony");
}

void OutsidePrograms::setConfigured(const OutsidePrograms &programs)
{
    const QMutexLocker locked(&g_lock);
    g_configured = programs.m_programs;
}

OutsidePrograms OutsidePrograms::configured()
{
    const QMutexLocker locked(&g_lock);
    return OutsidePrograms(g_configured);
}
