#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class my_record;

// How a record read from a MARC 21 file is built.
enum class RecordForm {
    // "L.1" for the leader; tag + "Z.1.1." + n + ".1" for a control field's data; for a data
    // field its indicators under "A" and "B" and its subfields under "Z", written "^aTitle ^bsub".
    Content,
    // "LDR", and tag + "." + n for every field's text, indicators included.
    Plain,
};

// What the readers are told by the import (or by marc-dump).
struct ReaderOptions {
    RecordForm form = RecordForm::Content;
    QChar marker = u'^';
    // Occurrences of a tag above this are dropped with a message; 0: no limit.
    int occurrenceLimit = 0;
    // "Usuwaj kody podpól w polach kontrolnych": subfield codes taken out of control fields.
    bool removeControlSubfields = true;
    // "Pomiń pola zasobu 949": holdings fields dropped.
    bool dropHoldings = false;
};

// A field outside a record: its tag, its indicators (two characters, blanks for none; empty for a
// control field) and its content in content form, subfields introduced by the marker.
struct FieldText {
    QString tag;
    QString indicators;
    QString content;

    bool operator==(const FieldText &) const = default;
};

// Where the readers' messages go: errors the user must see (a field dropped, a broken structure),
// notices that only belong in the import's log, and the fields a record could not keep (a tag
// that is not a number, an occurrence over the limit), so that the import can keep them elsewhere.
struct ReaderMessages {
    std::function<void(const QString &message)> error;
    std::function<void(const QString &message)> notice;
    std::function<void(const FieldText &field)> dropped = {};
    // Each record whose bytes contradict the character set they are read in; without it only the
    // first such record of a file is told, as an error.
    std::function<void(const QString &message)> charset = {};

    void reportError(const QString &message) const
    {
        if (error)
            error(message);
    }
    void reportNotice(const QString &message) const
    {
        if (notice)
            notice(message);
    }
    void reportDropped(const FieldText &field) const
    {
        if (dropped)
            dropped(field);
    }
};

// The variables a reader makes, in the order it makes them: a my_record for the import, or a
// VariableList where the records are only shown (marc-dump). The calls are my_record's.
class VariableTarget
{
public:
    virtual ~VariableTarget() = default;
    // my_record::set_value; the variable it made, or null.
    virtual const void *set_value(const QString &name, const QString &value) = 0;
    // my_record::add_field; the variable it made.
    virtual const void *add_field(const QString &name, const QString &value) = 0;
    virtual QString get_value(const QString &name) const = 0;
    virtual int last_occurrence(const QString &pattern) const = 0;
    virtual std::size_t size() const = 0;
    virtual const QString &nameAt(std::size_t index) const = 0;
    // The latest variable made, or null.
    virtual const void *last() const = 0;
};

// A my_record as a reader's target.
class RecordTarget final : public VariableTarget
{
public:
    explicit RecordTarget(my_record &record) : m_record(record) {}

    const void *set_value(const QString &name, const QString &value) override;
    const void *add_field(const QString &name, const QString &value) override;
    QString get_value(const QString &name) const override;
    int last_occurrence(const QString &pattern) const override;
    std::size_t size() const override;
    const QString &nameAt(std::size_t index) const override;
    const void *last() const override;

private:
    my_record &m_record;
};

// The variables of one record without a record: names and values in order, the first of each
// name found through a table. Cleared and filled again record after record, it keeps its memory.
class VariableList final : public VariableTarget
{
public:
    struct Variable {
        QString name;
        QString value;
    };

    void clear();
    const std::vector<Variable> &variables() const { return m_variables; }

    const void *set_value(const QString &name, const QString &value) override;
    const void *add_field(const QString &name, const QString &value) override;
    QString get_value(const QString &name) const override;
    int last_occurrence(const QString &pattern) const override;
    std::size_t size() const override { return m_variables.size(); }
    const QString &nameAt(std::size_t index) const override { return m_variables[index].name; }
    const void *last() const override { return m_variables.empty() ? nullptr : &m_variables.back(); }

private:
    // The index of the first variable of the name, or -1.
    qsizetype find(const QString &name, std::size_t hash) const;
    void index(std::size_t hash, qsizetype variable);

    std::vector<Variable> m_variables;
    std::vector<std::size_t> m_hashes; // of each variable's name
    std::vector<qsizetype> m_slots;    // open addressing: a variable's index + 1, 0 for none
};

// Stores the fields of one record as they are read (store_field): each field's text begins with a
// placeholder character, then the data as the file has it, subfields introduced by a delimiter.
// It keeps the last occurrence of every tag it has stored, so that a record of many fields does
// not scan its variables for each one.
class FieldStore
{
public:
    FieldStore(my_record &record, const ReaderOptions &options, const ReaderMessages &messages);
    FieldStore(VariableTarget &record, const ReaderOptions &options, const ReaderMessages &messages);
    FieldStore(const FieldStore &) = delete;
    FieldStore &operator=(const FieldStore &) = delete;

    void store(const QString &tag, QChar delimiter, const QString &fieldText);
    // A control field whose text is its value as it stands (MARC XML's "controlfield").
    void storeWhole(const QString &tag, const QString &value);

    // Delimiters turned into markers: at the start or after a blank a delimiter becomes the
    // marker, elsewhere a blank and the marker. A marker character of the data is written twice,
    // which the marker editor shows as the character itself.
    static QString delimitersToMarkers(const QString &text, QChar delimiter, QChar marker);

private:
    void storeContent(const QString &tag, int number, QChar delimiter, const QString &fieldText);
    void storePlain(const QString &tag, int number, QChar delimiter, const QString &fieldText);
    void addPlain(const QString &tag, int occurrence, const QString &value);
    void setContent(const QString &tag, int number, QChar part, int occurrence, const QString &value);
    // The next occurrence of the tag; the pattern that finds its occurrences among the record's
    // names is the tag followed by `patternRest`.
    int nextOccurrence(const QString &tag, int number, QLatin1StringView patternRest);
    int lastOccurrenceBefore(const QString &tag, QLatin1StringView patternRest) const;
    // The last occurrence stored of the tag, made 0 when there is none (or null from find).
    int *lastOccurrence(const QString &tag, int number);
    int *findLastOccurrence(const QString &tag, int number);
    // Counts a variable the store has made (none for null: a value given to a variable that was
    // there, or none made).
    void added(const void *variable);
    // The field a text stands for, for a field that is dropped.
    FieldText fieldOf(const QString &tag, QChar delimiter, const QString &fieldText) const;
    // The occurrence a content-form field of the tag gets; 0 when it is dropped (reported).
    int contentOccurrence(const QString &tag, int number, const QString &fieldText);
    // The tag's number; false when it is not a number of three characters.
    static bool tagNumber(const QString &tag, int *number);

    std::optional<RecordTarget> m_ownTarget;
    VariableTarget &m_record;
    const ReaderOptions &m_options;
    const ReaderMessages &m_messages;
    // The last occurrence of each tag stored: tags of three digits by their number, in the
    // order met (a record has a few dozen), others by their text.
    std::vector<std::pair<int, int>> m_lastOfNumber;
    QHash<QString, int> m_lastOfText;
    std::size_t m_variablesBefore;    // the record's variables when the store began
    std::size_t m_variablesAdded = 0; // and those the store has made since
    const void *m_lastAdded = nullptr;
};

// The plain function of the same name, for a record stored field by field.
void store_field(my_record &record, const ReaderOptions &options, const ReaderMessages &messages, const QString &tag,
                 QChar delimiter, const QString &fieldText);
