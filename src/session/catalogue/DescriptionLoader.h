#pragma once

#include "session/catalogue/CatalogueDescription.h"
#include "session/catalogue/RecordNumbers.h"

#include <QString>

class TVeskClient;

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
