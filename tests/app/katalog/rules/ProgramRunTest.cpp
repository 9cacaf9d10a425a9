/*
 * Checks the helpers that prepare and report a program run, and those that find a report or
 * program by name for a named run. recordList() turns a scope, the current key, the local
 * collection's keys and a remote count into the text a run goes over, or into an error message.
 * The remaining cases cover the parameter window's first values, defaults from the server,
 * rereading settings, the closing count message and merging remembered values.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "app/katalog/rules/NamedRuns.h"
#include "app/katalog/rules/ProgramRun.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three local-collection keys, shared by the cases so each expected list can be read straight off
// them.
const QStringList kLocal{QStringLiteral("K1"), QStringLiteral("K25"), QStringLiteral("C3")};

// The same loader call as in the menu tests, but a failure here carries no error text.
CatalogueDescription describe(const QString &structure)
{
    CatalogueDescription description;
    QString error;
    EXPECT_TRUE(DescriptionLoader::fromStructure(structure, nullptr, description, error));
    return description;
}

} // namespace

TEST(ProgramRecordList, EachScopeWithWhatItRunsOver)
{
    using ProgramRun::recordList;
    // Automatic needs nothing: its text is empty even with a key and collections, and it is ok
    // with everything empty. The current record gives the key plus "|", the local collection gives
    // each key followed by "|", and the remote collection gives "@" plus the last argument, here
    // "@7".
    EXPECT_TRUE(recordList(ProgramScope::Automatic, QStringLiteral("K1"), kLocal, 7).text.isEmpty());
    EXPECT_TRUE(recordList(ProgramScope::Automatic, {}, {}, 0).ok());
    EXPECT_EQ(recordList(ProgramScope::CurrentRecord, QStringLiteral("K25"), kLocal, 7).text, QStringLiteral("K25|"));
    EXPECT_EQ(recordList(ProgramScope::LocalCollection, QStringLiteral("K25"), kLocal, 7).text, QStringLiteral("K1|K25|C3|"));
    EXPECT_EQ(recordList(ProgramScope::RemoteCollection, QStringLiteral("K25"), kLocal, 7).text, QStringLiteral("@7"));
}

TEST(ProgramRecordList, MessagesWhenThereIsNothingToRunOver)
{
    using ProgramRun::recordList;
    // Each scope fails only when what it uses is missing: no current key, an empty local list, or
    // a zero last argument. ok() is then false and error holds the message.
    const ProgramRun::RecordList noRecord = recordList(ProgramScope::CurrentRecord, {}, kLocal, 7);
    EXPECT_FALSE(noRecord.ok());
    EXPECT_EQ(noRecord.error, QStringLiteral("Brak wyróżnionego rekordu"));
    EXPECT_EQ(recordList(ProgramScope::LocalCollection, QStringLiteral("K1"), {}, 7).error,
              QStringLiteral("Kolekcja lokalna jest pusta"));
    EXPECT_EQ(recordList(ProgramScope::RemoteCollection, QStringLiteral("K1"), kLocal, 0).error,
              QStringLiteral("Brak kolekcji zdalnej"));
}

TEST(ProgramRun, ParameterWindowValues)
{
    // The given values come first, then "#.1|" and the record list. Each "|" in the record list
    // becomes ESC followed by "1", and a closing "|" is added. The literal is split after \x1b so
    // the compiler does not read the following 1 as part of the hex escape.
    EXPECT_EQ(ProgramRun::initialValues(QStringLiteral("ROK|2024|"), QStringLiteral("K1|K25|")),
              QStringLiteral("ROK|2024|#.1|K1\x1b" "1K25\x1b" "1|"));
    // A remote "@7" is kept as it is, and an empty list still yields "#.1||".
    EXPECT_EQ(ProgramRun::initialValues({}, QStringLiteral("@7")), QStringLiteral("#.1|@7|"));
    EXPECT_EQ(ProgramRun::initialValues({}, {}), QStringLiteral("#.1||"));
}

TEST(ProgramRun, DefaultValuesFromNewServersAndMessagesAmongThem)
{
    // The version in the first call qualifies; the one in the next call, a step lower, does not.
    EXPECT_TRUE(ProgramRun::fetchesDefaults(QStringLiteral("2008.01.23")));
    EXPECT_FALSE(ProgramRun::fetchesDefaults(QStringLiteral("2008.01.22")));
    // Empty defaults or ones in name|value| form are values, while text such as "Brak uprawnień"
    // is treated as a message.
    EXPECT_FALSE(ProgramRun::defaultsAreMessage({}));
    EXPECT_FALSE(ProgramRun::defaultsAreMessage(QStringLiteral("ROK|2024|")));
    EXPECT_TRUE(ProgramRun::defaultsAreMessage(QStringLiteral("Brak uprawnień")));
}

TEST(ProgramRun, SettingsAreReadAnewAfterProgramsThatChangeThem)
{
    // A default-built vesk_programm does not reread settings; setting after to "U" makes it do so.
    vesk_programm program;
    EXPECT_FALSE(ProgramRun::rereadsSettings(program));
    program.after = QStringLiteral("U");
    EXPECT_TRUE(ProgramRun::rereadsSettings(program));
}

TEST(ProgramRun, ARunOverACollectionSaysHowManyRecordsItTouched)
{
    // The "&" accelerator mark is dropped from the name. The noun follows Polish plural forms: 1
    // rekord, 3 rekordy, 12 rekordów. nullopt in place of a count means the run covered the remote
    // collection.
    EXPECT_EQ(ProgramRun::coverage(QStringLiteral("Dopisz &uwagę"), 1), QStringLiteral("Operacja „Dopisz uwagę” objęła 1 rekord."));
    EXPECT_EQ(ProgramRun::coverage(QStringLiteral("Dopisz uwagę"), 3), QStringLiteral("Operacja „Dopisz uwagę” objęła 3 rekordy."));
    EXPECT_EQ(ProgramRun::coverage(QStringLiteral("Dopisz uwagę"), 12), QStringLiteral("Operacja „Dopisz uwagę” objęła 12 rekordów."));
    EXPECT_EQ(ProgramRun::coverage(QStringLiteral("Dopisz uwagę"), std::nullopt),
              QStringLiteral("Operacja „Dopisz uwagę” objęła kolekcję zdalną."));
}

TEST(NamedRuns, ReportByExactNameAmongReportsWithoutWindow)
{
    // The three reports are Wykaz with a window, lower-case wykaz, and Wykaz without a window.
    // Only the last matches, because names are compared exactly and reports with a window are
    // passed over, so id 3 is returned.
    const CatalogueDescription d = describe(QStringLiteral(
        "{r={nam=Wykaz}{lan=TEXT}{win=OKNO}{id=1}}{r={nam=wykaz}{lan=TEXT}{par=P}{id=2}}{r={nam=Wykaz}{lan=TEXT}{par=P}{id=3}}"));
    const vesk_report *report = NamedRuns::reportNamed(d.reports, QStringLiteral("Wykaz"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->id, 3);
    EXPECT_EQ(NamedRuns::reportNamed(d.reports, QStringLiteral("Brak")), nullptr);
}

TEST(NamedRuns, ProgramByNameOrCallNameWithoutOptions)
{
    // The Przelicz with options (P1) is passed over for the one without (P2). The call name PRZEL
    // finds P3, and the lower-case name finds nothing.
    const CatalogueDescription d = describe(QStringLiteral(
        "{p={nam=Przelicz}{id=P1}{opt=S}}{p={nam=Przelicz}{id=P2}}{p={nam=Inny}{id=P3}{cal=PRZEL}}"));
    ASSERT_NE(NamedRuns::programNamed(d.programs, QStringLiteral("Przelicz")), nullptr);
    EXPECT_EQ(NamedRuns::programNamed(d.programs, QStringLiteral("Przelicz"))->id, QStringLiteral("P2"));
    EXPECT_EQ(NamedRuns::programNamed(d.programs, QStringLiteral("PRZEL"))->id, QStringLiteral("P3"));
    EXPECT_EQ(NamedRuns::programNamed(d.programs, QStringLiteral("przelicz")), nullptr);
    // The two value lists are joined in order, the first one first.
    EXPECT_EQ(NamedRuns::programValues(QStringLiteral("A|1|"), QStringLiteral("B|2|")), QStringLiteral("A|1|B|2|"));
}

TEST(NamedRuns, GivenValuesMergeIntoTheRememberedOnes)
{
    // A given name replaces the first remembered entry of that name, so ROK 2020 becomes 2024
    // while the later ROK 2019 stays; new names are appended. A trailing name without its value,
    // like B, is dropped.
    EXPECT_EQ(NamedRuns::mergeValues(QStringLiteral("ROK|2020|TYP|K|ROK|2019|"), QStringLiteral("ROK|2024|OD|1|")),
              QStringLiteral("ROK|2024|TYP|K|ROK|2019|OD|1|"));
    EXPECT_EQ(NamedRuns::mergeValues({}, QStringLiteral("A|1|")), QStringLiteral("A|1|"));
    EXPECT_EQ(NamedRuns::mergeValues(QStringLiteral("A|1|B"), {}), QStringLiteral("A|1|"));
}
