#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

// A dotted program version such as "2024.3.10", compared part by part as numbers: "10.0" is newer
// than "9.9", and missing parts count as 0, so "1.2" and "1.2.0" are the same version.
class VersionNumber
{
public:
    // Parts of decimal digits separated by "."; blanks around the whole are allowed. Anything
    // else (an empty text, an empty part, a letter) is not a version. Parts may be of any length.
    static std::optional<VersionNumber> parse(const QString &text);

    std::strong_ordering operator<=>(const VersionNumber &other) const;
    bool operator==(const VersionNumber &other) const { return (*this <=> other) == 0; }

    QString toString() const { return m_text; }

private:
    QStringList m_parts; // digits without leading zeros ("" for 0), trailing zero parts removed
    QString m_text;
};
