#pragma once

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <QString>
#include <QStringList>

class TVeskClient;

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

// Reads a description. Returns false with an error text when the structure text cannot be read
// (unbalanced braces, a malformed number in "tab", "ind" or "id"): such a description is not used
// at all, rather than partly.
class DescriptionLoader
{
public:
    DescriptionLoader(TVeskClient &client, DatabaseType type);

    bool load(CatalogueDescription &description);
    const QString &errorString() const { return m_error; }

    // Reads a structure text on its own; `client` is what the index cursors will use.
    static bool fromStructure(const QString &structure, TVeskClient *client, CatalogueDescription &description,
                              QString &error);

    // The label of the cursor over the catalogue's remote collections.
    static QString remoteCollectionLabel() { return QStringLiteral("Kolekcja zdalna"); }
    static constexpr quint8 kRemoteCollectionIndex = 99;

private:
    void loadByWalking(CatalogueDescription &description);
    // Every entry of an index, first to last; stops early when the server repeats a key.
    template<typename Visit>
    void walk(int indexCode, int mode, const QString &restriction, Visit visit);

    TVeskClient &m_client;
    DatabaseType m_type;
    QString m_error;
};
