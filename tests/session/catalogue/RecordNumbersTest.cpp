/*
 * Checks how record numbers and their keys convert for the three database types. It covers the
 * five-character base-75 code, a key split into a prefix letter and a quotient, and the display
 * and index forms of a key. It also covers field restrictions built from a key and a field name,
 * and which line of an index entry holds the record key for each index code. Each test builds a
 * RecordNumbers from a type and a prefix string and compares the results with fixed texts.
 */
#include "session/catalogue/RecordNumbers.h"
#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"

#include <gtest/gtest.h>

TEST(Base75, EdgesOfTheCode)
{
    struct Case {
        qint64 number;
        QString code;
    };
    // Each case is checked in both directions, so every code must decode back to its number; in
    // the two-character cases the first character starts at 32 and the second at 48, as the
    // comments trace.
    const Case cases[] = {
        {0, QStringLiteral("    0")},
        {74, QStringLiteral("    z")},                        // 48 + 74 = 122
        {75, QStringLiteral("   !0")},                        // 32 + 1, then 48 + 0
        {90 * 75 + 74, QStringLiteral("   zz")},              // the largest two-character code
        {91 * 75, QStringLiteral("  !00")},                   // 91 goes on: 48 + 0, then 32 + 1
        {1000, QStringLiteral("   -I")},                      // 1000 = 13 * 75 + 25: 32 + 13, 48 + 25
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Base75Encode(c.number), c.code) << c.number;
        EXPECT_EQ(Base75Decode(c.code), c.number) << c.number;
    }
    // Input out of range at either end gives an empty string.
    EXPECT_EQ(Base75Encode(10000000000LL), QString()); // would need six characters
    EXPECT_EQ(Base75Encode(-1), QString());
}

TEST(Base75, DecodesWhatItEncodes)
{
    // The steps of 7 pass the largest two-character number, 6824, so the round trip also covers
    // codes past that limit.
    for (qint64 n = 0; n < 300000; n += 7)
        ASSERT_EQ(Base75Decode(Base75Encode(n)), n) << n;
}

TEST(RecordNumbers, Vesk3KeysAreALetterAndTheQuotient)
{
    // With prefixes "ABK" a key's number is the quotient times three, plus the letter's 1-based
    // place, minus one: "B25" gives 25 * 3 + 2 - 1 = 76, and 76 = 25 * 3 + 1 maps back to the
    // second letter.
    const RecordNumbers numbers(DatabaseType::Vesk3, QStringLiteral("ABK"));
    EXPECT_EQ(numbers.keyToNumber(QStringLiteral("B25")), 25 * 3 + 2 - 1);
    EXPECT_EQ(numbers.numberToKey(76), QStringLiteral("B25"));
    EXPECT_EQ(numbers.numberToKey(75), QStringLiteral("A25"));
    EXPECT_EQ(numbers.numberToKey(77), QStringLiteral("K25"));
    EXPECT_EQ(numbers.displayForm(QStringLiteral("B25")), QStringLiteral("B25"));
    EXPECT_EQ(numbers.indexForm(QStringLiteral("B25")), QStringLiteral("B25"));
    // An empty key, a letter not among the prefixes, a missing quotient and a non-digit quotient
    // all give 0, so 0 stands for no record.
    for (const char *bad : {"", "X25", "B", "B2x"})
        EXPECT_EQ(numbers.keyToNumber(QString::fromUtf8(bad)), 0) << bad;
    // Number 0, or an empty prefix string, gives no key.
    EXPECT_EQ(numbers.numberToKey(0), QString());
    EXPECT_EQ(RecordNumbers(DatabaseType::Vesk3, QString()).numberToKey(5), QString());
}

// "VESK2": with prefixes "AB", number 151 is letter B (151 mod 2 = 1) and code of 75 ("   !0");
// the display form shows the decimal value of the code.
TEST(RecordNumbers, Vesk2KeysCarryABase75Code)
{
    const RecordNumbers numbers(DatabaseType::Vesk2, QStringLiteral("AB"));
    EXPECT_EQ(numbers.numberToKey(151), QStringLiteral("B   !0"));
    EXPECT_EQ(numbers.keyToNumber(QStringLiteral("B   !0")), 75 * 2 + 2 - 1);
    EXPECT_EQ(numbers.displayForm(QStringLiteral("B   !0")), QStringLiteral("B75"));
    // indexForm turns the decimal part back into the base-75 code.
    EXPECT_EQ(numbers.indexForm(QStringLiteral("B75")), QStringLiteral("B   !0"));
    // A key with no readable decimal part still gets an index form: a blank in the letter's place,
    // then the code of 1.
    EXPECT_EQ(numbers.indexForm(QStringLiteral("B")), QStringLiteral("     1"));
    EXPECT_EQ(numbers.indexForm(QStringLiteral("Bxy")), QStringLiteral("     1"));
    // C is not among the prefixes, so the key has no number.
    EXPECT_EQ(numbers.keyToNumber(QStringLiteral("C   !0")), 0);
}

