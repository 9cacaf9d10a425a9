#include "act/ActPatterns.h"

#include "records/model/NamePatterns.h"

#include <vector>

namespace ActPatterns {

bool matches(const QString &text, const QString &pattern)
{
    // The record model's wildcards read "*", "?" and "\" the same way.
    return NamePatterns::matchesWildcard(pattern, text);
}

namespace {

// Shortest runs first; positions known to fail are remembered, so many "*" and "&" cannot make
// the search exponential. Whether a position matches does not depend on the captures so far.
class EventMatcher
{
public:
    EventMatcher(const QString &name, const QString &pattern)
        : m_name(name), m_pattern(pattern), m_failed(std::size_t((name.size() + 1) * (pattern.size() + 1)), false)
    {
    }

    bool match(qsizetype n, qsizetype p)
    {
        std::vector<bool>::reference failed = m_failed[std::size_t(n * (m_pattern.size() + 1) + p)];
        if (failed)
            return false;
        if (step(n, p))
            return true;
        failed = true;
        return false;
    }

    QStringList captures;

private:
    bool step(qsizetype n, qsizetype p)
    {
        if (p == m_pattern.size())
            return n == m_name.size();
        const QChar c = m_pattern[p];
        if (c == u'*' || c == u'&') {
            for (qsizetype end = n; end <= m_name.size(); ++end) {
                if (c == u'&')
                    captures.append(m_name.mid(n, end - n));
                if (match(end, p + 1))
                    return true;
                if (c == u'&')
                    captures.removeLast();
            }
            return false;
        }
        if (n == m_name.size())
            return false;
        if (c != u'?' && c != m_name[n])
            return false;
        return match(n + 1, p + 1);
    }

    const QString &m_name;
    const QString &m_pattern;
    std::vector<bool> m_failed;
};

} // namespace

std::optional<QStringList> matchEventPattern(const QString &name, const QString &pattern)
{
    // The search recurses once a character; variable names are far shorter than this.
    constexpr qsizetype kLongest = 4096;
    if (name.size() > kLongest || pattern.size() > kLongest)
        return std::nullopt;
    EventMatcher matcher(name, pattern);
    if (!matcher.match(0, 0))
        return std::nullopt;
    return matcher.captures;
}

} // namespace ActPatterns
