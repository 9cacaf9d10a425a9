#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class my_field;

// The first variable of each name, so that a record of thousands of variables (an import, a
// record with many copies) answers a lookup without walking its list. It gives exactly what a
// walk in list order would: the earliest variable of that name. It keeps a count of the
// variables sharing a name so that deleting the first of several can find its successor.
class FieldIndex
{
public:
    using Fields = std::vector<std::unique_ptr<my_field>>;

    my_field *first(const QString &name) const;

    // `field` has just been appended to the list.
    void appended(my_field *field);
    // `field` has just been taken out of `fields`.
    void removed(const my_field *field, const Fields &fields);
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        my_field *first = nullptr;
        qsizetype count = 0;
    };
    QHash<QString, Entry> m_entries;
};
