#pragma once

#include "import/marcrecord/MarcWriter.h"
#include "session/catalogue/RecordNumbers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TVeskClient;

// Catalogue records written out as a MARC 21 file: each record is read from the server as the
// record edit window reads it (opened, then left at once, so that its lock lasts no longer than
// the reading), turned back into MARC 21 fields (CatalogueMarc) and written as ISO 2709 in UTF-8
// or MARC-8, or as MARC XML. The file is written whole or not at all.
//
// The main window gives the records of the local collection (its numbers) or of a remote
// collection (remoteCollection() lists them in the collection's order); katalog-tool export gives
// typed numbers. A record that cannot be read or written is told ("Rekord U12: …") and the rest go
// on; a connection that breaks ends the export.
class CatalogueExport
{
public:
    struct Target {
        MarcFileWriter::Layout layout = MarcFileWriter::Layout::Iso2709;
        MarcEncoding encoding = MarcEncoding::Utf8;
        QString path;
    };

    struct Outcome {
        int written = 0;
        int failed = 0;        // records not read or not written
        QStringList messages;  // per record, "Rekord U12: …", and the file's own
        QString error;         // what ended the export early or kept the file from being written
        bool stopped = false;  // the caller's progress function said stop; nothing was written
        bool ok() const { return error.isEmpty() && !stopped && failed == 0; }
    };

    // Told after each record; false stops the export (the file is then not written).
    using Progress = std::function<bool(int done, int total)>;

    CatalogueExport(TVeskClient &client, RecordNumbers numbers);

    // The numbers of the records of a remote collection in its order; none (with *error) when
    // the walk through it fails.
    std::optional<QList<qint64>> remoteCollection(qint32 collection, QString *error);

    Outcome run(const QList<qint64> &records, const Target &target, const Progress &progress = {});

    // The record's number as the user sees it ("U12"), as messages name it.
    QString shown(qint64 number) const;

private:
    TVeskClient &m_client;
    RecordNumbers m_numbers;
};
