/*
 * Checks the two matchers of ActPatterns. In matches, * stands for any run and ? for one
 * character, a backslash makes either literal, case counts and the whole text must match.
 * matchEventPattern also takes & as a capture and returns the captured texts, or a false value
 * when there is no match.
 */
#include "act/ActPatterns.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ActMatches, Wildcards)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *pattern;
        bool matches;
    };
    const Case cases[] = {
        {u"Kowalski", u"Kow*", true},
        {u"Kowalski", u"*ski", true},
        {u"Kowalski", u"K?walski", true},
        {u"Kowalski", u"kowalski", false}, // case counts
        {u"Kowalski", u"Kow", false},      // the whole text
        {u"", u"*", true},
        {u"", u"?", false},
        {u"a*b", u"a\\*b", true},
        {u"axb", u"a\\*b", false},
        {u"a?", u"a\\?", true},
        {u"ab", u"a\\?", false},
        {u"zażółć", u"za*ć", true},
        {u"abcabd", u"*ab?", true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*c", false}, // quick, not exponential
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActPatterns::matches(QString::fromUtf16(c.text), QString::fromUtf16(c.pattern)), c.matches)
            << QString::fromUtf16(c.text).toStdString() << " ~ " << QString::fromUtf16(c.pattern).toStdString();
}

TEST(ActEventPattern, CapturesTakeTheShortestRunFirst)
{
    EXPECT_EQ(ActPatterns::matchEventPattern(QStringLiteral("245Z.1.1.2.1"), QStringLiteral("245&.1.1.&.1")),
              QStringList({QStringLiteral("Z"), QStringLiteral("2")}));
    // The first & takes the shortest run that lets the rest match, "100A" up to the first dot, and
    // the second & takes all of "1.1".
    EXPECT_EQ(ActPatterns::matchEventPattern(QStringLiteral("100A.1.1"), QStringLiteral("&.&")),
              QStringList({QStringLiteral("100A"), QStringLiteral("1.1")}));
    // A pattern without & that matches gives an empty list, which differs from the failed result
    // checked below.
    EXPECT_EQ(ActPatterns::matchEventPattern(QStringLiteral("100A"), QStringLiteral("1?0*")), QStringList());
    EXPECT_FALSE(ActPatterns::matchEventPattern(QStringLiteral("100a"), QStringLiteral("100A")));
    EXPECT_FALSE(ActPatterns::matchEventPattern(QStringLiteral("245"), QStringLiteral("24")));
    EXPECT_EQ(ActPatterns::matchEventPattern(QString(), QStringLiteral("&")), QStringList({QString()}));
    // Many wildcards that cannot match give up quickly.
    EXPECT_FALSE(ActPatterns::matchEventPattern(QString(200, u'a'), QStringLiteral("&*&*&*&*&*&*&*&*b")));
}
