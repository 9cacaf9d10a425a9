/*
 * A record owns its variables as my_field objects in list order and reports every append and
 * removal to two lookups: m_index finds variables by name, and m_occurrences answers occurrence
 * questions. Values are read and written by name through m_index; set_value creates a variable
 * only for a non-empty value. Occurrence queries compile an OccurrencePattern and read either
 * every name or only the names in m_occurrences that start with the pattern's literal text. Errors
 * are kept as my_error, and values and errors travel as the texts RecordTexts reads and writes.
 */
#include "records/model/my_record.h"

#include "records/model/NamePatterns.h"
#include "records/model/RecordTexts.h"

#include <algorithm>

my_record::~my_record() = default;

my_field *my_record::append(const QString &name, const QString &initial, const QString &value, bool readOnly)
{
    // The field is in m_fields before either lookup hears of it; OccurrenceIndex::added appends
    // its key to a list whose positions must match m_fields.
    m_fields.push_back(std::make_unique<my_field>(name, initial, value, readOnly));
    my_field *field = m_fields.back().get();
    m_index.appended(field);
    m_occurrences.added(field);
    return field;
}

void my_record::add_field(const QString &name, const QString &value, bool readOnly)
{
    // The initial value equals the value, so a loaded variable starts unchanged.
    append(name, value, value, readOnly);
}

QString my_record::get_value(const QString &name) const
{
    const my_field *field = m_index.first(name);
    return field ? field->value() : QString();
}

QString my_record::get_initial(const QString &name) const
{
    const my_field *field = m_index.first(name);
    return field ? field->initial() : QString();
}

bool my_record::is_read_only(const QString &name) const
{
    const my_field *field = m_index.first(name);
    return field && field->read_only();
}

void my_record::set_read_only(const QString &name, bool readOnly)
{
    // A missing variable is created only to mark it read-only, with an empty initial value and
    // value, so it stays unchanged and empty.
    if (my_field *field = m_index.first(name))
        field->set_read_only(readOnly);
    else if (readOnly)
        append(name, QString(), QString(), true);
}

my_field *my_record::set_value(const QString &name, const QString &value)
{
    // Only a newly created variable is returned; updating one that exists returns nullptr.
    if (my_field *field = m_index.first(name)) {
        field->set_value(value);
        return nullptr;
    }
    // Clearing a variable that does not exist adds nothing.
    if (value.isEmpty())
        return nullptr;
    return append(name, QString(), value, false);
}

void my_record::delete_field(const QString &name)
{
    my_field *field = m_index.first(name);
    if (!field)
        return;
    // The position is needed by OccurrenceIndex::removed, which erases its key at that same index
    // and has to be told before the field leaves the list.
    const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                 [field](const std::unique_ptr<my_field> &f) { return f.get() == field; });
    m_occurrences.removed(field, std::size_t(it - m_fields.begin()));
    // Holding the unique_ptr keeps the field alive past the erase, so m_index.removed still gets a
    // valid pointer along with the shortened list.
    const std::unique_ptr<my_field> removed = std::move(*it);
    m_fields.erase(it);
    m_index.removed(removed.get(), m_fields);
}

bool my_record::is_modified() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](const std::unique_ptr<my_field> &f) {
        return !f->is_technical() && f->is_changed();
    });
}

bool my_record::is_empty() const
{
    // A record with no variables counts as empty, and is_modified is then false.
    return std::all_of(m_fields.begin(), m_fields.end(), [](const std::unique_ptr<my_field> &f) {
        return f->is_technical() || f->value().isEmpty();
    });
}

// The occurrence `keep` settles on among every number above 0 the pattern captures; `keep`
// takes the best so far (0 for none) and a candidate and returns the new best. A name that does
// not begin with the pattern's literal start captures nothing, so only the names in that range
// are read; repeated names capture the same, so each is read once.
template<typename Keep>
int my_record::scanOccurrences(const QString &pattern, Keep keep) const
{
    const OccurrencePattern compiled(pattern);
    int best = 0;
    const auto consider = [&](QStringView name) {
        const int occurrence = compiled.capture(name);
        // A capture of 0 means either no match or a captured 0; both are ignored.
        if (occurrence > 0)
            best = keep(best, occurrence);
    };
    // The literal start runs up to the first "*" or "?": for "245*.*.*.?.*" it is "245", so only
    // the distinct names beginning with "245" are read.
    qsizetype literal = 0;
    while (literal < pattern.size() && pattern[literal] != u'*' && pattern[literal] != u'?')
        ++literal;
    if (literal == 0) {
        // A pattern that opens with a wildcard reads every variable, repeats included; each keep
        // used here gives the same result when a number repeats.
        for (const auto &field : m_fields)
            consider(field->name());
    } else {
        m_occurrences.for_names_starting(m_fields, QStringView(pattern).first(literal), consider);
    }
    return best;
}

