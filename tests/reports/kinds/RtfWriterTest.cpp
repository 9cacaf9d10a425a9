/*
 * Tests RtfWriter on a FormattedText document, first against exact RTF bytes, then by saving a
 * file and reading it back with unrtf when that tool is installed.
 */
#include "reports/kinds/RtfWriter.h"
#include "support/UnrtfText.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FormattedText;

namespace {
// The sample mixes bold 14-point text with braces, a paragraph with indents 20, -5 and 10, italic
// text at size 0, a backslash, and symbols joined with a backspace.
Document sample()
{
    return read({QStringLiteral("[CZCIONKA +B 14"), QStringLiteral("Zażółć {gęślą}"), QStringLiteral("[PARAGRAF 20 -5 10"),
                 QStringLiteral("[CZCIONKA -B +I 0"), QStringLiteral("a\\b"), QStringLiteral("\b€→")});
}
} // namespace

TEST(RtfWriter, ControlWordsAndEscapesByHand)
{
    const QByteArray expected =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}\n"
        "\\uc1\\f0\\fs20\n"
        "\\pard\\li0\\fi0\\ri0{\\b\\fs28 Za\\u380\\'bf\\u243\\'f3\\u322\\'b3\\u263\\'e6 \\{g\\u281\\'ea\\u347\\'9cl\\u261\\'b9\\}}\\par\n"
        "\\pard\\li0\\fi0\\ri0\\par\n"
        "\\pard\\li400\\fi-100\\ri200{\\i\\fs20 a\\\\b\\u8364\\'80\\u8594?}\\par\n"
        "}\n";
    // An empty font name falls back to Arial in the font table.
    EXPECT_EQ(RtfWriter::write(sample(), QString(), 10), expected);
}

TEST(RtfWriter, TheReportFontAndSizeGoIntoTheHeader)
{
    const QByteArray rtf = RtfWriter::write(read({QStringLiteral("x")}), QStringLiteral("DejaVu Sans"), 12);
    // Size 12 becomes \fs24 both in the header and on a run of size 0.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 DejaVu Sans;}}\n\\uc1\\f0\\fs24\n"));
    EXPECT_TRUE(rtf.contains("{\\fs24 x}\\par"));
}

TEST(RtfWriter, ReadBackWithUnrtf)
{
    if (!unrtfInstalled())
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("r.rtf"));
    ASSERT_TRUE(RtfWriter::save(file, sample(), QStringLiteral("Arial"), 10));
    const QString text = unrtfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Zażółć {gęślą}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("a\\b€→"))) << text.toStdString();

    QProcess html;
    html.start(QStandardPaths::findExecutable(QStringLiteral("unrtf")), {QStringLiteral("--html"), file});
    ASSERT_TRUE(html.waitForFinished(10000));
    const QString markup = QString::fromUtf8(html.readAllStandardOutput());
    // The HTML output has to keep the bold and the italic markup.
    EXPECT_TRUE(markup.contains(QStringLiteral("<b>"))) << markup.toStdString();
    EXPECT_TRUE(markup.contains(QStringLiteral("<i>"))) << markup.toStdString();
}
