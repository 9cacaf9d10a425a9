// The authority sources and their rules: the named values of an entry, what selecting it means,
// the authority letter of an index, and both heading lists over the development server.
#include "browse/authority/AuthorityLookup.h"
#include "browse/authority/KHWserwer.h"

#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

namespace {

// ESC and SUB frame a named value inside a heading line: named() writes ESC, "&", the name, "=",
// the value and then SUB.
const QString ESC(QChar(0x1B));
const QString SUB(QChar(0x1A));

QString named(const QString &name, const QString &value)
{
    return ESC + u'&' + name + u'=' + value + SUB;
}

} // namespace

TEST(AuthorityValues, AreReadUpToSubOrCarriageReturn)
{
    // Each case holds a line, the name asked for and the value expected; nullopt means the name is
    // not found.
    struct Case {
        QString line;
        const char16_t *name;
        std::optional<QString> value;
    } cases[] = {
        {QStringLiteral("Nowak, Jan") + named(QStringLiteral("key"), QStringLiteral("Nowak, Jan (1900-1970)")), u"key",
         QStringLiteral("Nowak, Jan (1900-1970)")},
        // A value may end at a carriage return, or at the end of the line.
        {ESC + QStringLiteral("&find=Nowak\rdalej"), u"find", QStringLiteral("Nowak")},
        {ESC + QStringLiteral("&open=A12"), u"open", QStringLiteral("A12")},
        {ESC + QStringLiteral("&full="), u"full", QString()},
        // A name is whole: "key" is not found in "keyword", nor a value without its ESC.
        {named(QStringLiteral("keyword"), QStringLiteral("x")), u"key", std::nullopt},
        {QStringLiteral("&key=x"), u"key", std::nullopt},
        {QStringLiteral("Nowak, Jan"), u"key", std::nullopt},
    };
    // The line is printed with a failure so the failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(AuthorityValues::value(c.line, c.name), c.value) << c.line.toStdString();
}

TEST(AuthoritySelection, TakesTheValuesOfTheResultMode)
{
    // all holds a display part with markup followed by every named value, so only the mode decides
    // which value becomes found.
    const QString all = QStringLiteral("<b>Nowak</b>") + named(QStringLiteral("key"), QStringLiteral("K1"))
                        + named(QStringLiteral("full"), QStringLiteral("Nowak, Jan (1900-1970)"))
                        + named(QStringLiteral("find"), QStringLiteral("Nowak, Jan")) + named(QStringLiteral("open"), QStringLiteral("A7"));
    struct Case {
        QString line;
        HeadingResult mode;
        QString open, search, found;
    } cases[] = {
        {all, HeadingResult::Key, QStringLiteral("A7"), QStringLiteral("Nowak, Jan"), QStringLiteral("K1")},
        {all, HeadingResult::Full, QStringLiteral("A7"), QStringLiteral("Nowak, Jan"), QStringLiteral("Nowak, Jan (1900-1970)")},
        // Without values the fallback heading line is searched and handed back.
        {QStringLiteral("Nowak"), HeadingResult::Key, QString(), QStringLiteral("fallback"), QStringLiteral("fallback")},
        // Without a key the find value is handed back.
        {named(QStringLiteral("find"), QStringLiteral("F")), HeadingResult::Key, QString(), QStringLiteral("F"), QStringLiteral("F")},
    };
    // Key mode hands back the key value and Full mode the full value; both open the open value and
    // search the find value. Without values the given heading is searched and handed back, and
    // without a key the find value is.
    for (const Case &c : cases) {
        const AuthoritySelection s = AuthoritySelection::of(c.line, QStringLiteral("fallback"), c.mode);
        EXPECT_EQ(s.recordToOpen, c.open);
        EXPECT_EQ(s.searchText, c.search);
        EXPECT_EQ(s.found, c.found);
    }
}

