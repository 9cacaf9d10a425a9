#pragma once

#include "browse/IndexAction.h"
#include "browse/LMserwer.h"

#include "session/catalogue/DescriptionTypes.h"

class vesk_files;

// The record an index entry belongs to.
struct EntryRecord {
    QString key;            // the entry's key
    qint64 number = 0;      // the record's number (0: the entry belongs to no record)
    QString displayNumber;  // the record's key in display form
};

// What the main window does with the actions of index entries; the windows each action needs
// plug in here.
class IndexActionHost
{
public:
    virtual ~IndexActionHost() = default;
    virtual void perform(const IndexAction &action, const EntryRecord &record) = 0;
};

// Which records the local collection holds, for the check marks of the entries.
class RecordSet
{
public:
    virtual ~RecordSet() = default;
    virtual bool contains(qint64 number) const = 0;
};

// The main window's source over one index of the catalogue (vesk_serwer): an index cursor of its
// own, the entries' display lines with a check mark for the local collection, and the actions
// handed to the host.
class vesk_serwer : public LMserwer
{
public:
    // `cursor` is one of the catalogue's index cursors (copied: each source keeps its own position).
    vesk_serwer(vesk_files &catalogue, vesk_order cursor, IndexActionHost *host = nullptr,
                const RecordSet *localCollection = nullptr);

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;
    bool is_checked(const QString &key, const QString &action) override;
    std::optional<QString> nearest(const QString &key) override;

    // The record of an entry; none when the key is unknown or the entry has no record.
    std::optional<EntryRecord> recordOf(const QString &key);
    // "Szukaj": the first entry at or after the text.
    std::optional<QString> searchText(const QString &text);
    // "Idź do": an entry of the record typed (a record number in display form).
    std::optional<QString> searchRecord(const QString &typed);

    vesk_order &cursor() { return m_cursor; }

private:
    std::optional<QString> currentKey() const;

    vesk_files &m_catalogue;
    vesk_order m_cursor;
    IndexActionHost *m_host;
    const RecordSet *m_localCollection;
};
