#pragma once

#include "records/model/my_record.h"

#include <QString>
#include <QStringList>

#include <optional>

// What copy cataloguing asks of the catalogue before it takes a record from elsewhere: which
// records a query finds, a record read as the catalogue holds it, and an existing record made
// the incoming one. ServerCatalogueLookup answers over the catalogue's connection; tests answer
// from records of their own.
class CatalogueLookup
{
public:
    virtual ~CatalogueLookup() = default;

    // The names of the catalogue's search criteria.
    virtual QStringList criteria() = 0;
    // The numbers of the records a query finds, at most `most`; none when the search failed
    // (why in *error).
    virtual std::optional<QStringList> find(const QString &query, int most, QString *error) = 0;
    // The record under its number; none when it cannot be read (why in *error).
    virtual std::optional<my_record> read(const QString &number, QString *error) = 0;

    struct Stored {
        bool ok = false;
        bool unchanged = false; // the existing record already was what it would have become
        QString message;        // why not, when not
    };
    // "Zastąp": the existing record becomes the incoming one, keeping its holdings (949); "Dodaj
    // 949" (onlyHoldings): the incoming record's holdings are added to it.
    virtual Stored replace(const QString &number, const my_record &incoming, bool onlyHoldings) = 0;
};
