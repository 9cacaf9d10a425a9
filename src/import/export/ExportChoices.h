#pragma once

#include "import/export/CatalogueExport.h"

#include <QString>

// What the cataloguer chooses for "Rekord" → "Eksportuj": which collection goes out (the local one
// or the remote one), in which layout and character set, into which file; whether the choice can
// be carried out, and the summary told when the export has ended. The window only shows it.
struct ExportChoices {
    enum class Source { LocalCollection, RemoteCollection };

    Source source = Source::LocalCollection;
    MarcFileWriter::Layout layout = MarcFileWriter::Layout::Iso2709;
    MarcEncoding encoding = MarcEncoding::Utf8;
    QString path;

    // MARC XML is UTF-8 by definition: only ISO 2709 offers MARC-8.
    bool encodingChoosable() const { return layout == MarcFileWriter::Layout::Iso2709; }
    // What CatalogueExport writes: the file as chosen, given the layout's extension when its
    // name has none, in UTF-8 whenever the layout knows no other set.
    CatalogueExport::Target target() const;

    // Why the export cannot start, in the user's words; empty when it can. `localCount`: the
    // records in the local collection; `remoteExists`: the catalogue holds a remote collection.
    QString problem(int localCount, bool remoteExists) const;

    // The file dialog's filter for the layout.
    static QString fileFilter(MarcFileWriter::Layout layout);
    // "mrc" or "xml".
    static QString extension(MarcFileWriter::Layout layout);
};

// What the user is told when the export has ended: the records written and the file, then the
// records that were not (with the reason for each), or why nothing was written at all. Long lists
// of notes are cut, saying how many more there were.
QString exportSummary(const CatalogueExport::Outcome &outcome, const QString &path);
