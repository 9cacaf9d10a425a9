/*
 * Turns the text of a reader's account cell into an action kind with its payload, and picks the
 * account's programs out of the catalogue's program list. classify works by prefix, so the order
 * of its tests decides which kind wins when prefixes overlap. The look-ups return pointers into
 * the list passed in.
 */
#include "circulation/AccountActions.h"

#include "browse/IndexAction.h"

namespace AccountActions {

Action classify(const QString &text)
{
    Action action;
    if (text.startsWith(QStringLiteral("usuwanie"))) {
        action.kind = Action::Kind::Delete;
        // Eight is the length of "usuwanie", so the operation is all that follows the prefix:
        // "usuwanieX" gives "X".
        action.operation = text.mid(8);
    } else if (text.startsWith(QStringLiteral("prolongata"))) {
        action.kind = Action::Kind::Prolong;
        action.operation = text.mid(10);
    } else if (text.startsWith(u'Z') || text.startsWith(QStringLiteral("zamowienia"))) {
        action.kind = Action::Kind::Ordered;
    } else if (text.startsWith(QStringLiteral("OPERACJA"))) {
        action.kind = Action::Kind::Program;
        // Leading blanks after "OPERACJA" are dropped before the split, so "OPERACJA  P|a=1" gives
        // program "P" and rest "a=1".
        const auto [program, rest] = ActionText::splitAtBar(ActionText::leftTrimmed(text.mid(8)));
        action.program = program;
        action.rest = rest;
    }
    return action;
}

QString programTemplate(const QString &callName, const QString &card, const QString &password, const QString &name)
{
    const qsizetype bar = callName.indexOf(u'|');
    // Without a bar the template is empty, and the replacements below then change nothing.
    QString text = bar < 0 ? QString() : callName.mid(bar + 1);
    text.replace(QStringLiteral("%KARTA%"), card);
    text.replace(QStringLiteral("%HASLO%"), password);
    text.replace(QStringLiteral("%NAZWISKO%"), name);
    return text;
}

const vesk_programm *findProgram(const QList<vesk_programm> &programs, const QString &name)
{
    for (const vesk_programm &program : programs)
        if (program.options.isEmpty() && (program.name == name || program.callName == name))
            return &program;
    return nullptr;
}

QList<const vesk_programm *> menuPrograms(const QList<vesk_programm> &programs)
{
    QList<const vesk_programm *> found;
    for (const vesk_programm &program : programs)
        if (program.options.isEmpty() && program.callName.startsWith(QStringLiteral("ZAM")))
            found << &program;
    return found;
}

} // namespace AccountActions
