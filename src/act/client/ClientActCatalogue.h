#pragma once

#include "act/ActCatalogue.h"

#include "session/catalogue/RecordNumbers.h"

class TVeskClient;
class vesk_files;

// The catalogue the server built-ins of ACT ask: the open catalogue's connection and the forms of
// its record numbers. The client (or the catalogue description) must outlive this object.
class ClientActCatalogue : public ActCatalogue
{
public:
    // Over an open catalogue description: its client, database type and record numbers.
    explicit ClientActCatalogue(vesk_files &catalogue);
    // Over a client of its own (a cloned connection, for example) with the catalogue's record
    // numbers.
    ClientActCatalogue(TVeskClient *client, RecordNumbers numbers);

    // 0 for "VESK1", 1 for "VESK2", 2 for "VESK3".
    int numberingMode() const override;

    QStringList firstEntry(int index, int selector, int mode, const QString &restriction) override;
    QStringList nextEntry(int index, int selector, int mode, const QString &currentKey, const QString &restriction) override;
    QStringList lastEntry(int index, int selector, int mode, const QString &restriction) override;

    // From the parameter string the server sent at connection time.
    QString parameter(const QString &name) override;

    QString displayNumber(const QString &key) const override;
    // The number is taken without surrounding blanks.
    QString indexKey(const QString &number) const override;

private:
    TVeskClient *m_client = nullptr;
    RecordNumbers m_numbers;
};
