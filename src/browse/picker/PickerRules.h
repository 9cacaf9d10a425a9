#pragma once

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <QList>
#include <QString>

#include <optional>

class TVeskClient;

// The record picker's decisions that need no window: which indexes become its tabs, where the
// reader indexes come from, which index an action names, whether a chosen record is of the kind
// wanted, what the links and pictures of its cells ask for, and which display formats its view
// menu offers.
namespace PickerRules {

// An index shows among the tabs when its restriction is not empty and occurs in the filter (as a
// substring); every index shows when there is no filter.
bool indexShown(const QString &restriction, const QString &filter);
// The positions of the indexes that show, in their order.
QList<int> shownIndexes(const QList<vesk_order> &indexes, const QString &filter);

// The structure text of a server's parameter string: everything after "&struktura="; empty when
// the server sends none.
QString structureTextOf(const QString &serverParameters);

// The reader indexes: one cursor per "x" element of the structure text's "czt" element, labelled
// with its "nam", index code 18, mode its "id" (decimal; a malformed one gives 0), no
// restriction, selector 1.
QList<vesk_order> readerCursors(const QString &structureText, TVeskClient *client);

constexpr quint8 kReaderIndexCode = 18;
constexpr qint32 kReaderFormat = 1;
constexpr quint8 kCollectionIndexCode = 99;

// The index an action names. Where records are numbered by kind (every database type but the
// first generation's), the first whose restriction equals the name; on the first generation, the
// first whose label equals it, ignoring case. None when no index answers.
std::optional<int> indexByName(const QList<vesk_order> &indexes, const QString &name, DatabaseType type);

// The kind of record a picker was started on: the start record's first character, or a blank.
QChar referenceKind(const QString &startRecord);

// Whether the chosen record may be taken: its first character is the reference kind, or the
// catalogue is of the first generation (its records carry no kind letter); in the collection mode
// also when its first character is one of the allowed kinds.
bool kindPasses(const QString &chosen, QChar referenceKind, DatabaseType type, bool collectionMode,
                const QString &allowedKinds);

// What a link, picture or check mark in a picker cell asks for. The words are tested in this
// order, each where it stands at the start of the action, so that a "|" anywhere wins over the
// words tested after it.
struct Action {
    enum class Kind {
        Picture,        // "JPG": fileName fetched from the server as "tmp.jpg" and shown
        OutsideProgram, // "@": program run with parameters
        RecordInIndex,  // "rekord": record searched by number in the index called indexName
        IndexAndText,   // "index|text": text searched in the index called indexName
        Relations,      // "powiazania": the structure pick window for the entry's record, of linkKind
        Structure,      // "STRUKTURA": the structure pick window for recordKey, of linkKind
        Nothing,
    };
    Kind kind = Kind::Nothing;
    QString fileName;
    QString program;
    QString parameters;
    QString recordNumber;
    QString indexName;
    QString text;
    QString recordKey;
    QString linkKind;
};
Action classify(const QString &action);

// The view menu: the display formats of the presentation and the reference types, in the
// catalogue's order.
QList<vesk_format> viewFormats(const QList<vesk_format> &formats);
// The selector a picker shows with: the current one when the menu offers it, otherwise the first
// format the menu offers; none when it offers nothing.
std::optional<qint32> selectorToShow(const QList<vesk_format> &offered, qint32 current);

// The record history of "Idź do": the record moves to the top (from wherever it stood).
QStringList withOnTop(QStringList history, const QString &record);

} // namespace PickerRules
