#pragma once

#include "act/ActProgram.h"
#include "records/gui/EditorHost.h"

#include <QStringList>

#include <functional>

class ActCatalogue;
class my_editor;

// A host that answers the editors' events with a record kind's form programs, as the record edit
// window does: every event runs the sections of its kind whose pattern matches the name (SHOW,
// ENTER, CHANGE, EXIT, HELP for Built … Action). SHOW's PRINT lines go back to the editor; the
// lines of the others are read in order: a line without "|" names a variable whose editors are
// refreshed, a line beginning with "|" raises HELP for the rest of the line, and any other line
// is a message, "|" and a field spec, which adds that error to the record.
class FormProgramsHost : public EditorHost
{
public:
    // How deep HELP lines may raise HELP again before the chain is stopped as a loop.
    static constexpr int kDeepestHelp = 16;

    FormProgramsHost(Act::Sections sections, QString recordKey, ActCatalogue *catalogue = nullptr);

    void setRoot(my_editor *root) { m_root = root; }
    // The interpreter's complaints, and a chain of HELP lines stopped as a loop.
    std::function<void(const QString &)> onMessage;
    // After CHANGE and EXIT: the record's errors may have changed (the edit window's error pane).
    std::function<void(const my_record &)> onErrors;
    // What the programs' EXTERNAL asks: the form program services (none: empty replies).
    std::function<QString(const QString &)> external;
    // The variable whose editor last got the focus.
    const QString &focusedVariable() const { return m_focused; }

    QStringList editorEvent(Event event, my_record &record, const QString &text) override;

private:
    QStringList run(Event event, my_record &record, const QString &text, int depth);

    Act::Sections m_sections;
    QString m_recordKey; // what the programs read as REKORD
    ActCatalogue *m_catalogue;
    my_editor *m_root = nullptr;
    QString m_focused;
};