TEST(AuthorityLookup, TheLetterOfAnIndexFollowsItsCode)
{
    // Builds a vesk_order with only the index code and the restriction set.
    const auto cursor = [](quint8 code, const QString &restriction) {
        vesk_order order;
        order.indexCode = code;
        order.restriction = restriction;
        return order;
    };
    QStringList askedLists;
    // Records each letter asked about and answers yes only for H, so the test can see which cases
    // caused a heading-list query.
    const auto lists = [&askedLists](const QString &letter) {
        askedLists << letter;
        return letter == QLatin1String("H");
    };
    struct Case {
        vesk_order order;
        QString letter;
    } cases[] = {
        {cursor(2, QString()), QStringLiteral("A")},             // first character of CFG_HELP_N
        {cursor(7, QString()), QStringLiteral("W")},             // of CFG_HELP_W
        {cursor(4, QStringLiteral("H ")), QStringLiteral("H")},  // a family with a heading list
        {cursor(4, QStringLiteral("R ")), QString()},            // a family without one
        {cursor(21, QStringLiteral("WZA")), QStringLiteral("WZA")},
        {cursor(3, QString()), QString()},
    };
    // Code 2 takes the first letter of AX and code 7 the first of WY. Code 4 takes the
    // restriction's first letter only when lists answers yes. Code 21 takes the restriction whole,
    // and code 3 gives nothing.
    for (const Case &c : cases)
        EXPECT_EQ(AuthorityLookup::letterOf(c.order, QStringLiteral("AX"), QStringLiteral("WY"), lists), c.letter) << int(c.order.indexCode);
    // Only the two code 4 cases consulted lists, in case order.
    EXPECT_EQ(askedLists, (QStringList{QStringLiteral("H"), QStringLiteral("R")}));
}

