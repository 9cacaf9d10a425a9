/*
 * Tests that build a CatalogueMenu from ini configuration read through TMultiIniFile, then check
 * both the tree of groups and catalogues and the flat list of items. Most tests use the shared
 * katalogi.ini sample. Edge cases come from small files that SessionTest::writeFile puts in a
 * QTemporaryDir. The tree is flattened into indented text by outline(), so one string list can be
 * compared per test. The StartupChoice and LoginCaption tests run on the same sample menu and
 * check which catalogue is reopened at startup, the question asked before reopening it, and how
 * the login part of a window caption is added or removed.
 */
#include "session/CatalogueMenu.h"
#include "session/LoginCaption.h"
#include "session/StartupChoice.h"
#include "session/TMultiIniFile.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = CatalogueMenu::Entry::Kind;

// Each call builds a fresh menu from a new TMultiIniFile over the sample, so no test sees
// another's menu.
CatalogueMenu sampleMenu()
{
    return CatalogueMenu::build(TMultiIniFile(SessionTest::dataFolder() + QStringLiteral("katalogi.ini")));
}

// The menu as text: one line an entry, indented by depth, groups in brackets.
QStringList outline(const CatalogueMenu &menu)
{
    QStringList lines;
    // This is an explicit-stack preorder walk, with no recursion. Siblings are pushed in reverse
    // so the first one is popped first. With top level [A, G] and G's children [c1, c2], the stack
    // holds G, A; A pops first and prints "A"; G prints "[G]" and pushes c2, c1; then c1 prints "
    // c1".
    std::vector<std::pair<int, int>> pending; // entry, depth
    for (auto it = menu.topLevel().rbegin(); it != menu.topLevel().rend(); ++it)
        pending.emplace_back(*it, 0);
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        const CatalogueMenu::Entry &entry = menu.entry(index);
        // Indent is two spaces per depth. Captions are printed as stored, so "&" and "&&"
        // access-key marks remain in the expected text.
        lines.append(QString(depth * 2, QLatin1Char(' ')) + (entry.kind == Kind::Group ? QLatin1Char('[') + entry.caption + QLatin1Char(']') : entry.caption));
        for (auto it = entry.children.rbegin(); it != entry.children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
    return lines;
}

// Nesting follows the section names: KATALOG1_W_1 sits in [Wschód] inside [&Filie], matching its
// window caption "Filia wschodnia [Filie. Wschód]" in the cases below. A catalogue without a
// caption shows as "Bez nazwy".
TEST(CatalogueMenu, GroupsFollowTheSectionNames)
{
    EXPECT_EQ(outline(sampleMenu()), (QStringList{
                                         QStringLiteral("&Biblioteka główna"),
                                         QStringLiteral("[&Filie]"),
                                         QStringLiteral("  Filia &północna"),
                                         QStringLiteral("  [Wschód]"),
                                         QStringLiteral("    Filia wschodnia"),
                                         QStringLiteral("  Filia południowa"),
                                         QStringLiteral("Bez nazwy"),
                                         QStringLiteral("[Archiwum]"),
                                         QStringLiteral("  Archiwum &&zbiory"),
                                     }));
}

// The expected values for one section of the sample. editing and account are the results of
// editingAllowed() and accountMenuAllowed(); offeredUser is the expected offeredUserName().
struct ItemCase {
    QString section;
    QString address;
    int port;
    QString userText;
    QString windowCaption;
    bool editing;
    bool account;
    QString offeredUser;
};

// Lets gtest print a failing case by its section name instead of as raw bytes.
void PrintTo(const ItemCase &c, std::ostream *out)
{
    *out << c.section.toStdString();
}

class CatalogueItems : public testing::TestWithParam<ItemCase> {};

TEST_P(CatalogueItems, CarryWhatOpeningTheCatalogueNeeds)
{
    const CatalogueMenu menu = sampleMenu();
    // The lookup is by section name. ASSERT ends the case when nothing is found, so the checks
    // below never dereference null.
    const KatalogItem *item = menu.itemBySection(GetParam().section);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->address, GetParam().address);
    EXPECT_EQ(item->port, GetParam().port);
    EXPECT_EQ(item->userText, GetParam().userText);
    EXPECT_EQ(item->windowCaption(), GetParam().windowCaption);
    EXPECT_EQ(item->editingAllowed(), GetParam().editing);
    EXPECT_EQ(item->accountMenuAllowed(), GetParam().account);
    EXPECT_EQ(item->offeredUserName(), GetParam().offeredUser);
}

