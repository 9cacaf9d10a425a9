#pragma once

#include "session/catalogue/CatalogueDescription.h"

#include <QString>

#include <functional>
#include <optional>

class TVeskClient;

// The named values an authority entry's display line carries: ESC "&", a name, "=" and the value
// up to the next SUB or CR. They are not drawn; they tell the window what to open, what to search
// and what to hand back.
namespace AuthorityValues {
std::optional<QString> value(const QString &displayLine, QStringView name);
}

// What the caller of the authority-file window gets back: the heading's key ("K") or the full
// heading ("F").
enum class HeadingResult { Key, Full };

// What selecting an entry means to the authority-file window.
struct AuthoritySelection {
    QString recordToOpen; // the value "open": the authority record behind the entry (empty: none)
    QString searchText;   // the value "find", else the fallback heading line
    QString found;        // "Znalezione hasło": "key" or "full" by the result mode

    static AuthoritySelection of(const QString &displayLine, const QString &fallbackHeading, HeadingResult mode);
};

namespace AuthorityLookup {

// The authority file of the catalogue that an index or criterion names (its id, else its name);
// null when the catalogue defines none of that name.
const vesk_KHW *fileNamed(const CatalogueDescription &description, const QString &name);

// The authority file a form program's look-up names: "KHW" followed by a file's id, or the
// restriction of one of a file's indexes (blanks around it not counted). The first match in the
// catalogue's order.
const vesk_KHW *fileOfLookUp(const CatalogueDescription &description, const QString &name);

// Whether the server has a heading list for a letter: an entry "TZK" + letter in index 8.
bool hasHeadingList(TVeskClient &client, const QString &letter);

// The authority letter of an index for the simple search; empty when the index has none.
// Index 2: the first character of "CFG_HELP_N"; 7: of "CFG_HELP_W"; 4: the first character of
// the restriction when the server has a heading list for it; 21: the restriction itself.
QString letterOf(const vesk_order &cursor, const QString &helpN, const QString &helpW,
                 const std::function<bool(const QString &letter)> &headingListExists);

// An action "x|y" of an entry whose x is the restriction (blanks around it not counted): the
// text y to search in the same list; none otherwise.
std::optional<QString> jumpWithin(const QString &action, const QString &restriction);

} // namespace AuthorityLookup
