#pragma once

#include "act/ActProgram.h"
#include "records/gui/EditorHost.h"

#include <functional>

class ActCatalogue;
class my_editor;

// The receiver of a parameter form with form programs (a report's, a query criterion's): every
// event but ENTER runs the programs' sections for it. SHOW's lines go back to the editor. After
// CHANGE and EXIT a line "message|field spec" adds that error to the scratch record and any other
// line refreshes the variable it names; after HELP an empty line presses the execute button, a
// line with "|" adds an error and any other line refreshes.
class ParameterProgramsHost : public EditorHost
{
public:
    ParameterProgramsHost(Act::Sections sections, QString recordKey = {}, ActCatalogue *catalogue = nullptr);

    void setRoot(my_editor *root) { m_root = root; }
    // Presses the parameter window's execute button.
    std::function<void()> pressExecute;
    // What the programs' EXTERNAL asks: the form program services (none: empty replies).
    std::function<QString(const QString &)> external;
    // Complaints of the interpreter.
    std::function<void(const QString &)> onMessage;

    QStringList editorEvent(Event event, my_record &record, const QString &text) override;

private:
    Act::Sections m_sections;
    QString m_recordKey;
    ActCatalogue *m_catalogue;
    my_editor *m_root = nullptr;
};
