#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

// Reports and programs started by name with values given by the caller (the "RAPORT" and
// "OPERACJA" actions of the tabs' entries), rather than from a menu.
namespace NamedRuns {

// The first report that asks no window of its own ("par" given) and whose name is exactly this
// one; nullptr when there is none (then nothing happens).
const vesk_report *reportNamed(const QList<vesk_report> &reports, const QString &name);
// The first program without options whose name or call name is exactly this one; nullptr when there
// is none ("Operacja nie jest dostępna").
const vesk_programm *programNamed(const QList<vesk_programm> &programs, const QString &name);

// Given values merged into the remembered report values (both name "|" value "|" …): a name
// already remembered takes the given value at its first place; a new name is appended. Only whole
// pairs count: a name left without its value is dropped.
QString mergeValues(const QString &remembered, const QString &given);

// A program's initial values: its default values in front of the caller's arguments.
inline QString programValues(const QString &defaults, const QString &arguments)
{
    return defaults + arguments;
}

} // namespace NamedRuns
