// The popup menus of MENU elements, read from their definitions.
#include "records/editors/MenuDefinition.h"

#include <gtest/gtest.h>

TEST(MenuDefinition, ItemsSubmenusAndTheEnd)
{
    const std::vector<MenuEntry> menu = MenuDefinition::parse(
        QStringLiteral("NOWE.700|Dodaj osobę (700)|NOWE.650|Dodaj temat (650)|"
                       "|Tematy szczegółowe|NOWE.600|Osoba (600)|NOWE.610|Korporacja (610)|"
                       "||NOWE.500|Dodaj uwagę (500)|"));
    const std::vector<MenuEntry> expected = {
        {QStringLiteral("NOWE.700"), QStringLiteral("Dodaj osobę (700)"), {}},
        {QStringLiteral("NOWE.650"), QStringLiteral("Dodaj temat (650)"), {}},
        {QString(), QStringLiteral("Tematy szczegółowe"),
         {{QStringLiteral("NOWE.600"), QStringLiteral("Osoba (600)"), {}},
          {QStringLiteral("NOWE.610"), QStringLiteral("Korporacja (610)"), {}}}},
        {QStringLiteral("NOWE.500"), QStringLiteral("Dodaj uwagę (500)"), {}},
    };
    EXPECT_EQ(menu, expected);

    // An empty caption at the top ends the menu; a submenu not closed ends with the text.
    EXPECT_EQ(MenuDefinition::parse(QStringLiteral("A|Pierwsza|||B|Druga|")).size(), 1u);
    EXPECT_EQ(MenuDefinition::parse(QStringLiteral("|Podmenu|A|Pierwsza|")).front().children.size(), 1u);
    EXPECT_TRUE(MenuDefinition::parse(QString()).empty());
}