// userText decides the modes. A leading "-" ("-czytelnia") turns editing off and offers no user. A
// trailing "-" ("k-") hides the account menu but still offers "k-". Window captions drop access
// keys ("&&zbiory" becomes "&zbiory") and add the group path in brackets, joining nested groups
// with ". ". Section lookup ignores case ("Katalog_B").
INSTANTIATE_TEST_SUITE_P(Sample, CatalogueItems, testing::Values(
    ItemCase{QStringLiteral("KATALOG_A"), QStringLiteral("biblioteka.example"), 8101, QStringLiteral("kasia"),
             QStringLiteral("Biblioteka główna"), true, true, QStringLiteral("kasia")},
    ItemCase{QStringLiteral("KATALOG1_PN"), QStringLiteral("10.1.0.1"), 8102, QString(),
             QStringLiteral("Filia północna [Filie]"), true, true, QString()},
    ItemCase{QStringLiteral("KATALOG1_W_1"), QStringLiteral("10.1.0.2"), 8000, QStringLiteral("-czytelnia"),
             QStringLiteral("Filia wschodnia [Filie. Wschód]"), false, true, QString()},
    ItemCase{QStringLiteral("KATALOG1_PD"), QStringLiteral("10.1.0.3"), 8000, QStringLiteral("k-"),
             QStringLiteral("Filia południowa [Filie]"), true, false, QStringLiteral("k-")},
    ItemCase{QStringLiteral("Katalog_B"), QStringLiteral("10.2.0.1"), 8000, QString(),
             QStringLiteral("Bez nazwy"), true, true, QString()},
    ItemCase{QStringLiteral("KATALOG2"), QStringLiteral("10.3.0.1"), 8103, QString(),
             QStringLiteral("Archiwum &zbiory [Archiwum]"), true, true, QString()}));

TEST(CatalogueMenu, DefaultsForAnEmptySection)
{
    QTemporaryDir dir;
    // A bare [KATALOG], then a group, then a catalogue whose port is 0 and whose nazwa is empty.
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("k.ini")), "[KATALOG]\n[GRUPA]\n[KATALOG1]\nport=0\nnazwa=\n");
    const CatalogueMenu menu = CatalogueMenu::build(TMultiIniFile(path));
    // items() lists catalogues only, in file order; the group section adds no item, so there are
    // 2.
    ASSERT_EQ(menu.items().size(), 2u);
    EXPECT_EQ(menu.items()[0].caption, QStringLiteral("Bez nazwy"));
    EXPECT_EQ(menu.items()[0].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(menu.items()[0].port, 8000);
    EXPECT_EQ(menu.items()[0].userText, QString());
    // A group with an empty path takes in everything after it.
    EXPECT_EQ(menu.items()[1].groupPath, QStringLiteral(" [Bez nazwy]"));
    // port=0 falls back to 8000, the same as having no port, and an empty nazwa falls back to "Bez
    // nazwy".
    EXPECT_EQ(menu.items()[1].port, 8000);
    EXPECT_EQ(menu.items()[1].caption, QStringLiteral("Bez nazwy"));
}

// The answer wait of a catalogue: its own "czekaj", else "TCP"/"czekaj", in whole seconds up to a
// day; and the report servers it names.
TEST(CatalogueMenu, AnswerWaitAndReportServers)
{
    QTemporaryDir dir;
    // raporty is split on both "|" and ","; spaces are trimmed and the trailing comma adds no
    // empty host.
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("k.ini")),
        "[TCP]\nczekaj=90\n"
        "[KATALOG1]\nczekaj=15\nraporty=raporty.example.org | 10.0.0.9,\n"
        "[KATALOG2]\n"
        "[KATALOG3]\nczekaj=0\n"
        "[KATALOG4]\nczekaj=100000\n"
        "[KATALOG5]\nczekaj=pół minuty\n");
    const CatalogueMenu menu = CatalogueMenu::build(TMultiIniFile(path));
    ASSERT_EQ(menu.items().size(), 5u);
    EXPECT_EQ(menu.items()[0].answerWaitSeconds, 15);
    EXPECT_EQ(menu.items()[0].reportHosts, (QStringList{QStringLiteral("raporty.example.org"), QStringLiteral("10.0.0.9")}));
    EXPECT_EQ(menu.items()[1].answerWaitSeconds, 90);
    EXPECT_TRUE(menu.items()[1].reportHosts.isEmpty());
    // KATALOG3 (0), KATALOG4 (100000, more than a day's 86400 seconds) and KATALOG5 (not a number)
    // all fall back to the TCP section's 90.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(menu.items()[size_t(i)].answerWaitSeconds, 90) << i;
    const QString bare = SessionTest::writeFile(dir.filePath(QStringLiteral("b.ini")), "[KATALOG1]\n");
    // With no TCP section and no czekaj at all, the wait is 0.
    EXPECT_EQ(CatalogueMenu::build(TMultiIniFile(bare)).items()[0].answerWaitSeconds, 0);
}

