// Report parameters kept for each report: one report's heading never starts another's window,
// and an entry's record list survives the parameter window.
#include "reports/kinds/ReportParameters.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ReportParameters, EachReportStartsFromItsOwnValues)
{
    ReportParameters parameters;
    EXPECT_EQ(parameters.initialValues(QStringLiteral("1")), QString());
    parameters.remember(QStringLiteral("1"), QStringLiteral("NAGLOWEK|Nabytki 2026|"));
    parameters.remember(QStringLiteral("3"), QStringLiteral("LOKALIZACJA|Czytelnia|"));
    EXPECT_EQ(parameters.initialValues(QStringLiteral("1")), QStringLiteral("NAGLOWEK|Nabytki 2026|"));
    // The heading of report 1 is no part of report 3's, nor of a report run for the first time.
    EXPECT_EQ(parameters.initialValues(QStringLiteral("3")), QStringLiteral("LOKALIZACJA|Czytelnia|"));
    EXPECT_EQ(parameters.initialValues(QStringLiteral("4")), QString());
    // A cancelled window leaves what was remembered.
    parameters.remember(QStringLiteral("1"), QString());
    EXPECT_EQ(parameters.all().value(QStringLiteral("1")), QStringLiteral("NAGLOWEK|Nabytki 2026|"));
}

TEST(ReportParameters, GivenValuesAreMergedIntoTheRemembered)
{
    ReportParameters parameters;
    parameters.remember(QStringLiteral("2"), QStringLiteral("HASLA|N|UWAGI|tak|"));
    EXPECT_EQ(parameters.initialValues(QStringLiteral("2"), QStringLiteral("HASLA|T|#.1|U8|")),
              QStringLiteral("HASLA|T|UWAGI|tak|#.1|U8|"));
    // An entry's action ends its last value without a "|": the value is kept all the same.
    EXPECT_EQ(parameters.initialValues(QStringLiteral("2"), QStringLiteral("HASLA|T|#.1|U8")),
              QStringLiteral("HASLA|T|UWAGI|tak|#.1|U8|"));
    // The record list is the one run's: it is not remembered.
    parameters.remember(QStringLiteral("2"), QStringLiteral("HASLA|T|UWAGI|tak|#.1|U8|"));
    EXPECT_EQ(parameters.initialValues(QStringLiteral("2")), QStringLiteral("HASLA|T|UWAGI|tak|"));
    // A "|" inside a value travels as ESC "1" both ways.
    EXPECT_EQ(parameters.initialValues(QStringLiteral("9"), QStringLiteral("#.1|U8\x1b" "1U9\x1b" "1|")),
              QStringLiteral("#.1|U8\x1b" "1U9\x1b" "1|"));
}

// The window answers with the values its form binds; the record list of an entry's "RAPORT"
// action goes to the server all the same, after them, and is not remembered with them.
TEST(ReportParameters, TheRecordListOfAnEntryReachesTheServer)
{
    EXPECT_EQ(ReportParameters::toSend(QStringLiteral("HASLA|T|"), QStringLiteral("HASLA|N|#.1|U8|")),
              QStringLiteral("HASLA|T|#.1|U8|"));
    EXPECT_EQ(ReportParameters::toSend(QStringLiteral("HASLA|T|"), QStringLiteral("HASLA|T|#.1|U8")),
              QStringLiteral("HASLA|T|#.1|U8|"));
    EXPECT_EQ(ReportParameters::toSend(QStringLiteral("||"), QStringLiteral("#.1|U8|")), QStringLiteral("#.1|U8|"));
    EXPECT_EQ(ReportParameters::toSend(QStringLiteral("HASLA|T|"), QString()), QStringLiteral("HASLA|T|"));
    EXPECT_EQ(ReportParameters::toSend(QString(), QStringLiteral("#.1|U8|")), QString()); // cancelled
}
