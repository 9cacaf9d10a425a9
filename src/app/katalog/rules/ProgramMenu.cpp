/*
 * Maps option letters to program scopes and captions, and builds the "Operacja" entries from the
 * description's programs, one entry per program in list order.
 */
#include "app/katalog/rules/ProgramMenu.h"

ProgramScope ProgramScopeOfOption(QChar option)
{
    switch (option.unicode()) {
    case u'L':
        return ProgramScope::LocalCollection;
    case u'R':
        return ProgramScope::RemoteCollection;
    case u'S':
        return ProgramScope::CurrentRecord;
    default:
        // Any other letter, lowercase ones included, falls back to Automatic, so an unknown letter
        // still yields an item captioned "automatycznie".
        return ProgramScope::Automatic;
    }
}

QString ProgramScopeCaption(ProgramScope scope)
{
    switch (scope) {
    case ProgramScope::LocalCollection:
        return QStringLiteral("rekordy kolekcji lokalnej");
    case ProgramScope::RemoteCollection:
        return QStringLiteral("rekordy kolekcji zdalnej");
    case ProgramScope::CurrentRecord:
        return QStringLiteral("bieżący rekord");
    case ProgramScope::Automatic:
        break;
    }
    return QStringLiteral("automatycznie");
}

ProgramMenu ProgramMenu::build(const QList<vesk_programm> &programs)
{
    ProgramMenu menu;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const vesk_programm &program = programs[i];
        Entry entry{int(i), program.name, !program.options.isEmpty(), {}};
        if (program.options.isEmpty())
            entry.items.append({program.name, ProgramScope::Automatic});
        // There is one item per option letter, with duplicates kept: options "LL" give two
        // "rekordy kolekcji lokalnej" items.
        for (const QChar option : program.options) {
            const ProgramScope scope = ProgramScopeOfOption(option);
            entry.items.append({ProgramScopeCaption(scope), scope});
        }
        menu.m_entries.append(entry);
        // Only an explicit 'S' puts the program into the links window list. The stored index is
        // into programs, matching Entry::program.
        if (program.options.contains(QLatin1Char('S')))
            menu.m_linksWindowPrograms.append(int(i));
    }
    return menu;
}
