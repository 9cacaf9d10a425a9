#pragma once

#include "import/z3950/Z3950Client.h"

#include <QList>
#include <QString>

#include <optional>

// The query dialog "Zapytanie Z39.50" without its window: the form it shows in the parameter
// window, the values it starts from and what the cataloguer's answer means.
namespace Z3950Query {

inline constexpr int kCriteria = 6;

// The kinds a criterion can have, as code and label pairs: "@|autor|!|tytuł|&|hasło
// przedmiotowe|$|numer ISBN|#|numer ISSN|^|wydawca|", and after them "*|dowolne słowo|" (words
// anywhere in the record), "=|numer kontrolny|" and "%|rok wydania|".
QString kindMask();
// The default of "question": the preset kinds of the six criteria.
QString defaultQuestion(); // "Q.1|@|Q.2|!|Q.3|&|Q.4|$|Q.5|^|Q.6|#|"
QString caption();         // "Zapytanie Z39.50"
QString executeCaption();  // "Wykonaj"

// The form: per criterion its kind "Q.n", its term "T.n" and a button "S.n" that lists the
// server's terms from the typed one on; below them the expression "WYR".
QString formDescription();

// The variable of a scan button ("S.3" -> 3); none for anything else.
std::optional<int> scanButton(const QString &variable);

// The values the dialog starts from: the preset kinds of "question" (a kind the list does not
// know falls back to author), overlaid by the last query's values when there was one.
QString initialValues(const QString &question, const QString &lastValues);

// What the cataloguer asked for.
struct Request {
    QList<Z3950Criterion> criteria; // always six, criterion 1 first; empty terms included
    QString expression;             // as typed (empty: all six joined by "*")
    bool anyTerm() const;
};
Request fromValues(const QString &values);

// The criterion's label ("autor", ...), or empty for an unknown code.
QString kindLabel(QChar code);

} // namespace Z3950Query
