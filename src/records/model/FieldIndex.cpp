/*
 * Keeps, for each variable name, the earliest variable and the number sharing that name. Callers
 * must report every append and removal to keep entries right.
 */
#include "records/model/FieldIndex.h"

#include "records/model/my_field.h"

my_field *FieldIndex::first(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? nullptr : it->first;
}

void FieldIndex::appended(my_field *field)
{
    Entry &entry = m_entries[field->name()];
    if (entry.count++ == 0)
        entry.first = field;
}

void FieldIndex::removed(const my_field *field, const Fields &fields)
{
    const auto it = m_entries.find(field->name());
    if (it == m_entries.end())
        return;
    if (--it->count == 0) {
        m_entries.erase(it);
        return;
    }
    if (it->first != field)
        return;
    // Expects fields without the removed one; the earliest remaining variable of the name becomes
    // the first.
    for (const auto &candidate : fields) {
        if (candidate->name() == field->name()) {
            it->first = candidate.get();
            return;
        }
    }
}
