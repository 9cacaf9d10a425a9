#include "records/model/NamePatterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <random>

namespace {

struct CaptureCase {
    const char *pattern;
    const char *name;
    int occurrence;
};

struct MatchCase {
    const char *pattern;
    const char *text;
    bool matches;
};

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Occurrence capture written the slow, obvious way: every wildcard tries its runs shortest first,
// in pattern order, and the first full match wins. The capture is what the "?" runs took.
std::optional<QString> slowCapture(QStringView pattern, QStringView name)
{
    if (pattern.isEmpty())
        return name.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    const QChar c = pattern[0];
    if (c == u'*' || c == u'?') {
        for (qsizetype run = 0; run <= name.size(); ++run) {
            if (auto rest = slowCapture(pattern.sliced(1), name.sliced(run)))
                return (c == u'?' ? name.first(run).toString() : QString()) + *rest;
        }
        return std::nullopt;
    }
    if (name.isEmpty() || name[0] != c)
        return std::nullopt;
    return slowCapture(pattern.sliced(1), name.sliced(1));
}

// The general wildcard kind, also written the obvious way.
bool slowWildcard(QStringView pattern, QStringView text)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    if (pattern[0] == u'*') {
        for (qsizetype run = 0; run <= text.size(); ++run)
            if (slowWildcard(pattern.sliced(1), text.sliced(run)))
                return true;
        return false;
    }
    if (pattern[0] == u'?')
        return !text.isEmpty() && slowWildcard(pattern.sliced(1), text.sliced(1));
    qsizetype length = 1;
    QChar c = pattern[0];
    if (c == u'\\' && pattern.size() > 1) {
        c = pattern[1];
        length = 2;
    }
    return !text.isEmpty() && text[0] == c && slowWildcard(pattern.sliced(length), text.sliced(1));
}

int leadingNumber(const QString &capture)
{
    qint64 number = 0;
    for (const QChar c : capture) {
        if (c < u'0' || c > u'9')
            break;
        number = std::min<qint64>(number * 10 + (c.unicode() - u'0'), INT_MAX);
    }
    return int(number);
}

QString randomText(std::mt19937 &random, const char *alphabet, int maxLength)
{
    const int length = int(random() % unsigned(maxLength + 1));
    const int letters = int(std::strlen(alphabet));
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[random() % unsigned(letters)]);
    return text;
}

} // namespace

TEST(OccurrencePattern, CapturesWhatTheQuestionMarkConsumed)
{
    const CaptureCase cases[] = {
        {"245*.*.*.?.*", "245Z.1.1.3.1", 3},
        {"245*.*.*.?.*", "245Z.1.1.12.1", 12},
        {"949Z.1.1.?.1", "949Z.1.1.2.1", 2},
        {"949Z.1.1.?.1", "949Z.1.1.40.1", 40},
        // Another field, another part of the field, or something left over: no match.
        {"949Z.1.1.?.1", "949A.1.1.2.1", 0},
        {"949Z.1.1.?.1", "245Z.1.1.2.1", 0},
        {"949Z.1.1.?.1", "949Z.1.1.2.1x", 0},
        {"245*.*.*.?.*", "245Z.1.1.3", 0},
        // The capture is read for its leading digits; nothing, a sign or a letter first is 0.
        {"?", "17x", 17},
        {"?", "", 0},
        {"a?", "a", 0},
        {"x?", "x-5", 0},
        {"x?", "xq5", 0},
        {"?", "0", 0},
        {"?", "99999999999", INT_MAX},
        // Shortest runs first: a leading "*" gives up nothing, a leading "?" takes nothing.
        {"*?", "123", 123},
        {"?*", "123", 0},
        // Two "?" runs are read as one text: "1" and "2.3" make "12.3".
        {"?.?", "1.2.3", 12},
        // "*" and "?" span dots too: the shortest runs that let the rest match.
        {"*.?", "1.2.3", 2},
        {"?.*", "45.1.1", 45},
        // Without a wildcard the name must be the pattern, and nothing is captured.
        {"245Z.1.1.1.1", "245Z.1.1.1.1", 0},
        {"", "", 0},
        // Case counts.
        {"245z.1.1.?.1", "245Z.1.1.3.1", 0},
        {"Pozycja ?", "Pozycja 7", 7},
        {"Żółć.?", "Żółć.8", 8},
    };
    for (const CaptureCase &c : cases) {
        EXPECT_EQ(OccurrencePattern(q(c.pattern)).capture(q(c.name)), c.occurrence)
            << c.pattern << " on " << c.name;
        EXPECT_EQ(NamePatterns::captureOccurrence(q(c.pattern), q(c.name)), c.occurrence);
    }
}

TEST(OccurrencePattern, OneCompiledPatternServesManyNames)
{
    const OccurrencePattern pattern(QStringLiteral("949Z.1.1.?.1"));
    int sum = 0;
    for (int n = 1; n <= 300; ++n)
        sum += pattern.capture(QStringLiteral("949Z.1.1.%1.1").arg(n));
    EXPECT_EQ(sum, 300 * 301 / 2);
}

