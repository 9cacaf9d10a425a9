#pragma once

#include "import/duplicates/CatalogueLookup.h"

#include <memory>
#include <optional>

class TVeskClient;
class TEdycja;
struct CatalogueDescription;

// The catalogue's own server as CatalogueLookup: queries through a remote collection, which is
// read and released at once, and records opened and released again (replaced ones saved). Its
// criteria and whether it sorts come from the description it declares, read once.
class ServerCatalogueLookup : public CatalogueLookup
{
public:
    // `workingFolder` is where the record operations keep their working files.
    ServerCatalogueLookup(TVeskClient &client, QString workingFolder);
    ~ServerCatalogueLookup() override;

    QStringList criteria() override;
    std::optional<QStringList> find(const QString &query, int most, QString *error) override;
    std::optional<my_record> read(const QString &number, QString *error) override;
    Stored replace(const QString &number, const my_record &incoming, bool onlyHoldings) override;

private:
    // The description, read on first need; false when it cannot be.
    bool described(QString *error);

    TVeskClient &m_client;
    std::unique_ptr<TEdycja> m_editing;
    std::unique_ptr<CatalogueDescription> m_description;
};
