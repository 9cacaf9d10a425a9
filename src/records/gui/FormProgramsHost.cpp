/*
 * Runs a record kind's form programs for each editor event and turns their output into editor
 * work. editorEvent remembers the variable on Entered and starts run at depth zero. Built returns
 * the program lines untouched, for the editor to show. Every other event reads the lines and
 * returns nothing: it refreshes variables, runs nested HELP through run itself, and adds errors to
 * the record.
 */
#include "records/gui/FormProgramsHost.h"

#include "act/ActInterpreter.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"

FormProgramsHost::FormProgramsHost(Act::Sections sections, QString recordKey, ActCatalogue *catalogue)
    : m_sections(std::move(sections)), m_recordKey(std::move(recordKey)), m_catalogue(catalogue)
{
}

QStringList FormProgramsHost::editorEvent(Event event, my_record &record, const QString &text)
{
    // Only Entered moves the focused variable, so a later Changed or Left keeps the variable last
    // entered.
    if (event == Event::Entered)
        m_focused = text;
    return run(event, record, text, 0);
}

QStringList FormProgramsHost::run(Event event, my_record &record, const QString &text, int depth)
{
    const auto tell = [this](const QString &message) {
        if (onMessage)
            onMessage(message);
    };
    const QStringList lines = Act::runEventSections(m_sections, int(event), text, m_recordKey, record, m_catalogue, external, tell);
    if (event == Event::Built)
        return lines;
    for (const QString &line : lines) {
        // Example: "NAME" has no bar and refreshes NAME's editors; "|NAME" has its bar at 0 and
        // raises HELP with "NAME"; "Too short|NAME" has its bar at 9 and adds the error "Too
        // short" for the field spec "NAME".
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0) {
            if (m_root)
                m_root->refresh(line);
        } else if (bar == 0) {
            // A program may answer HELP with the line that raised it: such a chain is cut.
            if (depth >= kDeepestHelp)
                tell(QStringLiteral("Zbyt wiele zagnieżdżonych zdarzeń HELP: ") + line.mid(1));
            else
                run(Event::Action, record, line.mid(1), depth + 1);
        } else {
            record.add_error(line.left(bar), line.mid(bar + 1));
        }
    }
    // Only these two events tell onErrors, and they tell it even when no line was an error.
    if ((event == Event::Changed || event == Event::Left) && onErrors)
        onErrors(record);
    return {};
}
