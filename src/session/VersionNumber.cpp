/*
 * Parses a dotted version into digit strings without leading zeros, and orders two versions part
 * by part. The shorter list is padded with empty parts, so a missing part equals zero.
 */
#include "session/VersionNumber.h"

std::optional<VersionNumber> VersionNumber::parse(const QString &text)
{
    VersionNumber version;
    version.m_text = text.trimmed();
    if (version.m_text.isEmpty())
        return std::nullopt;
    for (const QString &part : version.m_text.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        qsizetype firstSignificant = 0;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        // Leading zeros are skipped, so "007" and "7" store the same part, and "000" stores "",
        // which stands for zero.
        while (firstSignificant < part.size() && part[firstSignificant] == QLatin1Char('0'))
            ++firstSignificant;
        // Kept as digit strings: a part longer than any integer type still compares correctly.
        version.m_parts.append(part.mid(firstSignificant));
    }
    // Trailing zero parts are dropped, so "1.2.0" and "1.2" hold the same parts, and "0.0" ends
    // with no parts at all.
    while (!version.m_parts.isEmpty() && version.m_parts.last().isEmpty())
        version.m_parts.removeLast();
    return version;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber &other) const
{
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString mine = i < m_parts.size() ? m_parts[i] : QString();
        const QString theirs = i < other.m_parts.size() ? other.m_parts[i] : QString();
        // Without leading zeros, the longer number is the larger; equal lengths compare digit
        // by digit.
        if (mine.size() != theirs.size())
            return mine.size() <=> theirs.size();
        const int order = mine.compare(theirs);
        if (order != 0)
            return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}
