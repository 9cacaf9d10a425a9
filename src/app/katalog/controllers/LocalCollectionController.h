#pragma once

// The local collection of the main window: the records the user keeps on this computer, in a file
// of the working folder, for as long as a catalogue is open and the same user logged in; its tab,
// the check marks in every index, the browser popup's "Dodaj do kolekcji lokalnej" and "Usuń z
// kolekcji lokalnej", and "Zapytanie" → the local collection kept in a file, brought back from
// one and emptied.
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/controllers/AreaServices.h"

#include <QObject>

#include <memory>

class LocalCollectionController : public QObject, public AreaController, public LocalCollection
{
public:
    explicit LocalCollectionController(MainWindowContext &context);
    ~LocalCollectionController() override;

    LMcollection *store() override { return m_store.get(); }
    coll_serwer *source() override { return m_source.get(); }
    void toggle(const EntryRecord &record) override;
    void addAll(const std::vector<std::uint32_t> &numbers) override;

    // The browser popup's commands: the record of "Idź do" into the collection, or out of it.
    void addOrRemoveCurrentRecord(bool add);

    void catalogueOpened() override;
    void catalogueClosing() override;
    void loggedOut() override;

private:
    // A new, empty collection in a file of its own; false (after saying so) without a working folder.
    bool renew();
    void saveToFile();
    void restoreFromFile();
    void clear();
    void refreshChecks();

    MainWindowContext &m_context;
    std::unique_ptr<LMcollection> m_store;
    std::unique_ptr<coll_serwer> m_source;
};
