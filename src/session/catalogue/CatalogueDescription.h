#pragma once

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <QString>
#include <QStringList>

// Everything a catalogue declares: its indexes, authority files, criteria, formats, reports,
// programs and filters, read once after connecting, either from the structure text of the server
// parameters or, for servers without one, by walking their special indexes.
struct CatalogueDescription {
    QList<vesk_order> indexes;
    QList<vesk_KHW> authorityFiles;
    QList<vesk_criterium> criteria;
    QStringList searchStructures; // "s"
    QStringList sortOrders;       // "sd"
    QList<vesk_format> formats;
    QList<vesk_report> reports;
    QList<vesk_programm> programs;
    QList<vesk_filter> filters;
    bool oldStyleAuthority = false;

    void clear() { *this = CatalogueDescription(); }
};
