// What a link kind makes of the links window, and which records "Dodaj powiązania" links.
#include "browse/links/LinksRules.h"

#include <gtest/gtest.h>

TEST(LinksRules, CaptionAndFormatOfALinkKind)
{
    // Each format holds a number, a caption and a kind; two entries share the kind struktura, and
    // the cases expect 8, the earlier of the two.
    const QList<vesk_format> formats{{3, QStringLiteral("pełny opis"), QStringLiteral("prezentacja")},
                                     {8, QStringLiteral("struktura rekordu"), QStringLiteral("struktura")},
                                     {9, QStringLiteral("drzewo"), QStringLiteral("drzewo")},
                                     {10, QStringLiteral("ączenie"), QStringLiteral("wiazanie")},
                                     {11, QStringLiteral("druga struktura"), QStringLiteral("struktura")}};
    // On Vesk3 and Vesk2 a known kind yields its format number and its caption with a capital
    // first letter, and an unknown kind on Vesk3 is unavailable with format 0. On Vesk1 every kind
    // gives format 0 and a caption naming the record, with the key's padding removed.
    const struct {
        DatabaseType type;
        QString kind;
        qint32 format;
        QString caption;
        bool available;
    } cases[] = {
        {DatabaseType::Vesk3, QStringLiteral("struktura"), 8, QStringLiteral("Struktura rekordu"), true},
        {DatabaseType::Vesk2, QStringLiteral("drzewo"), 9, QStringLiteral("Drzewo"), true},
        {DatabaseType::Vesk3, QStringLiteral("wiazanie"), 10, QStringLiteral("Ączenie"), true},
        {DatabaseType::Vesk3, QStringLiteral("nieznany"), 0, QStringLiteral("Niedostępne dla tej wersji serwera"), false},
        {DatabaseType::Vesk1, QStringLiteral("nieznany"), 0, QStringLiteral("Schemat powiązań (rekord 42)"), true},
        {DatabaseType::Vesk1, QStringLiteral("struktura"), 0, QStringLiteral("Schemat powiązań (rekord 42)"), true},
    };
    for (const auto &c : cases) {
        // The record key is padded to ten characters, as the server gives it.
        const LinksKind kind = LinksRules::kindOf(c.type, formats, c.kind, QStringLiteral("        42"));
        EXPECT_EQ(kind.format, c.format) << c.kind.toStdString();
        EXPECT_EQ(kind.caption, c.caption) << c.kind.toStdString();
        EXPECT_EQ(kind.available, c.available) << c.kind.toStdString();
    }
}

TEST(AddLinksPlan, TheSelectedRecordAndItsAncestorsAreLeftOut)
{
    // The plan links the collection minus the selected record and its ancestors, in ascending
    // order, and skipped lists the ones left out, also ascending: {1, 2, 6, 8} with 5 selected and
    // ancestors {2, 1} gives toLink {6, 8} and skipped {1, 2}.
    const struct {
        const char *name;
        QList<qint64> collection;
        qint64 selected;
        QList<qint64> ancestors;
        std::vector<qint64> toLink;
        std::vector<qint64> skipped;
    } cases[] = {
        {"none of them in the collection, linked in number order", {9, 3, 7}, 5, {1, 2}, {3, 7, 9}, {}},
        {"the selected record itself", {5, 6}, 5, {1}, {6}, {5}},
        {"its parent and the top", {1, 2, 6, 8}, 5, {2, 1}, {6, 8}, {1, 2}},
        {"a record below it is linked", {4}, 2, {1}, {4}, {}},
        {"only itself and its ancestors", {2, 1}, 2, {1}, {}, {1, 2}},
        {"empty", {}, 2, {1}, {}, {}},
    };
    for (const auto &c : cases) {
        const AddLinksPlan plan = AddLinksPlan::make(c.collection, c.selected, c.ancestors);
        EXPECT_EQ(plan.toLink, c.toLink) << c.name;
        EXPECT_EQ(plan.skipped, c.skipped) << c.name;
        // collectionCount is the full size before anything is left out.
        EXPECT_EQ(plan.collectionCount, c.collection.size()) << c.name;
    }
}

TEST(AddLinksPlan, Messages)
{
    EXPECT_EQ(AddLinksPlan::emptyCollection(), QStringLiteral("Kolekcja jest pusta!"));
    EXPECT_EQ(AddLinksPlan::refused(QStringLiteral("B12")), QStringLiteral("Rokord B12 został odrzucony"));
    // With nothing skipped the question has two sentences split by two carriage returns; when
    // records are skipped, a middle sentence gives their count, here 2 for the selected 9 and its
    // ancestor 3.
    EXPECT_EQ(AddLinksPlan::make({3, 4}, 9, {}).question(),
              QStringLiteral("Kolekcja zawiera 2 rekordy.\r\rCzy rzeczywiście dołączyć je do struktury?"));
    EXPECT_EQ(AddLinksPlan::make({3, 4, 9}, 9, {3}).question(),
              QStringLiteral("Kolekcja zawiera 3 rekordy.\r\rWskazany rekord i rekordy nadrzędne nie zostaną "
                             "dołączone (pominięte: 2).\r\rCzy rzeczywiście dołączyć je do struktury?"));
}
