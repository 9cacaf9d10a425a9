#pragma once

#include <QString>

#include <vector>

class my_record;

// The numbers that say two bibliographic records describe one thing: the control number with the
// organisation that gave it (001 and 003), the LC control number (010), ISBNs (020) and ISSNs
// (022). Each as searched in the catalogue and as compared.
struct RecordIdentifier {
    QString tag;      // "001", "010", "020" or "022"
    QString searched; // the text a heading of the catalogue's index begins with
    QString compared; // the number as compared: blanks and hyphens gone, "x" as "X"
    QString agency;   // for 001, the 003 that goes with it (may be empty)

    // Whether two identifiers name the same thing: the same tag and number and, for control
    // numbers whose agencies are both known, the same agency.
    bool sameAs(const RecordIdentifier &other) const;
};

// The identifiers of a record in content form, in tag order.
std::vector<RecordIdentifier> identifiersOf(const my_record &record);

// The texts of the subfields with the code in a value of content form (a doubled marker is the
// character itself), trimmed.
std::vector<QString> subfieldTexts(const QString &value, QChar code);
