/*
 * Checks the barcode search rules without a window. It covers how a copy id is reshaped by the
 * catalogue's copy-id pattern, which database types get reshaped, how the typed field filters,
 * limits and clears its text, and how barcode operations are built from the catalogue's programs.
 * The reshaping runs as one parameterized suite over a table of cases. The other tests call the
 * static helpers and a Field object directly.
 */
#include "session/catalogue/DescriptionLoader.h"
#include "app/katalog/rules/BarcodeSearch.h"

#include "MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One row of the reshape table: the name the case runs under, the pattern, the id given and the
// text expected back.
struct ReshapeCase {
    const char *name;
    const char *pattern;
    const char *id;
    const char *reshaped;
};

// Traced from the rows, each "9" or "A" takes the next id character and every other pattern
// character, including other capitals and lower case, is written as it stands. A backslash skips
// one id character. The walk ends at a taking position once the id has run out. For example,
// "A-A-A" with "12" writes "1", "-", "2", "-" and stops at the third "A". Text after the last take
// is still written, as "AA/" with "12" gives "12/".
const ReshapeCase kReshapeCases[] = {
    {"NinesCopy", "99999999", "12345678", "12345678"},
    {"NinesCutALongId", "99999999", "1234567890", "12345678"},
    {"IdRunsShortAtANine", "99999999", "123", "123"},
    {"LettersCountLikeNines", "AA9A", "1234", "1234"},
    {"PatternTextIsWritten", "EG-AAAA", "1234", "EG-1234"},
    {"BackslashSkipsACharacter", "AA\\AA", "12x34", "1234"},
    {"TextAfterTheLastTakeIsWritten", "AA/", "12", "12/"},
    {"TextBeforeAMissingCharacterIsWritten", "A-A-A", "12", "1-2-"},
    {"BackslashWithNothingLeftEnds", "AA\\A", "12", "12"},
    {"EmptyIdKeepsLeadingText", "K/AA", "", "K/"},
    {"LowerCaseIsText", "aA", "12", "a1"},
    {"EmptyPattern", "", "1234", ""},
};

class Reshape : public testing::TestWithParam<ReshapeCase>
{
};

TEST_P(Reshape, WalksThePattern)
{
    // GetParam hands over the current row; both sides are read as UTF-8 so the comparison is
    // between QStrings.
    const ReshapeCase &c = GetParam();
    EXPECT_EQ(BarcodeSearch::reshapeCopyId(QString::fromUtf8(c.pattern), QString::fromUtf8(c.id)),
              QString::fromUtf8(c.reshaped));
}

// The fourth argument names each instance after the row's name, so names must stay unique and made
// of letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(CopyIds, Reshape, testing::ValuesIn(kReshapeCases),
                         [](const testing::TestParamInfo<ReshapeCase> &test) { return std::string(test.param.name); });

} // namespace

// Only the two later database types reshape: "123" with "EG-AAA" becomes "EG-123", while Vesk1
// looks up the id unchanged.
TEST(BarcodeSearch, OnlyVesk2AndVesk3IdsAreReshaped)
{
    const QString pattern = QStringLiteral("EG-AAA");
    EXPECT_EQ(BarcodeSearch::copyIdToLookUp(QStringLiteral("123"), pattern, DatabaseType::Vesk1), QStringLiteral("123"));
    EXPECT_EQ(BarcodeSearch::copyIdToLookUp(QStringLiteral("123"), pattern, DatabaseType::Vesk2), QStringLiteral("EG-123"));
    EXPECT_EQ(BarcodeSearch::copyIdToLookUp(QStringLiteral("123"), pattern, DatabaseType::Vesk3), QStringLiteral("EG-123"));
}

TEST(BarcodeField, DigitsOnlyByDefault)
{
    // With the kinds text "N" only digits are kept, so "12a-3 4" becomes "1234". accepted answers
    // a null character for a refused key.
    BarcodeSearch::Field field(QStringLiteral("N"));
    EXPECT_FALSE(field.acceptsLetters());
    field.type(QStringLiteral("12a-3 4"));
    EXPECT_EQ(field.text(), QStringLiteral("1234"));
    EXPECT_TRUE(field.accepted(QLatin1Char('x')).isNull());
}

