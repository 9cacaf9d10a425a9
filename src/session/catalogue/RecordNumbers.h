#pragma once

#include <QString>

#include <optional>

class TVeskClient;

// The database types a catalogue server declares at the head of its parameter string.
enum class DatabaseType { Vesk1 = 0, Vesk2 = 1, Vesk3 = 2 };

// The five-character code of a number in base 75 that "VESK2" record keys use. Empty when the
// number needs six characters or more.
QString Base75Encode(qint64 number);
qint64 Base75Decode(const QString &code);

// The forms of a record number: the number the client works with, the key the server knows,
// the form shown to the user and the form index entries use. They depend on the database type,
// the record files' prefix letters ("rekordy") and, for field values, the "base" parameter.
// Conversions never fail: they give 0 or an empty text.
class RecordNumbers
{
public:
    RecordNumbers() = default;
    RecordNumbers(DatabaseType type, QString prefixLetters, QString base = {});

    // The forms a connected server uses, from the parameter string it sent; none for a database
    // type it does not know.
    static std::optional<RecordNumbers> ofServer(const TVeskClient &client);

    qint64 keyToNumber(const QString &key) const;
    QString numberToKey(qint64 number) const;
    QString displayForm(const QString &key) const;
    QString indexForm(const QString &key) const;

    // The restriction that asks index 21 for the value of a field of a record (see
    // vesk_files::valueByRecordAndField); empty for "VESK1".
    QString fieldRestriction(const QString &key, const QString &field) const;

    DatabaseType type() const { return m_type; }
    const QString &prefixLetters() const { return m_prefixes; }

private:
    QString numericParts(const QString &field) const;

    DatabaseType m_type = DatabaseType::Vesk3;
    QString m_prefixes;
    QString m_base;
};
