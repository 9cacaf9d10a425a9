// The conversions of the date, number and spin fields between a record's value and the text the
// mask shows. Expected texts written by hand.
#include "records/editors/FieldConversions.h"

#include <gtest/gtest.h>

// shown only reorders the stored year, month and day into day, month, year: "20190231" becomes
// "31022019" even though 31 February is no date. Checking that is left to error(). stored reverses
// the order, and an empty value stays empty both ways.
TEST(DateField, ShowsDayMonthYearAndStoresYearMonthDay)
{
    EXPECT_EQ(DateField::shown(QStringLiteral("20190231")), QStringLiteral("31022019"));
    EXPECT_EQ(DateField::shown(QString()), QString());
    EXPECT_EQ(DateField::stored(QStringLiteral("31022019")), QStringLiteral("20190231"));
    EXPECT_EQ(DateField::stored(QString()), QString());
    // A date typed only in part: padded with blanks before the parts are taken.
    EXPECT_EQ(DateField::stored(QStringLiteral("3102")), QStringLiteral("    0231"));
}

// error returns nullopt for an empty value and for a real date (2020 is a leap year, so 29
// February passes). A day or month out of range is named back in DD.MM.YYYY order. A value with
// blanks or of a length other than eight gets the form message.
TEST(DateField, ChecksTheStoredValueWhenTheFieldIsLeft)
{
    struct Case {
        QString stored;
        std::optional<QString> error;
    };
    // The expected message for every value that is not eight digits, whatever its length.
    const QString form = QStringLiteral("Data powinna mieć postać DD.MM.RRRR");
    const Case cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("20200229"), std::nullopt},
        {QStringLiteral("20190231"), QStringLiteral("Błędna data \"31.02.2019\"")},
        {QStringLiteral("20191301"), QStringLiteral("Błędna data \"01.13.2019\"")},
        {QStringLiteral("    0231"), form},
        {QStringLiteral("2019023"), form},
        {QStringLiteral("201902311"), form},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(DateField::error(c.stored), c.error);
    }
}

TEST(NumberFormat, ConvertsBetweenTheStoredNumberAndTheMasksPlaces)
{
    struct Case {
        const char *what;
        NumberFormat format;
        QString stored;
        QString shown;
    };
    // The first two numbers match the stored widths and decimals in the cases below: " 1234.50" is
    // eight characters with two decimals, and whole's "   123" is six with none.
    const NumberFormat twoDecimals{8, 2, false, u'.'};
    const NumberFormat signed_{8, 2, true, u'.'};
    const NumberFormat comma{8, 2, false, u','};
    const NumberFormat whole{6, 0, false, u'.'};
    // Stored to shown.
    const Case shownCases[] = {
        {"a number with decimals", twoDecimals, QStringLiteral(" 1234.50"), QStringLiteral(" 123450")},
        {"a short stored value", twoDecimals, QStringLiteral("12.50"), QStringLiteral("   1250")},
        {"a negative one: the sign goes first", signed_, QStringLiteral("-12.50"), QStringLiteral("-  1250")},
        {"the comma generation", comma, QStringLiteral(" 1234,50"), QStringLiteral(" 123450")},
        {"no decimals", whole, QStringLiteral("42"), QStringLiteral("    42")},
    };
    for (const Case &c : shownCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.format.shown(c.stored), c.shown);
    }
    // Shown (the mask's text, trailing blanks removed) to stored.
    struct ToStored {
        const char *what;
        NumberFormat format;
        QString shown;
        QString stored;
    };
    // stored splits the shown text by place, the first width-minus-decimals-minus-one places being
    // integer and the rest fraction. "1234 5" gives "1234 " and "5", so the result is " 1234.50":
    // the integer right-aligned and the fraction zero-filled. In the no-decimals case the blank
    // inside " 12 3" is dropped and "123" right-aligned to six places.
    const ToStored storedCases[] = {
        {"1234,5 typed", twoDecimals, QStringLiteral("1234 5"), QStringLiteral(" 1234.50")},
        {"no fraction typed: the integer digits stay whole", twoDecimals, QStringLiteral("1234"), QStringLiteral(" 1234.00")},
        {"all places", twoDecimals, QStringLiteral(" 123450"), QStringLiteral(" 1234.50")},
        {"nothing typed", twoDecimals, QString(), QStringLiteral("     .00")},
        {"a sign in the sign place", signed_, QStringLiteral("-  1250"), QStringLiteral("  -12.50")},
        {"the comma generation", comma, QStringLiteral("1234 5"), QStringLiteral(" 1234,50")},
        {"no decimals", whole, QStringLiteral(" 12 3"), QStringLiteral("   123")},
    };
    for (const ToStored &c : storedCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.format.stored(c.shown), c.stored);
    }
    // Only the sign in the first place makes the shown text negative.
    EXPECT_TRUE(NumberFormat::isNegative(QStringLiteral("-  1250")));
    EXPECT_FALSE(NumberFormat::isNegative(QStringLiteral("   1250")));
}

TEST(SpinRange, StartsFromTheRecordOrTheRangeAndStoresRightAligned)
{
    // stored(42) gives "  42", so the first number is the stored width. valueOnBuild parses the
    // record's text and clamps it, so 500 becomes 100.
    const SpinRange range{4, 1, 100};
    EXPECT_EQ(range.valueOnBuild(QStringLiteral("  42")), 42);
    EXPECT_EQ(range.valueOnBuild(QStringLiteral("abc")), 1);
    EXPECT_EQ(range.valueOnBuild(QString()), 1);
    EXPECT_EQ(range.valueOnBuild(QStringLiteral("500")), 100);
    EXPECT_EQ(range.stored(42), QStringLiteral("  42"));

    // For text that does not parse, valueOnBuild gives zero when the range holds zero and the
    // minimum otherwise: 1 for 1..100, 0 here, and -10 for -10..-1. valueOnRefresh gives the
    // minimum even here.
    const SpinRange aroundZero{3, -5, 10};
    EXPECT_EQ(aroundZero.valueOnBuild(QStringLiteral("x")), 0);
    EXPECT_EQ(aroundZero.valueOnRefresh(QStringLiteral("x")), -5);
    EXPECT_EQ(aroundZero.stored(-5), QStringLiteral(" -5"));

    const SpinRange belowZero{3, -10, -1};
    EXPECT_EQ(belowZero.valueOnBuild(QStringLiteral("x")), -10);
}
