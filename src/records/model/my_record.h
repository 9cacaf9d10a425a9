#pragma once

#include "records/model/FieldIndex.h"
#include "records/model/my_error.h"
#include "records/model/my_field.h"
#include "records/model/OccurrenceIndex.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The editable record: an ordered list of named string variables and the errors reported against
// them. The client knows nothing of tags or subfields here; the server decides which variables a
// record has and which are read-only, and the form editors read the marks inside values.
//
// Names need not be unique: a transfer text that repeats a name gives a second variable, and every
// lookup takes the first variable of the name in list order. No operation fails: a missing name
// reads as empty and not read-only.
class my_record
{
public:
    using Fields = FieldIndex::Fields;

    my_record() = default;
    explicit my_record(QString identifier) : m_identifier(std::move(identifier)) {}
    my_record(const my_record &) = delete;
    my_record &operator=(const my_record &) = delete;
    my_record(my_record &&) noexcept = default;
    my_record &operator=(my_record &&) noexcept = default;
    ~my_record();

    // The record number on the server; for a record being created, its kind until the server
    // gives it a number.
    const QString &identifier() const { return m_identifier; }
    void set_identifier(QString identifier) { m_identifier = std::move(identifier); }

    const Fields &fields() const { return m_fields; }
    const std::vector<my_error> &errors() const { return m_errors; }
    // The first variable of the name, or none.
    my_field *find_field(const QString &name) const { return m_index.first(name); }

    // Variables.
    void add_field(const QString &name, const QString &value, bool readOnly = false);
    QString get_value(const QString &name) const;
    QString get_initial(const QString &name) const;
    bool is_read_only(const QString &name) const;
    // Without a variable of the name, a true flag makes one (empty, read-only); false does nothing.
    void set_read_only(const QString &name, bool readOnly);
    // Without a variable of the name, a non-empty value makes one (empty initial value), which is
    // returned; an empty value then makes nothing. An existing variable takes any value, the empty
    // one too, and none is returned.
    my_field *set_value(const QString &name, const QString &value);
    void delete_field(const QString &name);

    // Some variable without "#" in its name differs from its initial value.
    bool is_modified() const;
    // Every variable without "#" in its name is empty (so is a record without variables).
    bool is_empty() const;

    // Occurrence numbers that an occurrence pattern (see OccurrencePattern) captures from the
    // names; 0 when there is none. Only numbers above 0 are occurrences.
    int first_occurrence(const QString &pattern) const;
    int next_occurrence(const QString &pattern, int after) const;
    int last_occurrence(const QString &pattern) const;
    // Numbers at level group.size() of the variables whose names begin with `group`, under the
    // levels above it (see OccurrenceIndex, also for `aboveNumbers`): the smallest above `after`,
    // the largest below `limit`, and all of them with how many variables have each.
    std::optional<qint64> next_level_occurrence(QStringView group, QStringView above, qint64 after,
                                                const qint64 *aboveNumbers = nullptr) const
    {
        return m_occurrences.next_at_level(m_fields, group, above, after, aboveNumbers);
    }
    std::optional<qint64> largest_level_occurrence(QStringView group, QStringView above, qint64 limit,
                                                   const qint64 *aboveNumbers = nullptr) const
    {
        return m_occurrences.largest_at_level(m_fields, group, above, limit, aboveNumbers);
    }
    std::vector<OccurrenceIndex::Occurrence> level_occurrences(QStringView group, QStringView above) const
    {
        return m_occurrences.at_level(m_fields, group, above);
    }

    // Errors.
    void clear_errors() { m_errors.clear(); }
    void add_error(const QString &message, const QString &fieldSpec);
    // Removes every error whose field spec names `name`; "*" names every variable.
    void remove_field_errors(const QString &name);
    // The errors' messages as the user sees them (each up to its ESC), joined with CR LF.
    QString error_text() const;
    // Replaces the errors with those of an error text, as a save or verify answers them.
    void take_errors(const QString &answerData);

    // Between records.
    // set_value for every variable of `other`, in its order.
    void copy_values(const my_record &other);
    // Clears the errors, then set_value for every variable of `other` whose name does not match
    // `filter`, a list of wildcard patterns (NamePatterns::matchesWildcardList). An empty filter
    // leaves nothing out.
    void assign_values(const my_record &other, const QString &filter);

    // Texts.
    // A fresh record with a variable for every line of a transfer text, repeated names included.
    static my_record parse_transfer_text(const QString &text);
    // Reads a transfer text into this record: each line's value and read-only mark go to the first
    // variable of its name, which is made when missing.
    void apply_text(const QString &text);
    // What save and verify send: "name=value" and CR for every changed variable, in list order
    // ("#" variables too). Empty when nothing changed.
    QString changes_text() const;
    // Every variable as "name=value" and CR, in list order.
    QString full_text() const;

private:
    my_field *append(const QString &name, const QString &initial, const QString &value, bool readOnly);
    template<typename Keep>
    int scanOccurrences(const QString &pattern, Keep keep) const;

    QString m_identifier;
    Fields m_fields;
    FieldIndex m_index;
    OccurrenceIndex m_occurrences;
    std::vector<my_error> m_errors;
};
