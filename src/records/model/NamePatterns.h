#pragma once

#include <QString>
#include <QStringView>

// The three ways a variable name is matched against a pattern. Each is matched against the whole
// name, case-sensitively; they differ in what "?" means and whether "|" and "\" are special,
// because each grew with its own caller and the server writes all three.

// Finds occurrence numbers in variable names: "*" and "?" both match any run of characters (also
// none), shortest first, and what "?" consumed is read as the occurrence, so "245*.*.*.?.*"
// yields 3 from "245Z.1.1.3.1". Built once for a scan over many names: the literal text before
// the first wildcard and after the last one is checked first, which rejects most names of a large
// record without walking the pattern.
class OccurrencePattern
{
public:
    explicit OccurrencePattern(const QString &pattern);

    // The captured number (its leading decimal digits; an empty capture is 0), or 0 when the name
    // does not match. Numbers past the range of int are held at its maximum.
    int capture(QStringView name) const;

private:
    QString m_pattern;
    qsizetype m_prefix = 0; // literal characters before the first wildcard
    qsizetype m_suffix = 0; // literal characters after the last wildcard
    bool m_captures = false; // the pattern holds a "?"
};

namespace NamePatterns {

// One pattern of occurrence capture, for a single name.
int captureOccurrence(const QString &pattern, QStringView name);

// An error's field spec: parts separated by "|", in each "*" matches any run of characters and
// every other character itself (no "?", no escape). "*" alone therefore names every variable.
bool matchesErrorSpec(QStringView spec, QStringView name);

// One wildcard pattern of the general kind: "*" any run, "?" exactly one character, "\" makes the
// next character literal (a "\" at the very end matches itself).
bool matchesWildcard(QStringView pattern, QStringView text);

// A list of such patterns separated by "|": matches when any one does. The list is split at every
// "|" before the parts are read, so a "|" cannot be escaped. Used as the name filters of records,
// by configuration includes and by look-ups.
bool matchesWildcardList(QStringView patterns, QStringView text);

} // namespace NamePatterns
