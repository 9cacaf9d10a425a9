#include "records/model/NamePatterns.h"

#include <QVarLengthArray>

#include <climits>

namespace {

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?';
}

// Whole-text matching where "*" is any run. Walks both texts once and, on a mismatch, lets only
// the latest "*" take one more character: a match exists exactly when one exists with every
// earlier "*" at the shortest run after which its literal text fits.
template<bool QuestionIsOne, bool Escapes>
bool matchWhole(QStringView pattern, QStringView text)
{
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype afterStar = -1; // pattern position after the latest "*"
    qsizetype starText = 0;   // where that "*"'s run ends for now
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar c = pattern[p];
            if (c == u'*') {
                afterStar = ++p;
                starText = t;
                continue;
            }
            if (QuestionIsOne && c == u'?') {
                ++p;
                ++t;
                continue;
            }
            qsizetype step = 1;
            if (Escapes && c == u'\\' && p + 1 < pattern.size()) {
                c = pattern[p + 1];
                step = 2;
            }
            if (c == text[t]) {
                p += step;
                ++t;
                continue;
            }
        }
        if (afterStar < 0)
            return false;
        p = afterStar;
        t = ++starText;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Calls `matches` for every part of a "|"-separated list until one matches.
template<typename Match>
bool anyPart(QStringView list, Match matches)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype bar = list.indexOf(u'|', start);
        const QStringView part = list.sliced(start, (bar < 0 ? list.size() : bar) - start);
        if (matches(part))
            return true;
        if (bar < 0)
            return false;
        start = bar + 1;
    }
}

} // namespace

OccurrencePattern::OccurrencePattern(const QString &pattern)
    : m_pattern(pattern)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isWildcard(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
        if (pattern[i] == u'?')
            m_captures = true;
    }
    m_prefix = first < 0 ? pattern.size() : first;
    m_suffix = last < 0 ? 0 : pattern.size() - last - 1;
}

int OccurrencePattern::capture(QStringView name) const
{
    // Without a "?" every match captures nothing, which reads as 0.
    if (!m_captures)
        return 0;
    const QStringView pattern(m_pattern);
    if (name.size() < m_prefix + m_suffix || !name.startsWith(pattern.first(m_prefix))
        || !name.endsWith(pattern.last(m_suffix)))
        return 0;

    // The same walk as for the other kinds, with "?" a run like "*"; the runs of "?" are kept.
    // Only the latest wildcard ever grows, so when it is a "?" its run is the last one kept.
    struct Run {
        qsizetype start;
        qsizetype length;
    };
    QVarLengthArray<Run, 4> runs;
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype afterWildcard = -1;
    qsizetype wildcardEnd = 0;
    bool latestCaptures = false;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (isWildcard(c)) {
                latestCaptures = c == u'?';
                if (latestCaptures)
                    runs.append({n, 0});
                afterWildcard = ++p;
                wildcardEnd = n;
                continue;
            }
            if (c == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (afterWildcard < 0)
            return 0;
        p = afterWildcard;
        n = ++wildcardEnd;
        if (latestCaptures)
            runs.back().length = wildcardEnd - runs.back().start;
    }
    for (; p < pattern.size() && isWildcard(pattern[p]); ++p)
        if (pattern[p] == u'?')
            runs.append({n, 0});
    if (p != pattern.size())
        return 0;

    // The leading decimal digits of everything "?" took, read in order.
    qint64 number = 0;
    for (const Run &run : runs) {
        for (qsizetype i = run.start; i < run.start + run.length; ++i) {
            const QChar c = name[i];
            if (c < u'0' || c > u'9')
                return int(number);
            number = std::min<qint64>(number * 10 + (c.unicode() - u'0'), INT_MAX);
        }
    }
    return int(number);
}

namespace NamePatterns {

int captureOccurrence(const QString &pattern, QStringView name)
{
    return OccurrencePattern(pattern).capture(name);
}

bool matchesErrorSpec(QStringView spec, QStringView name)
{
    return anyPart(spec, [name](QStringView part) { return matchWhole<false, false>(part, name); });
}

bool matchesWildcard(QStringView pattern, QStringView text)
{
    return matchWhole<true, true>(pattern, text);
}

bool matchesWildcardList(QStringView patterns, QStringView text)
{
    return anyPart(patterns, [text](QStringView part) { return matchWhole<true, true>(part, text); });
}

} // namespace NamePatterns
