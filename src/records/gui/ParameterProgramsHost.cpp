/*
 * Runs the form programs for each editor event and turns the lines they return into actions on the
 * scratch record, the execute button or the editors under the root given to setRoot.
 */
#include "records/gui/ParameterProgramsHost.h"

#include "act/ActInterpreter.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"

ParameterProgramsHost::ParameterProgramsHost(Act::Sections sections, QString recordKey, ActCatalogue *catalogue)
    : m_sections(std::move(sections)), m_recordKey(std::move(recordKey)), m_catalogue(catalogue)
{
}

QStringList ParameterProgramsHost::editorEvent(Event event, my_record &record, const QString &text)
{
    if (event == Event::Entered)
        return {};
    // The event's number picks the sections to run; interpreter messages reach onMessage only when
    // it is set.
    const QStringList lines = Act::runEventSections(m_sections, int(event), text, m_recordKey, record, m_catalogue, external,
                                                    [this](const QString &message) {
                                                        if (onMessage)
                                                            onMessage(message);
                                                    });
    if (event == Event::Built)
        return lines;
    // After Action, the lines "", "Too short|A" and "B" press the execute button, add the error
    // "Too short" for field spec "A", and refresh "B". With no root, "B" is dropped.
    for (const QString &line : lines) {
        if (event == Event::Action && line.isEmpty()) {
            if (pressExecute)
                pressExecute();
        } else if (const qsizetype bar = line.indexOf(u'|'); bar >= 0) {
            record.add_error(line.left(bar), line.mid(bar + 1));
        } else if (m_root) {
            m_root->refresh(line);
        }
    }
    return {};
}
