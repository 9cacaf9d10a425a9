#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ActPatterns {

// MATCHES: the whole text against "*" (any run), "?" (one character) and "\" (the next character
// literally); every other character stands for itself.
bool matches(const QString &text, const QString &pattern);

// An event section's name pattern against a variable name, whole and case-sensitive: "*" any run,
// "?" one character, "&" any run that becomes the next capture; the shortest run is tried first.
// The captures in order, or none when the name does not match.
std::optional<QStringList> matchEventPattern(const QString &name, const QString &pattern);

} // namespace ActPatterns
