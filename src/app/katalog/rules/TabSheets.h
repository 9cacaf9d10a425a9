#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

#include <optional>

// A tab sheet of the main window: a browser over one index cursor of the catalogue, or over the
// local collection. The browser itself belongs to the window; this says which one the tab shows
// and whether it has been made.
struct my_sheet {
    enum Kind { Index = 0, LocalCollection = 1 };

    Kind kind = Index;
    QString caption;
    int cursor = -1;   // index into the description's index cursors; -1 for the local collection
    QString startKey;  // where the browser starts when it is made, when set
    bool browserCreated = false;
};

// The tabs of the open catalogue (the "Indeks" menu has one item a tab, the active one checked,
// and is shown while there are tabs), which one is active, and when their browsers are made and
// dropped.
class TabSheets
{
public:
    // One tab a cursor, captioned with its label, then, when there was at least one, "Kolekcja
    // lokalna", whose browser is made at once. The active tab is the one whose caption is the
    // remembered one (from before a login change; compared ignoring case), else the first.
    static TabSheets build(const QList<vesk_order> &cursors, const std::optional<QString> &rememberedCaption = {});

    const QList<my_sheet> &sheets() const { return m_sheets; }
    const my_sheet &sheet(int tab) const { return m_sheets[tab]; }
    int count() const { return int(m_sheets.size()); }
    bool isEmpty() const { return m_sheets.isEmpty(); }
    int active() const { return m_active; } // -1 without tabs
    // What to remember across a rebuild after a login change.
    QString activeCaption() const;

    int localCollectionTab() const { return isEmpty() ? -1 : count() - 1; }
    // The tab over the catalogue's remote collections ("Kolekcja zdalna"), or -1.
    int remoteCollectionTab() const { return m_remoteTab; }

    void setStartKey(int tab, const QString &key);

    // Where a browser being made starts.
    enum class Start { AtStartKey, AtRecord, AtBeginning };
    struct Showing {
        bool createBrowser = false; // false: the existing browser goes to the "Idź do" record
        Start start = Start::AtBeginning;
        QString key; // the start key or the record key
    };
    // Shows a tab: the first time its browser is made, at the tab's start key, or at the record
    // of the "Idź do" field, or at the beginning; afterwards it goes to the "Idź do" record (with an
    // empty field it stays where it is).
    Showing show(int tab, const QString &goToKey);

    // After a record was saved, deleted or changed by a program: the active tab and the local
    // collection's tab refresh their browsers; every other tab drops its browser, to make it anew
    // when shown.
    struct Refresh {
        QList<int> refreshed;
        QList<int> dropped;
    };
    Refresh refreshAfterChange();

private:
    QList<my_sheet> m_sheets;
    int m_active = -1;
    int m_remoteTab = -1;
};
