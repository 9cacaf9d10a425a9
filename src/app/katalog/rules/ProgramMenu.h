#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

// The records a program of the catalogue runs over, chosen by a letter of its options.
enum class ProgramScope {
    Automatic,        // any letter but L, R and S, and a program without options: no records
    LocalCollection,  // "L"
    RemoteCollection, // "R"
    CurrentRecord,    // "S": the record of the "Idź do" field, or of the links window
};

ProgramScope ProgramScopeOfOption(QChar option);
// "rekordy kolekcji lokalnej", "rekordy kolekcji zdalnej", "bieżący rekord", "automatycznie".
QString ProgramScopeCaption(ProgramScope scope);

// The catalogue's programs as "Operacja" lists them, after its two fixed items.
class ProgramMenu
{
public:
    static constexpr int kFixedItems = 2; // "Program (administrator)" and "Usuń globalnie"

    struct Item {
        QString caption;
        ProgramScope scope = ProgramScope::Automatic;
    };
    // One program: a submenu captioned with the program's name and one item a letter of its
    // options, in their order; a program without options is a single item of that name.
    struct Entry {
        int program = -1; // index into the description's programs
        QString caption;
        bool isSubmenu = false;
        QList<Item> items; // a single item captioned with the program's name when not a submenu
    };

    static ProgramMenu build(const QList<vesk_programm> &programs);

    const QList<Entry> &entries() const { return m_entries; }
    // How many items "Operacja" has, its fixed ones included.
    int operationItemCount() const { return kFixedItems + int(m_entries.size()); }
    // The programs the links window offers too: those that can run over the current record.
    QList<int> linksWindowPrograms() const { return m_linksWindowPrograms; }

private:
    QList<Entry> m_entries;
    QList<int> m_linksWindowPrograms;
};
