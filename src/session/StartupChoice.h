#pragma once

#include <QString>

#include <functional>

class CatalogueMenu;
struct KatalogItem;

// Which catalogue of the menu the program opens at start-up when the command line names none.
namespace StartupChoice {

// After a single-sign-on hand-over: the menu's first catalogue at the handed-over address and
// port, or nullptr.
const KatalogItem *forHandOver(const CatalogueMenu &menu, const QString &address, int port);

// Otherwise the catalogue opened last ("HISTORIA"/"id"). When the user wants to be asked
// ("HISTORIA"/"pytaj"), confirm gets reopenQuestion(item) and its answer decides; a "no" opens
// nothing, so the user picks a catalogue from the menu. When the last catalogue is not in the
// menu, the menu's first entry is taken when it is a catalogue. nullptr: open none.
const KatalogItem *forLastCatalogue(const CatalogueMenu &menu, const QString &lastSection, bool ask,
                                    const std::function<bool(const QString &question)> &confirm);

// "Czy połączyć z " + '"' + the caption without "&" and its group path + '"' + "?"
QString reopenQuestion(const KatalogItem &item);

} // namespace StartupChoice
