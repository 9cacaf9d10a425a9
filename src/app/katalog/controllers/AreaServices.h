#pragma once

// What the main window's areas offer one another, each as a small interface its controller
// implements: an area that needs another gets that interface, not the controller behind it.
#include "browse/authority/AuthorityLookup.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class ClientActCatalogue;
class LMcollection;
class TOknoEdycji;
class TSmallBrowser;
class coll_serwer;
class my_editor;
struct EntryRecord;

// Editing (EditingController): the edit window and what the form programs reach through it.
class RecordEditing
{
public:
    // "Otwarte rekordy", made once for the whole run.
    virtual TOknoEdycji &editWindow() = 0;
    // The kind of the record a number names (empty on first-generation catalogues for numbers).
    virtual QString kindOfNumber(const QString &number) const = 0;
    // What the form programs of the edit window, the parameter window and the criterion form
    // reach through EXTERNAL; a text menu finds its variable in `editors` when given (a parameter
    // window's), else in the edit window's active tab.
    virtual QString formServices(const QString &request, my_editor *editors = nullptr) = 0;
    // The open catalogue as the form programs see it, while someone is logged in; else none.
    virtual ClientActCatalogue *actCatalogue() = 0;

protected:
    ~RecordEditing() = default;
};

// The local collection (LocalCollectionController): the records kept on this computer.
class LocalCollection
{
public:
    // The collection and its source; none without a catalogue or a working folder.
    virtual LMcollection *store() = 0;
    virtual coll_serwer *source() = 0;
    // Adds the entry's record, or takes it out when it is there; the collection's tab follows.
    virtual void toggle(const EntryRecord &record) = 0;
    // Adds the records; when the working folder refuses, says so once and keeps what went in.
    virtual void addAll(const std::vector<std::uint32_t> &numbers) = 0;

protected:
    ~LocalCollection() = default;
};

// Record picking (RecordPickingController): the picker, the authority windows, the links window.
class RecordPicking
{
public:
    // The record picker, made once and set up anew by each use.
    virtual TSmallBrowser &recordPicker() = 0;
    // A heading from an authority file of the catalogue (by id or name) or, when it defines no
    // such file, from the heading list of that authority letter; none when nothing was chosen.
    virtual std::optional<QString> lookUpHeading(const QString &authorityFile, const QString &text, HeadingResult mode) = 0;
    // "Otwórz" of the edit window: a record pointed at in the picker is opened.
    virtual void openRecordThroughPicker() = 0;
    // The links window shows the record's structure anew, when it is open.
    virtual void refreshLinks(const QString &record) = 0;

protected:
    ~RecordPicking() = default;
};

// Circulation (CirculationController): the closed orders the form programs let the user choose.
class ClosedOrders
{
public:
    // "Zamknięte zamówienia": the order chosen, else the default text.
    virtual QString chooseClosedOrder(const QString &defaultText) = 0;

protected:
    ~ClosedOrders() = default;
};
