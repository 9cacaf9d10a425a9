#include "records/gui/FormProgramsHost.h"

#include "act/ActInterpreter.h"
#include "records/gui/my_editor.h"

FormProgramsHost::FormProgramsHost(Act::Sections sections, QString recordKey, ActCatalogue *catalogue)
    : m_sections(std::move(sections)), m_recordKey(std::move(recordKey)), m_catalogue(catalogue)
{
}

QStringList FormProgramsHost::editorEvent(Event event, my_record &record, const QString &text)
{
    const auto tell = [this](const QString &message) {
        if (onMessage)
            onMessage(message);
    };
    const QStringList lines = Act::runEventSections(m_sections, int(event), text, m_recordKey, record, m_catalogue, {}, tell);
    if (event == Event::Built)
        return lines;
    for (const QString &line : lines) {
        const qsizetype bar = line.lastIndexOf(u'|');
        if (bar >= 0)
            tell(line.left(bar));
        const QString name = bar >= 0 ? line.mid(bar + 1) : line;
        if (!name.isEmpty() && m_root)
            m_root->refresh(name);
    }
    return {};
}
