#pragma once

#include "browse/IndexSource.h"
#include "browse/LMserwer.h"
#include "browse/collections/LMcollection.h"

#include <functional>

class vesk_files;

// The local collection as the "Kolekcja lokalna" tab shows it: keys are record numbers in
// decimal, each entry's lines are its record's display lines (in the display format chosen in the
// main window) and a picture that tells how many records the collection holds. A double click
// takes the record out; other actions are the index entries' own.
class coll_serwer : public LMserwer, public RecordSet
{
public:
    coll_serwer(vesk_files &catalogue, LMcollection &store, IndexActionHost *host = nullptr);

    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;
    bool is_checked(const QString &key, const QString &action) override;

    // RecordSet: the index tabs' check marks.
    bool contains(qint64 number) const override;

    // "Idź do": the typed record number's key, when the collection holds it.
    std::optional<QString> searchRecord(const QString &typed) const;
    // A record number in display form.
    QString displayNumber(std::uint32_t number) const;
    // The record number of a typed or listed number (0 when it is none).
    std::uint32_t numberOf(const QString &typed) const;

    LMcollection &store() { return m_store; }

    // Says something to the user ("Kolekcja zawiera N rekordów").
    std::function<void(const QString &)> onMessage;
    // After a double click took a record out: the browser goes to the neighbour (or to none),
    // and every browser refreshes its check marks.
    std::function<void(const std::optional<QString> &neighbour)> onRemoved;

private:
    static std::uint32_t numberOfKey(const QString &key);

    vesk_files &m_catalogue;
    LMcollection &m_store;
    IndexActionHost *m_host;
};
