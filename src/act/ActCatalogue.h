#pragma once

#include <QString>
#include <QStringList>

// What the server built-ins of ACT (SELECT, LIMITED, LAST, REFERENCES, REFS, CFG) ask of the open
// catalogue. The client answers over its connection; tests answer from a fixture. A failed call
// counts as no entry: the connection reports its own errors.
class ActCatalogue
{
public:
    virtual ~ActCatalogue() = default;

    // The catalogue's numbering mode: 0 for plain ten-digit numbers, 1 or 2 for keyed records.
    virtual int numberingMode() const = 0;

    // An index entry's lines, line 1 (its key) first; empty when there is none.
    virtual QStringList firstEntry(int index, int selector, int mode, const QString &restriction) = 0;
    virtual QStringList nextEntry(int index, int selector, int mode, const QString &currentKey, const QString &restriction) = 0;
    virtual QStringList lastEntry(int index, int selector, int mode, const QString &restriction) = 0;

    // A server parameter by name; empty when unknown or on any error.
    virtual QString parameter(const QString &name) = 0;

    // A record key (line 2 followed by line 3 of an entry) in display form.
    virtual QString displayNumber(const QString &key) const = 0;
    // A record number as typed, in the index form of a key.
    virtual QString indexKey(const QString &number) const = 0;
};