int my_record::first_occurrence(const QString &pattern) const
{
    // best 0 stands for none yet, so the first candidate is taken as it is.
    return scanOccurrences(pattern, [](int best, int n) { return best == 0 ? n : std::min(best, n); });
}

int my_record::next_occurrence(const QString &pattern, int after) const
{
    return scanOccurrences(pattern, [after](int best, int n) {
        // Only numbers above `after` count: with captures 1, 3 and 5 and after 3 the result is 5,
        // and with after 5 it is 0.
        if (n <= after)
            return best;
        return best == 0 ? n : std::min(best, n);
    });
}

int my_record::last_occurrence(const QString &pattern) const
{
    return scanOccurrences(pattern, [](int best, int n) { return std::max(best, n); });
}

void my_record::add_error(const QString &message, const QString &fieldSpec)
{
    m_errors.push_back({message, fieldSpec});
}

void my_record::remove_field_errors(const QString &name)
{
    // A spec of "*" matches every name, so errors about the whole record are removed as well.
    std::erase_if(m_errors, [&name](const my_error &error) {
        return NamePatterns::matchesErrorSpec(error.field_spec, name);
    });
}

QString my_record::error_text() const
{
    QString text;
    for (std::size_t i = 0; i < m_errors.size(); ++i) {
        // Messages are joined with CR LF, unlike the CR-only record texts, and no break follows
        // the last one.
        if (i > 0)
            text += QStringLiteral("\r\n");
        text += m_errors[i].shown_message();
    }
    return text;
}

void my_record::take_errors(const QString &answerData)
{
    clear_errors();
    for (RecordTexts::ErrorLine &line : RecordTexts::readErrorText(answerData))
        add_error(line.message, line.fieldSpec);
}

void my_record::copy_values(const my_record &other)
{
    // By position, and up to the count at the start: copying a record onto itself never adds,
    // yet the list must not be walked while it could grow.
    const std::size_t count = other.m_fields.size();
    for (std::size_t i = 0; i < count; ++i)
        set_value(other.m_fields[i]->name(), other.m_fields[i]->value());
}

void my_record::assign_values(const my_record &other, const QString &filter)
{
    clear_errors();
    const std::size_t count = other.m_fields.size();
    for (std::size_t i = 0; i < count; ++i) {
        const my_field &field = *other.m_fields[i];
        // Variables matching the filter are the ones left out; an empty filter copies every
        // variable.
        if (!filter.isEmpty() && NamePatterns::matchesWildcardList(filter, field.name()))
            continue;
        set_value(field.name(), field.value());
    }
}

my_record my_record::parse_transfer_text(const QString &text)
{
    my_record record;
    const std::vector<RecordTexts::TransferLine> lines = RecordTexts::readTransferText(text);
    // Each line goes through add_field, which always appends, so repeated names become separate
    // variables.
    record.m_fields.reserve(lines.size());
    for (const RecordTexts::TransferLine &line : lines)
        record.add_field(line.name.toString(), line.value.toString(), line.readOnly);
    return record;
}

void my_record::apply_text(const QString &text)
{
    for (const RecordTexts::TransferLine &line : RecordTexts::readTransferText(text)) {
        const QString name = line.name.toString();
        // The value is set first, so a missing name with an empty value is created only when its
        // line marks it read-only; a line without "*" clears read-only on an existing variable.
        set_value(name, line.value.toString());
        set_read_only(name, line.readOnly);
    }
}

QString my_record::changes_text() const
{
    QString text;
    for (const auto &field : m_fields)
        if (field->is_changed())
            RecordTexts::appendVariableLine(text, field->name(), field->value());
    return text;
}

QString my_record::full_text() const
{
    // Grown once: a record's text is thousands of characters, made of many short lines.
    qsizetype size = 0;
    for (const auto &field : m_fields)
        size += field->name().size() + field->value().size() + 2;
    QString text;
    text.reserve(size);
    for (const auto &field : m_fields)
        RecordTexts::appendVariableLine(text, field->name(), field->value());
    return text;
}