TEST(ErrorSpec, StarIsTheOnlyWildcard)
{
    const MatchCase cases[] = {
        {"100*", "100Z.1.1.1.1", true},
        {"*", "100Z.1.1.1.1", true},
        {"*", "", true},
        {"200Z*|100Z*", "100Z.1.1.1.1", true},
        {"200Z*", "100Z.1.1.1.1", false},
        {"100Z.1.1.1.1", "100Z.1.1.1.1", true},
        {"100Z.1.1.1.1", "100Z.1.1.1.10", false},
        // "?" and "\" stand for themselves.
        {"100Z.1.1.?.1", "100Z.1.1.1.1", false},
        {"100Z.1.1.?.1", "100Z.1.1.?.1", true},
        {"a\\*", "a\\bc", true},
        {"a\\*", "a*", false},
        {"*Z.1.1.2.*", "245Z.1.1.2.1", true},
        {"*Z.1.1.2.*", "245Z.1.1.1.1", false},
        {"", "", true},
        {"", "a", false},
        {"x|", "", true},
        {"245Z*", "245z.1.1.1.1", false},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(NamePatterns::matchesErrorSpec(q(c.pattern), q(c.text)), c.matches)
            << c.pattern << " on " << c.text;
}

TEST(WildcardPattern, StarQuestionMarkAndEscapes)
{
    const MatchCase cases[] = {
        {"949Z*", "949Z.1.1.1.1", true},
        {"949Z*", "245Z.1.1.1.1", false},
        {"???Z*", "245Z.1", true},
        {"???Z*", "24Z.1", false},
        {"?", "", false},
        {"?", "ab", false},
        {"*", "", true},
        {"**", "abc", true},
        {"", "", true},
        {"", "x", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "abcb", false},
        {"*.ini", "biblioteka.ini", true},
        {"*.ini", "biblioteka.ini.bak", false},
        // "\" makes the next character literal.
        {"a\\*b", "a*b", true},
        {"a\\*b", "axb", false},
        {"a\\?", "a?", true},
        {"a\\?", "ab", false},
        {"a\\\\", "a\\", true},
        {"\\a", "a", true},
        // A "\" at the very end matches itself.
        {"a\\", "a\\", true},
        {"a\\", "a", false},
        // Case counts; Polish letters are characters like any other.
        {"A*", "a1", false},
        {"Zażółć*", "Zażółć gęślą", true},
        {"Za?ółć", "Zażółć", true},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(NamePatterns::matchesWildcard(q(c.pattern), q(c.text)), c.matches) << c.pattern << " on " << c.text;
}

TEST(WildcardPattern, ListMatchesWhenAnyPartDoes)
{
    const MatchCase cases[] = {
        {"x|y", "y", true},
        {"x|y", "x|y", false},
        {"245Z*|949Z*", "949Z.1.1.3.1", true},
        {"245Z*|949Z*", "100Z.1.1.1.1", false},
        // The list is split before escapes are read: "a\|b" is the parts "a\" and "b".
        {"a\\|b", "b", true},
        {"a\\|b", "a\\", true},
        {"a\\|b", "a|b", false},
        // An empty part matches the empty text only.
        {"x|", "", true},
        {"x|", "z", false},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(NamePatterns::matchesWildcardList(q(c.pattern), q(c.text)), c.matches)
            << c.pattern << " on " << c.text;
    // Alone, a pattern is not split: "|" is an ordinary character there.
    EXPECT_TRUE(NamePatterns::matchesWildcard(u"x|y", u"x|y"));
}

TEST(WildcardPattern, ManyStarsDoNotBacktrackWithoutEnd)
{
    const QString pattern = QStringLiteral("*a").repeated(30) + u'b';
    const QString text = QString(2000, u'a');
    EXPECT_FALSE(NamePatterns::matchesWildcard(pattern, text));
    EXPECT_EQ(OccurrencePattern(QStringLiteral("*a").repeated(30) + QStringLiteral("?b")).capture(text), 0);
}

TEST(OccurrencePattern, AgreesWithShortestRunsFirstSearch)
{
    std::mt19937 random(4711);
    for (int i = 0; i < 20000; ++i) {
        const QString pattern = randomText(random, "1.2?*?*", 7);
        const QString name = randomText(random, "1.2", 8);
        const auto capture = slowCapture(pattern, name);
        ASSERT_EQ(OccurrencePattern(pattern).capture(name), capture ? leadingNumber(*capture) : 0)
            << qPrintable(pattern) << " on " << qPrintable(name);
    }
}

TEST(WildcardPattern, AgreesWithExhaustiveSearch)
{
    std::mt19937 random(1913);
    for (int i = 0; i < 20000; ++i) {
        const QString pattern = randomText(random, "ab\\*?", 7);
        const QString text = randomText(random, "ab\\*?", 7);
        ASSERT_EQ(NamePatterns::matchesWildcard(pattern, text), slowWildcard(pattern, text))
            << qPrintable(pattern) << " on " << qPrintable(text);
    }
}