TEST(CatalogueMenu, CataloguesMayComeFromIncludedFiles)
{
    QTemporaryDir dir;
    SessionTest::writeFile(dir.filePath(QStringLiteral("filie.ini")), "[1]\nnazwa=Pierwsza\nip=10.0.0.1\n[2]\nnazwa=Druga\n");
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("k.ini")),
        "[GRUPA1]\nnazwa=Filie\n[PLIK KATALOG1|filie.ini]\n[KATALOG9]\nnazwa=Osobny\n");
    const CatalogueMenu menu = CatalogueMenu::build(TMultiIniFile(path));
    EXPECT_EQ(outline(menu), (QStringList{QStringLiteral("[Filie]"), QStringLiteral("  Pierwsza"), QStringLiteral("  Druga"),
                                          QStringLiteral("Osobny")}));
    // Section [1] of the included file is known as KATALOG11: the include's prefix followed by the
    // included section's name.
    EXPECT_EQ(menu.itemBySection(QStringLiteral("KATALOG11"))->address, QStringLiteral("10.0.0.1"));
}

TEST(CatalogueMenu, DeepNestingNeedsNoRecursion)
{
    QTemporaryDir dir;
    QByteArray configuration;
    QByteArray path;
    // Each group name is one "x" longer than the one before, so every group nests inside the
    // previous one, and the catalogue ends up 2000 levels down.
    for (int depth = 0; depth < 2000; ++depth) {
        path += 'x';
        configuration += "[GRUPA" + path + "]\n";
    }
    configuration += "[KATALOG" + path + "]\nnazwa=Na dnie\n";
    const CatalogueMenu menu = CatalogueMenu::build(TMultiIniFile(SessionTest::writeFile(dir.filePath(QStringLiteral("k.ini")), configuration)));
    ASSERT_EQ(menu.items().size(), 1u);
    // 2000 groups plus one catalogue make 2001 entries, with only the outermost group at the top
    // level. outline() is not called on this menu.
    EXPECT_EQ(menu.entries().size(), 2001u);
    EXPECT_EQ(menu.topLevel().size(), 1u);
}

TEST(CatalogueMenu, FindsItems)
{
    const CatalogueMenu menu = sampleMenu();
    // Host matching ignores case ("BIBLIOTEKA.example"), but the port must match exactly: 8001
    // finds nothing.
    EXPECT_EQ(menu.firstItemAt(QStringLiteral("10.1.0.2"), 8000)->sectionName, QStringLiteral("KATALOG1_W_1"));
    EXPECT_EQ(menu.firstItemAt(QStringLiteral("BIBLIOTEKA.example"), 8101)->sectionName, QStringLiteral("KATALOG_A"));
    EXPECT_EQ(menu.firstItemAt(QStringLiteral("10.1.0.2"), 8001), nullptr);
    EXPECT_EQ(menu.itemBySection(QStringLiteral("katalog2"))->caption, QStringLiteral("Archiwum &&zbiory"));
    // Group sections are not items, so looking one up gives null.
    EXPECT_EQ(menu.itemBySection(QStringLiteral("GRUPA1")), nullptr);
    // firstEntryItem is the catalogue that opens the menu, before any group.
    EXPECT_EQ(menu.firstEntryItem()->sectionName, QStringLiteral("KATALOG_A"));
}

TEST(CatalogueMenu, AccessKeysAreNotText)
{
    // A single "&" is dropped and "&&" becomes a literal "&". In "&&&x", the "&&" gives "&" and
    // the "&x" gives "x", so the result is "&x"; a trailing lone "&" disappears.
    EXPECT_EQ(withoutAccessKeys(QStringLiteral("&Plik")), QStringLiteral("Plik"));
    EXPECT_EQ(withoutAccessKeys(QStringLiteral("A && B&")), QStringLiteral("A & B"));
    EXPECT_EQ(withoutAccessKeys(QStringLiteral("&&&x")), QStringLiteral("&x"));
}

// One startup scenario: the remembered section, whether to ask before reopening it, the simulated
// answer, the expected section, and whether a question was expected.
struct StartupCase {
    const char *name;
    QString lastSection;
    bool ask;
    bool answer;
    QString chosen; // empty: none
    bool asked;
};

void PrintTo(const StartupCase &c, std::ostream *out)
{
    *out << c.name;
}