TEST(RecordNumbers, Vesk1KeysAreDecimalNumbers)
{
    const RecordNumbers numbers(DatabaseType::Vesk1, QString());
    // Leading blanks are skipped, and any non-digit makes the key invalid, giving 0.
    EXPECT_EQ(numbers.keyToNumber(QStringLiteral("     1234")), 1234);
    EXPECT_EQ(numbers.keyToNumber(QStringLiteral("12a")), 0);
    EXPECT_EQ(numbers.numberToKey(1234), QStringLiteral("1234"));
    EXPECT_EQ(numbers.displayForm(QStringLiteral("   1234")), QStringLiteral("1234"));
    // The index form right-aligns the number in ten characters.
    EXPECT_EQ(numbers.indexForm(QStringLiteral("1234")), QStringLiteral("      1234"));
}

// The value of a field is asked for with the record's index form, the field name cut to five
// characters and its numeric parts coded one character each (two with base "ID10").
TEST(RecordNumbers, FieldRestrictions)
{
    // For Vesk3 the key and the field name are joined by '|', both left unchanged.
    EXPECT_EQ(RecordNumbers(DatabaseType::Vesk3, QStringLiteral("U")).fieldRestriction(QStringLiteral("U8"), QStringLiteral("245Z.1.1.1.1")),
              QStringLiteral("U8|245Z.1.1.1.1"));
    // 1 -> '1' (48 + 1), 2 -> '2', then padded to five.
    EXPECT_EQ(RecordNumbers(DatabaseType::Vesk2, QStringLiteral("AB")).fieldRestriction(QStringLiteral("B75"), QStringLiteral("245Z.1.2")),
              QStringLiteral("B   !0245Z 12   "));
    // ID10: 1 -> '0' '1' (48 + 1 div 207, 48 + 1 mod 207), padded to ten.
    EXPECT_EQ(RecordNumbers(DatabaseType::Vesk2, QStringLiteral("AB"), QStringLiteral("ID10"))
                  .fieldRestriction(QStringLiteral("B75"), QStringLiteral("100Z.1")),
              QStringLiteral("B   !0100Z 01        "));
}

// Which line of an index entry holds its record's key, by index code (modulo 128).
TEST(KeyFieldOfEntry, ByIndexCode)
{
    // Builds an entry whose number field carries the index code, with the given lines in order and
    // count set to their number.
    const auto entry = [](int code, QStringList lines) {
        TVeskRecord record;
        record.number = code;
        record.count = int(lines.size());
        for (int i = 0; i < lines.size(); ++i)
            record.lines[i] = lines[i];
        return record;
    };
    const QStringList lines{QStringLiteral("klucz"), QStringLiteral("      1234xyz"), QStringLiteral("U8"), QStringLiteral("U9")};
    struct Case {
        int code;
        DatabaseType type;
        QString key;
    };
    const Case cases[] = {
        {2, DatabaseType::Vesk3, QStringLiteral("      1234xyz")},
        {130, DatabaseType::Vesk3, QStringLiteral("      1234xyz")}, // 130 mod 128 = 2
        {6, DatabaseType::Vesk3, QStringLiteral("      1234")},
        {15, DatabaseType::Vesk3, QStringLiteral("U8")},
        {16, DatabaseType::Vesk3, QStringLiteral("U9")},
        {17, DatabaseType::Vesk3, QStringLiteral("klucz")},
        {21, DatabaseType::Vesk3, QStringLiteral("      1234xyzU8")},
        {99, DatabaseType::Vesk3, QStringLiteral("      1234xyz")},
        {99, DatabaseType::Vesk1, QString()}, // not ten characters
        {5, DatabaseType::Vesk3, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyFieldOfEntry(entry(c.code, lines), c.type), c.key) << c.code;
    // For Vesk1 and code 99 the second line counts only when it is exactly ten characters long;
    // for Vesk2 a six-character key made of a letter and a code is accepted.
    EXPECT_EQ(KeyFieldOfEntry(entry(99, {QStringLiteral("k"), QStringLiteral("         8")}), DatabaseType::Vesk1),
              QStringLiteral("         8"));
    EXPECT_EQ(KeyFieldOfEntry(entry(99, {QStringLiteral("k"), QStringLiteral("B   !0")}), DatabaseType::Vesk2),
              QStringLiteral("B   !0"));
}
