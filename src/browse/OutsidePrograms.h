#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The programs an entry's "@" action may start. The action names a program, but the name comes
// from the server: only the programs the workstation's configuration lists for the purpose are
// started, in section kSection, one key per program (any key, the value a program with its path,
// macros expanded), for example
//
//   [PROGRAMY_ZEWNETRZNE]
//   pdf=/usr/bin/evince
//   mapa=%INI%narzedzia/mapa
//
// A name matches an entry when it is the entry itself or, written without a folder, the entry's
// file name; the program started is then always the configured one. Nothing else is started.
class OutsidePrograms
{
public:
    static constexpr const char *kSection = "PROGRAMY_ZEWNETRZNE";

    OutsidePrograms() = default;
    explicit OutsidePrograms(QStringList programs);

    // The configured program for a name the server sent; nothing when none is listed.
    std::optional<QString> resolve(const QString &named) const;
    const QStringList &programs() const { return m_programs; }

    // The message a name that is not listed is refused with.
    static QString refusal(const QString &named);

    // The workstation's list, for every window that carries "@" out; empty until the program has
    // read its configuration, so that nothing is started before.
    static void setConfigured(const OutsidePrograms &programs);
    static OutsidePrograms configured();

private:
    QStringList m_programs;
};
