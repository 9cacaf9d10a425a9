/*
 * Tests StructureText, a reader of brace-delimited {name=value} elements that removes each element
 * from its text as it is taken.
 */
#include "session/catalogue/StructureText.h"

#include <gtest/gtest.h>

TEST(StructureText, TakesOutTheFirstElementOfANameLeavingTheOthersInPlace)
{
    // take removes only the first match and the text shrinks, so the second take finds the later
    // "a"; once none is left, take gives an empty string and takeOut gives no value.
    StructureText text(QStringLiteral("{a=1}{b=2}{a=3}"));
    EXPECT_EQ(text.take(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(text.text(), QStringLiteral("{b=2}{a=3}"));
    EXPECT_EQ(text.take(QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(text.take(QStringLiteral("a")), QString());
    EXPECT_FALSE(text.takeOut(QStringLiteral("a")).has_value());
    EXPECT_EQ(text.text(), QStringLiteral("{b=2}"));
}

// Inner elements belong to their element's value; braces of inner groups are skipped whole.
TEST(StructureText, NestedElementsStayInTheirValue)
{
    StructureText text(QStringLiteral("{w={id=K}{x={nam=a}{tab=2}}{x={nam=b}}}{x={nam=top}}"));
    // The top-level x is found even though x elements come earlier, inside w's value.
    EXPECT_EQ(text.take(QStringLiteral("x")), QStringLiteral("{nam=top}"));
    const QString w = text.take(QStringLiteral("w"));
    EXPECT_EQ(w, QStringLiteral("{id=K}{x={nam=a}{tab=2}}{x={nam=b}}"));
    StructureText inner(w);
    EXPECT_EQ(inner.takeList(QStringLiteral("x")),
              (QStringList{QStringLiteral("{nam=a}{tab=2}"), QStringLiteral("{nam=b}")}));
}

// A list ends at the first element with an empty value, even if more follow.
TEST(StructureText, EmptyValueEndsAList)
{
    StructureText text(QStringLiteral("{s={nam=A}}{s}{s={nam=B}}"));
    EXPECT_EQ(text.takeList(QStringLiteral("s")), QStringList{QStringLiteral("{nam=A}")});
    EXPECT_EQ(text.take(QStringLiteral("s")), QStringLiteral("{nam=B}"));
}

TEST(StructureText, ElementWithoutEqualsIsAllName)
{
    // {pusty} yields a present but empty value, and only the first '=' splits the name from the
    // value.
    StructureText text(QStringLiteral("{pusty}{a=x=y}"));
    EXPECT_EQ(text.takeOut(QStringLiteral("pusty")), std::optional<QString>(QString()));
    EXPECT_EQ(text.take(QStringLiteral("a")), QStringLiteral("x=y"));
}

TEST(StructureText, UnbalancedBracesAreRefused)
{
    // A missing closing brace, an extra one, or one before any opening brace all make the text
    // refused, and nothing can be taken from it.
    for (const char *bad : {"{x={nam=a}", "{x=a}}", "}{x=a}"}) {
        StructureText text(QString::fromUtf8(bad));
        EXPECT_FALSE(text.isWellFormed()) << bad;
        EXPECT_FALSE(text.takeOut(QStringLiteral("x")).has_value()) << bad;
    }
}
