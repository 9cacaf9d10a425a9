#pragma once

#include <QString>

#include <map>
#include <vector>

class my_record;

// The undo history of one open record: each step is what one field change did to the record's
// values, the form programs' answers to it included. Stepping back or forward puts the values of
// that step back; the record's initial values stay, so "modified" still compares with what the
// server sent.
class EditHistory
{
public:
    using Values = std::vector<std::pair<QString, QString>>; // every variable with a value, in order

    // The state the history starts from (after the tab was built, or after a save of errors).
    void reset(const my_record &record);
    // Records a step when the values changed since the last one; false when nothing changed.
    bool note(const my_record &record);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position + 1 < m_states.size(); }
    // The names whose values the step changes; empty when there is no step.
    QStringList undo(my_record &record);
    QStringList redo(my_record &record);

    static Values valuesOf(const my_record &record);

private:
    // Puts the state's values into the record: variables it lacks are removed, others set.
    static QStringList apply(const Values &from, const Values &to, my_record &record);

    std::vector<Values> m_states;
    std::size_t m_position = 0;
};
