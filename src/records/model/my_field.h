#pragma once

#include <QString>

#include <utility>

// One variable of a record. Its name is fixed when it is made: the record finds variables by
// name, so renaming one behind the record's back would lose it.
class my_field
{
public:
    my_field(QString name, QString initial, QString value, bool readOnly)
        : m_name(std::move(name)), m_initial(std::move(initial)), m_value(std::move(value)), m_readOnly(readOnly)
    {
    }

    const QString &name() const { return m_name; }
    // The value the variable had when the record was loaded; empty for one created later.
    const QString &initial() const { return m_initial; }
    const QString &value() const { return m_value; }
    // Set when the server or a script marks the variable as not editable.
    bool read_only() const { return m_readOnly; }

    void set_value(QString value) { m_value = std::move(value); }
    void set_read_only(bool readOnly) { m_readOnly = readOnly; }

    bool is_changed() const { return m_value != m_initial; }
    // A name holding "#" is technical: it never makes a record modified or non-empty.
    bool is_technical() const { return m_name.contains(u'#'); }

private:
    QString m_name;
    QString m_initial;
    QString m_value;
    bool m_readOnly = false;
};
