#pragma once

#include <QHash>
#include <QString>

#include <functional>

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

// Where the readers' messages go: errors the user must see (a field dropped, a broken structure),
// and notices that only belong in the import's log (a repeated field that replaced the first).
struct ReaderMessages {
    std::function<void(const QString &message)> error;
    std::function<void(const QString &message)> notice;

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
};

// Stores the fields of one record as they are read (store_field): each field's text begins with a
// placeholder character, then the data as the file has it, subfields introduced by a delimiter.
// It keeps the last occurrence of every tag it has stored, so that a record of many fields does
// not scan its variables for each one.
class FieldStore
{
public:
    FieldStore(my_record &record, const ReaderOptions &options, const ReaderMessages &messages);

    void store(const QString &tag, QChar delimiter, const QString &fieldText);
    // A control field whose text is its value as it stands (MARC XML's "controlfield").
    void storeWhole(const QString &tag, const QString &value);

    // The tags a record holds once: a second occurrence replaces the first.
    static bool isSingleOccurrence(int tag);
    // Delimiters turned into markers: at the start or after a blank a delimiter becomes the
    // marker, elsewhere a blank and the marker.
    static QString delimitersToMarkers(const QString &text, QChar delimiter, QChar marker);

private:
    void storeContent(const QString &tag, int number, QChar delimiter, const QString &fieldText);
    void storePlain(const QString &tag, QChar delimiter, const QString &fieldText);
    int nextOccurrence(const QString &tag, const QString &pattern);
    // The occurrence a content-form field of the tag gets; 0 when it is dropped (reported).
    int contentOccurrence(const QString &tag, int number, const QString &fieldText);
    static bool tagNumber(const QString &tag, int *number);

    my_record &m_record;
    const ReaderOptions &m_options;
    const ReaderMessages &m_messages;
    QHash<QString, int> m_lastOccurrence;
};

// The plain function of the same name, for a record stored field by field.
void store_field(my_record &record, const ReaderOptions &options, const ReaderMessages &messages, const QString &tag,
                 QChar delimiter, const QString &fieldText);
