#include "records/editing/FieldLabels.h"

#include <gtest/gtest.h>

// The label of a field by where the labels stand: before it on its row (the nearest), else above
// it over its columns, else none.
TEST(FieldLabels, TheLabelBeforeOnTheRowElseAbove)
{
    const std::vector<QRect> labels{
        QRect(10, 10, 60, 16),  // 0: "Tytuł" before the title field
        QRect(80, 10, 30, 16),  // 1: "245" nearer still, on the same row
        QRect(10, 50, 100, 16), // 2: "Uwagi" above the notes field
        QRect(400, 50, 50, 16), // 3: far to the right
    };
    const struct {
        QRect field;
        int label;
    } cases[] = {
        {QRect(120, 8, 200, 20), 1},   // the nearest label on the row
        {QRect(30, 70, 300, 60), 2},   // below its label
        {QRect(30, 200, 300, 20), -1}, // nothing near
        {QRect(0, 10, 5, 16), -1},     // nothing before it, and nothing above
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldLabels::labelFor(c.field, labels), c.label) << c.field.top();
    EXPECT_EQ(FieldLabels::labelFor(QRect(0, 0, 10, 10), {}), -1);
}

// A MARC field's control is named after the label with its tag, an indicator with its number; any
// other variable after the label where it stands, else after itself.
TEST(FieldLabels, MarcFieldsAreNamedAfterTheirTag)
{
    const std::vector<QRect> places{QRect(10, 10, 80, 16), QRect(300, 10, 90, 16)};
    const QStringList texts{QStringLiteral("Tytuł (245):"), QStringLiteral("Pomijane znaki:")};
    const QRect besideSkip(400, 10, 30, 16);
    const struct {
        const char *variable;
        QRect field;
        const char *name;
    } cases[] = {
        {"245Z.1.1.1.1", besideSkip, "Tytuł (245)"}, // the tag wins over the place
        {"245A.1.1", QRect(100, 10, 60, 16), "Tytuł (245), wskaźnik 1"},
        {"245B.1.1", besideSkip, "Tytuł (245), wskaźnik 2"},
        {"500Z.1.1.1.1", besideSkip, "Pomijane znaki"}, // no label with its tag: the place
        {"SKIP", besideSkip, "Pomijane znaki"},
        {"SKIP", QRect(0, 300, 30, 16), "SKIP"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldLabels::nameFor(QString::fromUtf8(c.variable), c.field, places, texts), QString::fromUtf8(c.name))
            << c.variable;
}
