#pragma once

#include "browse/links/StructureTree.h"

#include "session/catalogue/RecordNumbers.h"

#include <QString>

class TVeskClient;
class vesk_files;

// The structure of a record as built for the links windows: the tree, the node of the record the
// window was opened for (to select), and an error text, empty when the whole structure was read.
struct StructureBuild {
    StructureTree tree;
    int selected = -1;
    QString error;
};

// Builds the structure of a record from the server's indexes, in one of two ways:
// - with a format (a link kind's format, or "drzewo"), the server draws the whole structure as
//   the display line of the record's entry in index 21 (index 1 on first-generation servers),
//   mode 1, with the format as selector; the text is read by StructureTree::parse;
// - without one (first-generation servers), the client climbs from the record to the top of its
//   structure along the parents of index 1 (line 3) and walks down again, depth first, through
//   the children index 1 gives in mode 2 (line 2 the child's number, line 7 its caption).
// A parent or child met a second time would make both walks go round for ever: that branch stops
// there and the build reports "Wykryto niespójność bazy", as it does for a missing entry. The tree
// keeps what was read up to then.
class StructureBuilder
{
public:
    // `treeFormat` is the selector of the children and captions of the climbing build: the number of
    // the catalogue's "drzewo" format (0 when it has none).
    StructureBuilder(TVeskClient &client, RecordNumbers numbers, qint32 treeFormat);
    // Over an open catalogue: its client, its record numbers and its "drzewo" format.
    explicit StructureBuilder(vesk_files &catalogue);

    // The structure of the record (its number in any form the user or an index gives) drawn with
    // `format`; 0 climbs instead.
    StructureBuild build(const QString &record, qint32 format) const;

    // The two halves, also on their own: a structure text read into a tree (its nodes numbered),
    // and the climbing build.
    StructureBuild fromText(const QString &text, const QString &record) const;
    StructureBuild byClimbing(const QString &record) const;

    // The record's key as the server's indexes write it, from its display or index form.
    QString keyOf(const QString &record) const;
    const RecordNumbers &numbers() const { return m_numbers; }

    static QString inconsistency() { return QStringLiteral("Wykryto niespójność bazy"); }
    // A parent field meaning "no parent": "         0" or ten blanks.
    static bool isNoParent(const QString &parent);

private:
    TVeskClient &m_client;
    RecordNumbers m_numbers;
    qint32 m_treeFormat;
};
