#include "records/editing/EditHistory.h"

#include "records/model/my_record.h"

#include <QHash>
#include <QStringList>

EditHistory::Values EditHistory::valuesOf(const my_record &record)
{
    Values values;
    values.reserve(record.fields().size());
    // A blank value counts as none: an empty masked field leaves blanks behind when it is left,
    // which is no change of the user's.
    for (const auto &field : record.fields())
        if (!field->value().trimmed().isEmpty())
            values.emplace_back(field->name(), field->value());
    return values;
}

void EditHistory::reset(const my_record &record)
{
    m_states.assign(1, valuesOf(record));
    m_position = 0;
}

bool EditHistory::note(const my_record &record)
{
    Values now = valuesOf(record);
    if (!m_states.empty() && m_states[m_position] == now)
        return false;
    // A new change forgets the steps that were undone.
    m_states.resize(m_position + 1);
    m_states.push_back(std::move(now));
    m_position = m_states.size() - 1;
    return true;
}

QStringList EditHistory::undo(my_record &record)
{
    if (!canUndo())
        return {};
    --m_position;
    return apply(m_states[m_position + 1], m_states[m_position], record);
}

QStringList EditHistory::redo(my_record &record)
{
    if (!canRedo())
        return {};
    ++m_position;
    return apply(m_states[m_position - 1], m_states[m_position], record);
}

QStringList EditHistory::apply(const Values &from, const Values &to, my_record &record)
{
    QHash<QString, QString> wanted;
    for (const auto &[name, value] : to)
        wanted.insert(name, value);
    QStringList changed;
    for (const auto &[name, value] : from) {
        if (wanted.contains(name))
            continue;
        // A variable the step added: gone again, or emptied when the server sent it.
        const my_field *field = record.find_field(name);
        if (field && field->initial().isEmpty())
            record.delete_field(name);
        else
            record.set_value(name, QString());
        changed << name;
    }
    for (const auto &[name, value] : to)
        if (record.get_value(name) != value || !record.find_field(name)) {
            record.set_value(name, value);
            changed << name;
        }
    return changed;
}
