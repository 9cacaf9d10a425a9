#pragma once

#include "act/ActProgram.h"
#include "records/gui/EditorHost.h"

#include <QStringList>

#include <functional>

class ActCatalogue;
class my_editor;

// A host that answers the editors' events with a record kind's form programs, as the record edit
// window does, for trying a form outside it: every event runs the sections of its kind whose
// pattern matches the name (SHOW, ENTER, CHANGE, EXIT, HELP for Built … Action). SHOW's PRINT
// lines go back to the editor; the lines of the others are read as the edit window reads them: a
// variable name refreshes its editor, "message|name" shows the message and refreshes the name.
class FormProgramsHost : public EditorHost
{
public:
    FormProgramsHost(Act::Sections sections, QString recordKey, ActCatalogue *catalogue = nullptr);

    void setRoot(my_editor *root) { m_root = root; }
    // Messages the programs show and the compiler's or interpreter's complaints go here.
    std::function<void(const QString &)> onMessage;

    QStringList editorEvent(Event event, my_record &record, const QString &text) override;

private:
    Act::Sections m_sections;
    QString m_recordKey; // what the programs read as REKORD
    ActCatalogue *m_catalogue;
    my_editor *m_root = nullptr;
};
