#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

// The actions in the cells of a reader's account, and the account's programs.
namespace AccountActions {

struct Action {
    enum class Kind {
        Delete,    // "usuwanie": confirmed, then `operation` is performed
        Prolong,   // "prolongata": `operation` is performed
        Ordered,   // "Z…" or "zamowienia…": the copy is on order
        Program,   // "OPERACJA": the program `program` runs with `rest`
        None,      // anything else: nothing happens
    };
    Kind kind = Kind::None;
    QString operation; // Delete, Prolong: the action text from the ninth (eleventh) character on
    QString program;   // Program: the name up to the first "|"
    QString rest;      // Program: what follows the "|"
};

// The text is tested in the order: "usuwanie", "prolongata", "Z" / "zamowienia", "OPERACJA".
Action classify(const QString &text);

// The account program's template: the call name from after its first "|" (empty without one),
// with "%KARTA%", "%HASLO%" and "%NAZWISKO%" replaced.
QString programTemplate(const QString &callName, const QString &card, const QString &password, const QString &name);

// The first program with empty options whose name or call name is `name`; none when there is none.
const vesk_programm *findProgram(const QList<vesk_programm> &programs, const QString &name);

// The programs of the "Operacja" menu: empty options and a call name beginning with "ZAM".
QList<const vesk_programm *> menuPrograms(const QList<vesk_programm> &programs);

} // namespace AccountActions
