#pragma once

#include <QString>

// Code 128 held in one code set from start to stop, for the symbologies "Code 128, code set A" and
// "code set C" (libzint chooses code sets by itself). Modules are "1" black and "0" white: the start
// character, the symbol values, the modulo 103 check character and the stop character.
namespace Code128Sets {

// The 11 modules of symbol value 0 .. 105, or the 13 of the stop character (106).
QString pattern(int value);

// Code set A: ASCII 0 .. 95 (control characters, digits, upper case and punctuation), the symbol
// value being the code + 64 below 32 and the code − 32 from 32 on. False for any other character.
bool modulesA(const QString &text, QString &modules);

// Code set C: digits by pairs, "00" .. "99" being the values 0 .. 99. An odd number of digits gets
// a "0" in front, which keeps the number's value (123 is encoded as 0123). False for a non-digit
// and for an empty text.
bool modulesC(const QString &text, QString &modules);

} // namespace Code128Sets