TEST(BarcodeField, LettersInUpperCaseWithKOrC)
{
    // Either "K" alone or a comma list holding "C" lets letters in, upper-cased and including
    // Polish ones, while punctuation is still dropped: "ab-12ż" becomes "AB12Ż".
    for (const QString &kinds : {QStringLiteral("K"), QStringLiteral("EAN,C")}) {
        BarcodeSearch::Field field(kinds);
        EXPECT_TRUE(field.acceptsLetters());
        field.type(QStringLiteral("ab-12ż"));
        EXPECT_EQ(field.text(), QStringLiteral("AB12Ż"));
    }
}

TEST(BarcodeField, ThirteenCharactersAtMost)
{
    BarcodeSearch::Field field;
    // Sixteen digits are cut to the first thirteen, the kMaxLength the next check pins.
    field.type(QStringLiteral("1234567890123456"));
    EXPECT_EQ(field.text(), QStringLiteral("1234567890123"));
    EXPECT_EQ(BarcodeSearch::Field::kMaxLength, 13);
}

TEST(BarcodeField, TheFirstKeyAfterShowingClearsTheField)
{
    // shown() arms a clear: the old text stays until the next key, which replaces it, and later
    // keys append again.
    BarcodeSearch::Field field;
    field.type(QStringLiteral("111"));
    field.shown();
    EXPECT_EQ(field.text(), QStringLiteral("111")); // still shown until a key is pressed
    field.type(QStringLiteral("2"));
    EXPECT_EQ(field.text(), QStringLiteral("2"));
    field.type(QStringLiteral("3"));
    EXPECT_EQ(field.text(), QStringLiteral("23"));
    field.shown();
    field.type(QStringLiteral("x")); // a key the field does not take still clears it
    EXPECT_TRUE(field.text().isEmpty());
}

TEST(BarcodeOperations, SearchThenTheBarcodePrograms)
{
    CatalogueDescription d;
    QString error;
    ASSERT_TRUE(DescriptionLoader::fromStructure(
        QStringLiteral("{p={nam=Przelicz}{id=P1}}{p={nam=Wycofaj egzemplarz}{id=P2}{cal=BAR|W;%ID%;%BAR%}}"
                       "{p={nam=Prawie}{id=P3}{cal=BARX}}{p={nam=Inwentarz}{id=P4}{cal=BAR|I}}"),
        nullptr, d, error));
    // Of the four programs, only P2 and P4 have a call text starting with "BAR|", so only they
    // become operations. P1 has no call, and P3's "BARX" lacks the bar. Operation 0 here is the
    // catalogue search.
    const BarcodeSearch::Operations operations = BarcodeSearch::Operations::build(d.programs);
    EXPECT_EQ(operations.captions(), (QStringList{QStringLiteral("Wyszukaj w katalogu"), QStringLiteral("Wycofaj egzemplarz"),
                                                  QStringLiteral("Inwentarz")}));
    // programOf maps an operation to its index in d.programs: 0, the search, has no program (-1),
    // 1 is P2 at index 1, 2 is P4 at index 3, and 3 lies past the end and also gives -1.
    EXPECT_EQ(operations.programOf(0), -1);
    EXPECT_EQ(operations.programOf(1), 1);
    EXPECT_EQ(operations.programOf(2), 3);
    EXPECT_EQ(operations.programOf(3), -1);
    // callText drops the "BAR|" prefix and fills %ID% and %BAR% with the two given texts,
    // "W;%ID%;%BAR%" becoming "W;K25;0001234".
    EXPECT_EQ(BarcodeSearch::Operations::callText(d.programs[1], QStringLiteral("K25"), QStringLiteral("0001234")),
              QStringLiteral("W;K25;0001234"));
}
