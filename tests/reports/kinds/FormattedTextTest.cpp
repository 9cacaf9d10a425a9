/*
 * Checks how the formatted-text reader turns report lines into paragraphs of styled runs.
 * "[PARAGRAF" lines start paragraphs with three indents, and "[CZCIONKA" lines change bold, italic
 * and size for the text after them. A leading backspace joins a line to the previous text without
 * the usual blank, and plainText() is checked as the paragraphs joined by newlines.
 */
#include "reports/kinds/FormattedText.h"

#include <gtest/gtest.h>

using namespace FormattedText;

namespace {
// Builds an expected run; the defaults give plain text of size 0, the look of text read before any
// font line sets a size.
FormattedText::Run run(const char *text, bool bold = false, bool italic = false, int size = 0)
{
    return FormattedText::Run{QString::fromUtf8(text), bold, italic, size};
}
} // namespace

TEST(FormattedText, ParagraphsIndentsAndTheEmptyLineBetween)
{
    // The two text lines join with one blank, and the second marker after text adds an empty
    // paragraph, so two markers yield three paragraphs.
    const Document d = read({QStringLiteral("[PARAGRAF 20 -5 10"), QStringLiteral("Pierwszy"), QStringLiteral("ciąg"),
                             QStringLiteral("[PARAGRAF 0 0 0"), QStringLiteral("Drugi")});
    ASSERT_EQ(d.paragraphs.size(), 3);
    EXPECT_EQ(d.paragraphs[0].leftIndent, 20);
    EXPECT_EQ(d.paragraphs[0].firstIndent, -5);
    EXPECT_EQ(d.paragraphs[0].rightIndent, 10);
    EXPECT_EQ(d.paragraphs[0].runs, QList<FormattedText::Run>{run("Pierwszy ciąg")});
    EXPECT_TRUE(d.paragraphs[1].runs.isEmpty());
    EXPECT_EQ(d.paragraphs[2].runs, QList<FormattedText::Run>{run("Drugi")});
    EXPECT_EQ(d.plainText(), QStringLiteral("Pierwszy ciąg\n\nDrugi"));
}

TEST(FormattedText, BackspaceJoinsWithoutTheBlank)
{
    // "\b" at the very start has nothing to join to and is dropped; a line of only "\b" adds
    // nothing; an empty line still adds the joining blank, hence "Ala ".
    const struct {
        QStringList lines;
        const char *text;
    } cases[] = {
        {{QStringLiteral("Ala"), QStringLiteral("\bma"), QStringLiteral("kota")}, "Alama kota"},
        {{QStringLiteral("[PARAGRAF 0 0 0"), QStringLiteral("Ala"), QStringLiteral("\b, ma")}, "Ala, ma"},
        {{QStringLiteral("\bAla"), QStringLiteral("ma")}, "Ala ma"},
        {{QStringLiteral("Ala"), QStringLiteral("\b")}, "Ala"},
        {{QStringLiteral("Ala"), QString()}, "Ala "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(c.lines).plainText(), QString::fromUtf8(c.text)) << c.lines.join(QLatin1Char('/')).toStdString();
}

TEST(FormattedText, FontLinesChangeTheLookFromThenOn)
{
    // "-B +I" gives no size, so 14 is kept and " katalogu" is italic 14 starting with the joining
    // blank; "-I 0" sets size 0; "+B" makes the "\b12" run bold with no blank before it.
    const Document d = read({QStringLiteral("[CZCIONKA +B 14"), QStringLiteral("Statystyka"), QStringLiteral("[CZCIONKA -B +I"),
                             QStringLiteral("katalogu"), QStringLiteral("[PARAGRAF 20 0 0"), QStringLiteral("[CZCIONKA -I 0"),
                             QStringLiteral("Książki:"), QStringLiteral("[CZCIONKA +B"), QStringLiteral("\b12")});
    ASSERT_EQ(d.paragraphs.size(), 3);
    EXPECT_EQ(d.paragraphs[0].runs, (QList<FormattedText::Run>{run("Statystyka", true, false, 14), run(" katalogu", false, true, 14)}));
    EXPECT_EQ(d.paragraphs[2].runs, (QList<FormattedText::Run>{run("Książki:"), run("12", true)}));
}
