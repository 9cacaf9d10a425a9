// The query dialog without its window, and the result view's cells, against bytes written out by
// hand.
#include "import/z3950view/Z3950Query.h"
#include "import/z3950view/Z3950ResultSource.h"

#include "import/charset/SharedConverters.h"
#include "records/form/FormDescription.h"

#include <gtest/gtest.h>

namespace {

// The form text is parsed and rendered as a tree, and the tree must name the first and sixth
// criterion's kind (Q), term (T) and scan (S) items and the expression item WYR.
TEST(Z3950QueryForm, TheFormReadsWithoutMessagesAndBindsEveryCriterion)
{
    const ParsedForm form = FormDescription::parseText(Z3950Query::formDescription());
    // ASSERT rather than EXPECT, because the next lines dereference form.root; the parser's
    // messages are printed so that a failure shows why.
    ASSERT_TRUE(form.root) << FormDescription::renderMessages(form.messages).toStdString();
    EXPECT_TRUE(form.messages.empty()) << FormDescription::renderMessages(form.messages).toStdString();
    const QString tree = FormDescription::renderTree(*form.root);
    for (const char *name : {"'Q.1'", "'T.1'", "'S.1'", "'Q.6'", "'T.6'", "'S.6'", "'WYR'"})
        EXPECT_TRUE(tree.contains(QLatin1String(name))) << name;
    // The expression's label is looked for in the raw description, where its inner quotes are
    // escaped, and not in the rendered tree.
    EXPECT_TRUE(Z3950Query::formDescription().contains(
        QStringLiteral("'Wyrażenie wiążące kryteria (\"*\"=i, \"+\"=lub \"/\"=oprócz):'")));
}

TEST(Z3950QueryForm, InitialValuesTakeThePresetKindsThenTheLastQuery)
{
    // With no last query, each Q.n keeps the kind preset for it in the default question.
    EXPECT_EQ(Z3950Query::initialValues(Z3950Query::defaultQuestion(), QString()),
              QStringLiteral("Q.1|@|Q.2|!|Q.3|&|Q.4|$|Q.5|^|Q.6|#|"));
    // An unknown kind falls back to author; a missing one too.
    EXPECT_EQ(Z3950Query::initialValues(QStringLiteral("Q.1|x|Q.2|#|"), QString()),
              QStringLiteral("Q.1|@|Q.2|#|Q.3|@|Q.4|@|Q.5|@|Q.6|@|"));
    // The last query overrides the presets: its Q.1 "!" replaces "@", and its other items, T.1 and
    // WYR, follow the six kinds in the order they came.
    EXPECT_EQ(Z3950Query::initialValues(Z3950Query::defaultQuestion(), QStringLiteral("Q.1|!|T.1|Perl|WYR|1+2|")),
              QStringLiteral("Q.1|!|Q.2|!|Q.3|&|Q.4|$|Q.5|^|Q.6|#|T.1|Perl|WYR|1+2|"));
}

TEST(Z3950QueryForm, TheAnswerGivesSixCriteriaAndTheExpression)
{
    // Only three criteria are given, Q.3 with the kind "?", and the terms and expression are
    // padded with spaces.
    const Z3950Query::Request request =
        Z3950Query::fromValues(QStringLiteral("Q.1|@|T.1| Wall |Q.2|!|T.2|Perl|Q.3|?|T.3||WYR| 1*2 |"));
    // Criteria 4 to 6 are absent from the values but still present, with empty terms, so there are
    // always six.
    ASSERT_EQ(request.criteria.size(), 6);
    EXPECT_EQ(request.criteria[0].code, QChar(u'@'));
    // " Wall " comes back trimmed, as " 1*2 " does for the expression.
    EXPECT_EQ(request.criteria[0].term, QStringLiteral("Wall"));
    EXPECT_EQ(request.criteria[1].code, QChar(u'!'));
    EXPECT_EQ(request.criteria[1].term, QStringLiteral("Perl"));
    EXPECT_EQ(request.criteria[2].code, QChar(u'@')); // an unknown kind
    EXPECT_TRUE(request.criteria[5].term.isEmpty());
    EXPECT_EQ(request.expression, QStringLiteral("1*2"));
    EXPECT_TRUE(request.anyTerm());
    // A term of spaces only is empty once trimmed, so the request has no term.
    EXPECT_FALSE(Z3950Query::fromValues(QStringLiteral("Q.1|@|T.1|  |")).anyTerm());
}

TEST(Z3950QueryForm, ScanButtons)
{
    EXPECT_EQ(Z3950Query::scanButton(QStringLiteral("S.1")), 1);
    EXPECT_EQ(Z3950Query::scanButton(QStringLiteral("S.6")), 6);
    // Only S.1 to S.6 are scan buttons; S.7 and any T item give no number.
    EXPECT_EQ(Z3950Query::scanButton(QStringLiteral("S.7")), std::nullopt);
    EXPECT_EQ(Z3950Query::scanButton(QStringLiteral("T.1")), std::nullopt);
    EXPECT_EQ(Z3950Query::kindLabel(u'&'), QStringLiteral("hasło przedmiotowe"));
    EXPECT_EQ(Z3950Query::kindLabel(u'^'), QStringLiteral("wydawca"));
}

// A record written out by hand: 001 "X1", 100 "1 " $a "Kowal, Jan" and 245 "10" $a "Żółw"
// $b "opowieść" in UTF-8.
QByteArray handWrittenRecord()
{
    // Each field ends in 0x1E, and each subfield starts with 0x1F and its code: 001 is 3 bytes,
    // 100 is 2+1+11+1 = 15, and 245 is 24, where Ż, ó, ł, ś and ć take two bytes each.
    const QByteArray f001 = "X1\x1e";
    const QByteArray f100 = "1 \x1f" "aKowal, Jan\x1e";
    const QByteArray f245 = "10\x1f" "a\xc5\xbb\xc3\xb3\xc5\x82w\x1f" "bopowie\xc5\x9b\xc4\x87\x1e";
    // ISO 2709 directory entries of tag, four-digit length and five-digit start: 001 0003 00000,
    // 100 0015 00003 and 245 0024 00018, then the 0x1E that ends the directory, 37 bytes in all.
    const QByteArray directory = "001000300000" "100001500003" "245002400018" "\x1e";
    // Record length 00104 = 24 leader + 37 directory + 3 + 15 + 24 + 1 end byte; base address
    // 00061 = 24 + 37; position 9 "a" declares Unicode.
    const QByteArray leader = "00104nam a2200061   4500";
    return leader + directory + f001 + f100 + f245 + "\x1d";
}

TEST(Z3950ResultView, ARecordCellHasItsHeadingThenTheLeaderAndItsFieldsOneALine)
{
    const QByteArray record = handWrittenRecord();
    ASSERT_EQ(record.size(), 104);
    const QString esc(QChar(0x1B));
    const QString sub(QChar(0x1A));
    // Every line but the last ends with this sequence.
    const QString br = esc + u'/' + sub;
    const QStringList lines = Z3950ResultSource::recordLines(record, SharedConverters::utf8_to_windows());
    const QStringList expected{
        esc + QStringLiteral("SB") + sub + QStringLiteral("Żółw opowieść / Kowal, Jan") + esc + u'S' + sub + br,
        QStringLiteral("LDR 00104nam a2200061   4500") + br,
        QStringLiteral("001 X1") + br,
        QStringLiteral("100 1  $aKowal, Jan") + br,
        QStringLiteral("245 10 $aŻółw $bopowieść"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(Z3950ResultView, TheTitlesClosingPunctuationGivesWayToTheSeparator)
{
    // 245 "10" $a "Perl /" $c "Larry Wall." and 100 "1 " $a "Wall, Larry."
    const QByteArray f100 = "1 \x1f" "aWall, Larry.\x1e";
    const QByteArray f245 = "10\x1f" "aPerl /\x1f" "cLarry Wall.\x1e";
    // Lengths: 24 + 25 directory bytes (base 00049) + 17 + 24 + 1 = 91; 245 starts at 17, right
    // after the 17-byte 100.
    const QByteArray record = QByteArray("00091nam a2200049   4500") + "100001700000" "245002400017" "\x1e" + f100 + f245 + "\x1d";
    ASSERT_EQ(record.size(), 91);
    const QStringList lines = Z3950ResultSource::recordLines(record, SharedConverters::utf8_to_windows());
    ASSERT_FALSE(lines.isEmpty());
    // The title's own trailing "/" is not doubled by the " / " before the author.
    EXPECT_TRUE(lines.front().contains(QStringLiteral("Perl / Wall, Larry.")));
}

TEST(Z3950ResultView, UnderAlaARecordDeclaringUnicodeIsReadAsUtf8)
{
    Z3950Client client;
    Z3950ResultSource source(client);
    // The no-op deleter keeps the shared_ptr from deleting the shared converter instance it points
    // to.
    const std::shared_ptr<const converter> ala(&SharedConverters::ala_to_windows(), [](const converter *) {});
    // With the flag set, the leader decides each record's converter: position 9 "a" gives UTF-8,
    // anything else keeps the given ALA converter.
    source.setConverter(ala, true);
    const QByteArray unicode = handWrittenRecord(); // leader position 9 "a"
    QByteArray marc8 = unicode;
    // Blanking position 9 turns the same bytes into a record that does not declare Unicode.
    marc8[9] = ' ';
    EXPECT_EQ(source.converterFor(unicode).get(), &SharedConverters::utf8_to_windows());
    EXPECT_EQ(source.converterFor(marc8).get(), &SharedConverters::ala_to_windows());
    EXPECT_TRUE(Z3950ResultSource::recordLines(unicode, *source.converterFor(unicode)).front().contains(QStringLiteral("Żółw")));
    // Another presentation is taken as chosen.
    source.setConverter(ala, false);
    // With the flag cleared, the chosen converter is used even for a record that declares Unicode.
    EXPECT_EQ(source.converterFor(unicode).get(), &SharedConverters::ala_to_windows());
}

TEST(Z3950ResultView, TheEntryThatFetchesMoreSaysHowMany)
{
    // The counts are shown as given: 20 to fetch out of 300 found.
    EXPECT_EQ(Z3950ResultSource::moreText(20, 300), QStringLiteral("Pobierz następne rekordy (20 z 300)"));
}

} // namespace
