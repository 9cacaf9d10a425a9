#pragma once

#include "session/catalogue/RecordNumbers.h"

#include <QList>
#include <QString>

// A kind of record the user may create ("Dodaj", "Dodaj rekord"): the kind code the new record's
// key begins with, and its caption.
struct RecordKind {
    QString kind;
    QString caption;

    bool operator==(const RecordKind &) const = default;
};

// The kinds a catalogue offers: the server parameter "formularze", or "rekordy" when that is
// empty, as kind "|" caption pairs ("K|Książka|C|Czasopismo"). A kind may be empty ("|Rekord
// katalogowy" on a catalogue whose keys carry no kind). A parameter without any "|" is a plain list
// of kind letters (as "rekordy" usually is), each captioned with itself; a last kind without a
// caption is captioned with itself too.
QList<RecordKind> RecordKindsOf(const QString &forms, const QString &recordFiles);

// The kind of the record a key names: its first character; on "VESK1" catalogues a key beginning
// with a blank or a digit has the empty kind.
QString RecordKindOfKey(const QString &key, DatabaseType type);
