#pragma once

#include "import/marcrecord/MarcRecord.h"

#include <QStringList>

class my_record;

// A catalogue record turned back into MARC 21 fields: the inverse of the names the import gives
// (see FieldStore).
//
//   "L.1"                       the leader
//   tag + "Z.1.1." + n + ".1"   occurrence n of the field: a control field's data whole; a data
//                               field's subfields, each "^", its code and its data, every one
//                               after the first preceded by the blank the import puts there
//   tag + "A.1.1." + n + ".1"   its first indicator (blank when there is no such variable)
//   tag + "B.1.1." + n + ".1"   its second indicator
//   "100R.1.1.1.1"              the real tag of a heading kept under 100 (1XX taken over Z39.50)
//
// In a data field's content "^^" stands for a "^" of the data (the editors' escape of the marker),
// and a blank just before a marker is the import's, not the data's, so it goes. Text before the
// first marker has no code: it becomes subfield a. Fields come out by tag and then occurrence. A
// field with indicators but no content has nothing to write and is left out, and so are the
// indicators of a control field (tags 001 to 009), which has none in MARC 21; `notes` tells both.
//
// Variables that are not fields of MARC 21 (the server's own, such as "DOK_IDO", and technical
// ones whose names hold "#") are not written; `notes` names those it left out, technical ones
// aside.
namespace CatalogueMarc {

MarcRecord fromCatalogueRecord(const my_record &record, QStringList *notes = nullptr);

// The subfields of a content value ("^aTitle ^bsubtitle").
QList<MarcSubfield> subfieldsOfContent(const QString &content);

} // namespace CatalogueMarc
