#pragma once

#include <QString>

// Counts in Polish take one of three forms of their noun: "1 rekord", "2 rekordy" (and 3, 4, 22,
// 23, 24, 32, …, but not 12 to 14), "5 rekordów" (and 0, 11 to 21, 25, 112, …).
namespace PolishPlural {

enum class Form { One, Few, Many };

// The form a count takes (the sign does not matter).
Form formOf(qint64 count);

// The count and the noun in its form: count(4, "rekord", "rekordy", "rekordów") is "4 rekordy".
QString count(qint64 count, const QString &one, const QString &few, const QString &many);

// "1 rekord", "4 rekordy", "5 rekordów".
QString records(qint64 count);

} // namespace PolishPlural