class StartupCatalogue : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupCatalogue, FollowsTheHistory)
{
    const CatalogueMenu menu = sampleMenu();
    QString question;
    // The callback records the question text; a non-empty question is what counts as having been
    // asked.
    const KatalogItem *item = StartupChoice::forLastCatalogue(menu, GetParam().lastSection, GetParam().ask, [&](const QString &text) {
        question = text;
        return GetParam().answer;
    });
    EXPECT_EQ(item ? item->sectionName : QString(), GetParam().chosen);
    EXPECT_EQ(!question.isEmpty(), GetParam().asked);
}

// A known last catalogue is reopened directly, or after a yes when asking is on; a no yields no
// catalogue. An unknown or missing last catalogue falls back to the first entry without asking.
INSTANTIATE_TEST_SUITE_P(Cases, StartupCatalogue, testing::Values(
    StartupCase{"last catalogue", QStringLiteral("KATALOG1_PD"), false, false, QStringLiteral("KATALOG1_PD"), false},
    StartupCase{"asked, yes", QStringLiteral("KATALOG1_PD"), true, true, QStringLiteral("KATALOG1_PD"), true},
    StartupCase{"asked, no", QStringLiteral("KATALOG1_PD"), true, false, QString(), true},
    StartupCase{"unknown last catalogue", QStringLiteral("KATALOG_USUNIETY"), true, true, QStringLiteral("KATALOG_A"), false},
    StartupCase{"no history", QString(), false, false, QStringLiteral("KATALOG_A"), false}));

TEST(StartupChoice, AsksWithTheCaptionAndGroupPath)
{
    const CatalogueMenu menu = sampleMenu();
    // The question quotes the window caption, group path included.
    EXPECT_EQ(StartupChoice::reopenQuestion(*menu.itemBySection(QStringLiteral("KATALOG1_W_1"))),
              QStringLiteral("Czy połączyć z \"Filia wschodnia [Filie. Wschód]\"?"));
}

TEST(StartupChoice, NoCatalogueWhenTheMenuBeginsWithAGroup)
{
    QTemporaryDir dir;
    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("k.ini")), "[GRUPA1]\n[KATALOG1]\n");
    const CatalogueMenu menu = CatalogueMenu::build(TMultiIniFile(path));
    // The only catalogue sits inside a group, so with no history there is no first-entry catalogue
    // and the result is null. The question callback passed here is empty.
    EXPECT_EQ(StartupChoice::forLastCatalogue(menu, QString(), false, {}), nullptr);
}

TEST(StartupChoice, HandOverOpensTheFirstCatalogueAtItsAddress)
{
    const CatalogueMenu menu = sampleMenu();
    EXPECT_EQ(StartupChoice::forHandOver(menu, QStringLiteral("10.3.0.1"), 8103)->sectionName, QStringLiteral("KATALOG2"));
    EXPECT_EQ(StartupChoice::forHandOver(menu, QStringLiteral("10.3.0.1"), 8000), nullptr);
}

struct CaptionCase {
    QString caption;
    QString withLogin;
    QString withoutLogin;
};

void PrintTo(const CaptionCase &c, std::ostream *out)
{
    *out << c.caption.toStdString();
}

class LoginCaptions : public testing::TestWithParam<CaptionCase> {};

// withLogin appends " {zalogowany: user; profil: profile}", replacing any earlier part of that
// form. withoutLogin removes only that part, so other braces such as "{stare}" stay.
TEST_P(LoginCaptions, ReplaceOnlyTheirOwnPart)
{
    EXPECT_EQ(LoginCaption::withLogin(GetParam().caption, QStringLiteral("kasia"), QStringLiteral("KAT")), GetParam().withLogin);
    EXPECT_EQ(LoginCaption::withoutLogin(GetParam().caption), GetParam().withoutLogin);
}

INSTANTIATE_TEST_SUITE_P(Captions, LoginCaptions, testing::Values(
    CaptionCase{QStringLiteral("Filia [Filie]"),
                QStringLiteral("Filia [Filie] {zalogowany: kasia; profil: KAT}"),
                QStringLiteral("Filia [Filie]")},
    CaptionCase{QStringLiteral("Filia [Filie] {zalogowany: jan; profil: ADM}"),
                QStringLiteral("Filia [Filie] {zalogowany: kasia; profil: KAT}"),
                QStringLiteral("Filia [Filie]")},
    CaptionCase{QStringLiteral("Zbiory {stare}"),
                QStringLiteral("Zbiory {stare} {zalogowany: kasia; profil: KAT}"),
                QStringLiteral("Zbiory {stare}")}));

} // namespace
