#pragma once

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <QList>
#include <QString>

#include <vector>

// What a link kind makes of the links window: the format the structure is drawn with (0: the
// client climbs the parents itself), the window's caption, and whether the catalogue can show it.
struct LinksKind {
    qint32 format = 0;
    QString caption;
    bool available = true;
};

namespace LinksRules {

// The link kind names a display format by its type; first-generation catalogues draw no structure
// text and are climbed (format 0) whatever the kind. The caption is that format's name with its
// first letter upper-cased; on first-generation catalogues "Schemat powiązań (rekord " + the
// number + ")". A catalogue of later generations without such a format cannot show the kind:
// "Niedostępne dla tej wersji serwera".
LinksKind kindOf(DatabaseType type, const QList<vesk_format> &formats, const QString &linkKind,
                 const QString &displayNumber);

QString unavailable();

} // namespace LinksRules

// "Dodaj powiązania": every record of the local collection gets the selected record as its parent.
// The selected record itself and the records above it are left out, for linking one of them below
// the selected record would close its structure into a ring.
struct AddLinksPlan {
    std::vector<qint64> toLink;  // in number order
    std::vector<qint64> skipped; // the selected record and its ancestors found in the collection
    qint64 collectionCount = 0;

    static AddLinksPlan make(const QList<qint64> &collection, qint64 selected, const QList<qint64> &ancestors);

    // "Kolekcja jest pusta!"
    static QString emptyCollection();
    // The question before linking: the collection's count, the records left out when there are
    // any, and "Czy rzeczywiście dołączyć je do struktury?".
    QString question() const;
    // Every record of the collection is the selected one or above it: nothing to link.
    QString nothingToLink() const;
    // "Rokord " + number + " został odrzucony"
    static QString refused(const QString &number);
};