TEST(AuthorityLookup, FindsFilesAndJumps)
{
    CatalogueDescription description;
    // Two authority files, each with a name, an id and one index, whose restrictions are " A " and
    // "C".
    description.authorityFiles = {{QStringLiteral("Osoby"), QStringLiteral("A"), {{QStringLiteral("Nazwa"), 22, 2, QStringLiteral(" A ")}}},
                                  {QStringLiteral("Tematy"), QStringLiteral("C"), {{QStringLiteral("Temat"), 22, 2, QStringLiteral("C")}}}};
    // A file is found by its id or by its name; an unknown or empty string gives nullptr.
    EXPECT_EQ(AuthorityLookup::fileNamed(description, QStringLiteral("C")), &description.authorityFiles[1]);
    EXPECT_EQ(AuthorityLookup::fileNamed(description, QStringLiteral("Osoby")), &description.authorityFiles[0]);
    EXPECT_EQ(AuthorityLookup::fileNamed(description, QStringLiteral("B")), nullptr);
    EXPECT_EQ(AuthorityLookup::fileNamed(description, QString()), nullptr);
    // A form program's look-up: "KHW" and an id, or an index's restriction without its blanks.
    EXPECT_EQ(AuthorityLookup::fileOfLookUp(description, QStringLiteral("KHWC")), &description.authorityFiles[1]);
    // "A" finds Osoby, whose index restriction is " A ". An unknown id after KHW finds nothing,
    // and so does a file name, which this look-up does not accept.
    EXPECT_EQ(AuthorityLookup::fileOfLookUp(description, QStringLiteral("A")), &description.authorityFiles[0]);
    EXPECT_EQ(AuthorityLookup::fileOfLookUp(description, QStringLiteral("KHWX")), nullptr);
    EXPECT_EQ(AuthorityLookup::fileOfLookUp(description, QStringLiteral("Osoby")), nullptr);

    // The text after "|" is returned only when the letter before it matches the restriction,
    // blanks aside. A different letter, or no "|" at all, gives nullopt.
    EXPECT_EQ(AuthorityLookup::jumpWithin(QStringLiteral("A|Nowak"), QStringLiteral("A ")), QStringLiteral("Nowak"));
    EXPECT_EQ(AuthorityLookup::jumpWithin(QStringLiteral("C|Nowak"), QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(AuthorityLookup::jumpWithin(QStringLiteral("Nowak"), QStringLiteral("A")), std::nullopt);
}

TEST(KHWserwer, DrawsTheLineOfItsIndexCode)
{
    // For codes 22 and 9 the fallback line is one less than the display line; codes 40 and 51 are
    // checked on one side each.
    EXPECT_EQ(KHWserwer::displayLineOf(22), 5);
    EXPECT_EQ(KHWserwer::fallbackLineOf(22), 4);
    EXPECT_EQ(KHWserwer::displayLineOf(9), 4);
    EXPECT_EQ(KHWserwer::fallbackLineOf(9), 3);
    EXPECT_EQ(KHWserwer::displayLineOf(40), 3);
    EXPECT_EQ(KHWserwer::fallbackLineOf(51), 2);
}

class KHWserwerOnServer : public testing::Test
{
protected:
    // Each test starts its own server, and stops at once with the server's log if the server does
    // not start.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
    }

    // A failed ASSERT inside a helper only returns from the helper, so callers wrap open() in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void open(vesk_files &catalogue, int port)
    {
        catalogue.open({QStringLiteral("127.0.0.1"), port, {}, true, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    }

    // The extra arguments ask for the legacy port that the index-nine test reaches through
    // legacyPort().
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
};

TEST_F(KHWserwerOnServer, SearchesTheHeadingsOfALetter)
{
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(open(catalogue, server.port()));
    // The heading format is read from the catalogue, must be positive, and is passed on to the
    // cursor built for letter A.
    const qint32 format = KHWserwer::headingFormat(catalogue);
    EXPECT_GT(format, 0);
    std::vector<std::pair<QString, QString>> actions;
    // The callback records each action the source reports, so the test can see it reach the owner.
    KHWserwer source(KHWserwer::simpleSearchCursor(catalogue.client(), catalogue.databaseType(), QStringLiteral("A"), format),
                     [&actions](const QString &key, const QString &action) { actions.emplace_back(key, action); });
    // On this catalogue letter A maps to index 22 with restriction "A"; the legacy catalogue below
    // uses index 9 and "A " with a blank.
    EXPECT_EQ(source.cursor().indexCode, 22);
    EXPECT_EQ(source.cursor().restriction, QStringLiteral("A"));

    // go_from finds the heading the prefix leads to; in the development data its fallback heading
    // starts with Watson.
    const std::optional<QString> found = source.go_from(QStringLiteral("wat"));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(source.fallbackHeading(*found).startsWith(QStringLiteral("Watson"))) << source.fallbackHeading(*found).toStdString();
    // Each heading carries the values the authority windows read, its record among them.
    const QString line = source.displayLine(*found);
    // The display line's key value equals the fallback heading, and its open value names a record
    // starting with A.
    EXPECT_EQ(AuthorityValues::value(line, u"key"), source.fallbackHeading(*found));
    EXPECT_TRUE(AuthorityValues::value(line, u"open").value_or(QString()).startsWith(u'A'));
    const std::optional<QStringList> lines = source.lines(*found);
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->first().startsWith(source.fallbackHeading(*found)));

    // A walk stays in the letter's list, and the actions reach the owner.
    const std::optional<QString> first = source.first();
    ASSERT_TRUE(first.has_value());
    const std::optional<QString> second = source.next(*first);
    ASSERT_TRUE(second.has_value());
    // Stepping forward and then back returns to the first heading.
    EXPECT_EQ(source.previous(*second), first);
    // The key and the action text reach the callback unchanged, once each.
    source.action(*second, QStringLiteral("*"));
    EXPECT_EQ(actions, (std::vector<std::pair<QString, QString>>{{*second, QStringLiteral("*")}}));
    // An unknown key has no lines, so nullopt comes back rather than an empty list.
    EXPECT_FALSE(source.lines(QStringLiteral("no such key")).has_value());
}

TEST_F(KHWserwerOnServer, FirstGenerationCataloguesKeepTheirHeadingsInIndexNine)
{
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(open(catalogue, server.legacyPort()));
    // No heading format (0) and no callback: this test uses only the cursor, the walk and the
    // heading-list check.
    KHWserwer source(KHWserwer::simpleSearchCursor(catalogue.client(), catalogue.databaseType(), QStringLiteral("A"), 0));
    EXPECT_EQ(source.cursor().indexCode, 9);
    EXPECT_EQ(source.cursor().restriction, QStringLiteral("A "));
    const std::optional<QString> found = source.go_from(QStringLiteral("wat"));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(source.fallbackHeading(*found).startsWith(QStringLiteral("Watson"))) << source.fallbackHeading(*found).toStdString();

    // Heading lists are announced by "TZK" entries of index 8.
    EXPECT_TRUE(AuthorityLookup::hasHeadingList(*catalogue.client(), QStringLiteral("H")));
    // The legacy server announces a heading list for H and not for R, the same pair the letterOf
    // test's stub answers.
    EXPECT_FALSE(AuthorityLookup::hasHeadingList(*catalogue.client(), QStringLiteral("R")));
}
