#pragma once

#include <QString>

#include <optional>

// How a value read from a configuration file becomes a number or a flag. The main file and the
// included files follow the same rules, so moving a key between them changes nothing.
namespace IniValue {

// A decimal number with an optional sign; anything else, an empty value or a number beyond the
// range of int keeps the default.
int toInteger(const std::optional<QString> &value, int defaultValue);

// True only for "1"; any other value that is present is false. An absent key keeps the default.
bool toBoolean(const std::optional<QString> &value, bool defaultValue);

// A decimal fraction with "." or "," before the fraction (settings written on a Polish system
// carry a comma); anything else keeps the default.
double toFloat(const std::optional<QString> &value, double defaultValue);

QString fromBoolean(bool value);
QString fromFloat(double value);

} // namespace IniValue
