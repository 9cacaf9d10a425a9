#pragma once

// The string built-ins of ACT that need nothing but their arguments. Values are Unicode text; where
// a built-in works on "the 8-bit form" it uses the Windows-1250 byte of each character the code
// page has, and leaves other characters as they are (see each function). Truth is the empty
// string, falsehood "N".
#include "act/ActRunError.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace ActBuiltins {

extern const QString kTrue;  // ""
extern const QString kFalse; // "N"

QString head(const QString &s, const QString &x);
QString tail(const QString &s, const QString &x);
QString sep(const QString &a, const QString &x, const QString &b);
QString pr(const QString &x, const QString &s);
QString ta(const QString &s, const QString &x);
QString reverse(const QString &s);
QString up(const QString &s);
QString lo(const QString &s);
QString position(const QString &x, const QString &s);
QString succ(const QString &n);
QString add(const QString &a, const QString &b);
QString mul(const QString &a, const QString &b);
QString div(const QString &a, const QString &b, const QString &decimals);
QString gt(const QString &a, const QString &b);
QString ge(const QString &a, const QString &b);
QString ascii(const QString &s);
QString chr(const QString &n); // throws ActRunError for a non-number
QString replace(const QString &s, const QString &x, const QString &y);
QString trim(const QString &s);
QString agregate(const QString &s, const QString &x);
QString form(const QString &s, const QString &mask);
QString rform(const QString &s, const QString &mask);
QString date(const QString &n, const QDate &today);
QString time(const QString &n, const QTime &now);
QString days(const QString &a, const QString &b, const QDate &today);
QString random(const QString &n); // throws ActRunError for a non-number or n < 1
QString sort(const QString &s, const QString &x);
QString omit(const QString &s);
QString subfield(const QString &s, const QString &c);
QString marker(const QString &s);
QString mak(const QString &s);
QString uri(const QString &s);
QString utf8(const QString &s);

// a > b of the language: a sorts after b by the sort-key converter.
bool sortsAfter(const QString &a, const QString &b);

// Plain comparison as the 8-bit texts compare: by Windows-1250 byte, characters the code page
// lacks after all of them in the order of their codes; a proper prefix is the smaller.
int compareInCodePage(const QString &a, const QString &b);

// The integer a numeric built-in reads: optional sign, decimal digits, nothing else; none for
// anything else, an empty text, or a number beyond 64 bits.
std::optional<qint64> integerOf(const QString &text);

} // namespace ActBuiltins
