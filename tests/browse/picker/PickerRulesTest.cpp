// The record picker's rules without windows, case by case.
#include "browse/picker/PickerRules.h"

#include <gtest/gtest.h>

namespace {

// An index with only a label and a restriction; every other field keeps its default.
vesk_order index(const QString &label, const QString &restriction)
{
    vesk_order order;
    order.label = label;
    order.restriction = restriction;
    return order;
}

} // namespace

TEST(PickerRules, TheIndexFilterShowsTheRestrictionsItContains)
{
    struct Case {
        const char *restriction;
        const char *filter;
        bool shown;
    };
    // As these cases show, an empty filter shows every index. A non-empty filter shows an index
    // only when its restriction is non-empty and appears whole, in order, inside the filter. "BA"
    // and "ABC" are not parts of "AB", and "WZA" is part of "WZAWZC".
    const Case cases[] = {
        {"A", "AB", true},  {"B", "AB", true}, {"AB", "AB", true}, {"", "AB", false}, {"C", "AB", false},
        {"BA", "AB", false}, {"ABC", "AB", false}, {"", "", true}, {"C", "", true},   {"WZA", "WZAWZC", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickerRules::indexShown(QString::fromUtf8(c.restriction), QString::fromUtf8(c.filter)), c.shown)
            << c.restriction << " in " << c.filter;

    const QList<vesk_order> indexes{index(QStringLiteral("Numer"), QString()), index(QStringLiteral("a"), QStringLiteral("A")),
                                    index(QStringLiteral("c"), QStringLiteral("C")), index(QStringLiteral("ab"), QStringLiteral("AB")),
                                    index(QStringLiteral("b"), QStringLiteral("B"))};
    // shownIndexes returns positions in the input list. With "AB", Numer (empty restriction) and c
    // are dropped, leaving 1, 3 and 4; with no filter, all five remain.
    EXPECT_EQ(PickerRules::shownIndexes(indexes, QStringLiteral("AB")), (QList<int>{1, 3, 4}));
    EXPECT_EQ(PickerRules::shownIndexes(indexes, QString()), (QList<int>{0, 1, 2, 3, 4}));
}

TEST(PickerRules, TheReaderIndexesComeFromTheReadersElement)
{
    // Parameters are joined by &. In the structure text, the czt element holds one x element per
    // reader index, each with nam and id; the other x and w elements are not readers.
    const QString parameters = QStringLiteral(
        "VESK3&wersja=2024.01.15&struktura={x={nam=Autor}{tab=2}{ind=2}{pre=}{khw=A}}"
        "{czt={x={nam=Czytelnicy według nazwiska}{id=3}}{x={nam=Czytelnicy według numeru karty}{id= 4}}}"
        "{w={id=A}{nam=Kartoteka}{x={nam=Hasło}{tab=22}{ind=2}{pre=A}}}");
    const QString structure = PickerRules::structureTextOf(parameters);
    // The structure text begins right after "struktura=".
    EXPECT_TRUE(structure.startsWith(QStringLiteral("{x={nam=Autor}")));
    const QList<vesk_order> readers = PickerRules::readerCursors(structure, nullptr);
    ASSERT_EQ(readers.size(), 2);
    const struct {
        const char *label;
        qint32 mode;
    } expected[] = {{"Czytelnicy według nazwiska", 3}, {"Czytelnicy według numeru karty", 4}};
    // Each reader index gets index code 18, selector 1, no restriction and its id as mode. The id
    // " 4" with a leading space still gives 4.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(readers[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(readers[i].indexCode, 18);
        EXPECT_EQ(readers[i].mode, expected[i].mode);
        EXPECT_EQ(readers[i].restriction, QString());
        EXPECT_EQ(readers[i].selector, 1);
    }
    // No structure text, or no readers in it: no reader indexes.
    EXPECT_EQ(PickerRules::structureTextOf(QStringLiteral("VESK1&wersja=2006.01.20")), QString());
    EXPECT_TRUE(PickerRules::readerCursors(QString(), nullptr).isEmpty());
    // Structure text with no czt element gives no reader indexes.
    EXPECT_TRUE(PickerRules::readerCursors(QStringLiteral("{x={nam=Autor}{tab=2}{ind=2}}"), nullptr).isEmpty());
}

TEST(PickerRules, AnIndexIsFoundByRestrictionOrOnTheFirstGenerationByLabel)
{
    const QList<vesk_order> indexes{index(QStringLiteral("Autor"), QString()), index(QStringLiteral("Rok wydania"), QStringLiteral("ROK")),
                                    index(QStringLiteral("Rok"), QStringLiteral("ROK")), index(QStringLiteral("tytuł"), QStringLiteral("TYT"))};
    struct Case {
        const char *name;
        DatabaseType type;
        std::optional<int> found;
    };
    // On Vesk2 and Vesk3 the name is matched exactly against restrictions, and the first match
    // wins. ROK finds 1, not 2; the empty name finds Autor's empty restriction at 0; Rok and Autor
    // find nothing. On Vesk1 the name is matched against whole labels, ignoring case. TYTUŁ finds
    // 3 and rok finds 2, but "ROK " and the restriction TYT find nothing.
    const Case cases[] = {
        {"ROK", DatabaseType::Vesk3, 1},      {"ROK", DatabaseType::Vesk2, 1},      {"Rok", DatabaseType::Vesk3, std::nullopt},
        {"Autor", DatabaseType::Vesk3, std::nullopt}, {"", DatabaseType::Vesk3, 0},  {"TYTUŁ", DatabaseType::Vesk1, 3},
        {"rok", DatabaseType::Vesk1, 2},      {"ROK ", DatabaseType::Vesk1, std::nullopt}, {"TYT", DatabaseType::Vesk1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickerRules::indexByName(indexes, QString::fromUtf8(c.name), c.type), c.found) << c.name;
}

TEST(PickerRules, TheKindCheck)
{
    struct Case {
        const char *chosen;
        char16_t reference;
        DatabaseType type;
        bool collection;
        const char *allowed;
        bool passes;
    };
    // Outside the first generation, a record passes when its first character equals the reference
    // kind, or, in a collection, when that character is one of the allowed kinds. An empty record
    // or a blank reference never passes there. On Vesk1 any record passes.
    const Case cases[] = {
        {"U8", u'U', DatabaseType::Vesk3, false, "", true},
        {"A26", u'U', DatabaseType::Vesk3, false, "", false},
        {"A26", u'U', DatabaseType::Vesk2, false, "A", false}, // allowed kinds count only for collections
        {"A26", u'U', DatabaseType::Vesk3, true, "CA", true},
        {"N41", u'U', DatabaseType::Vesk3, true, "CA", false},
        {"N41", u' ', DatabaseType::Vesk3, false, "", false},   // no start record: a blank kind
        {"26", u'8', DatabaseType::Vesk1, false, "", true},      // the first generation has no kinds
        {"", u'U', DatabaseType::Vesk3, false, "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickerRules::kindPasses(QString::fromUtf8(c.chosen), QChar(c.reference), c.type, c.collection,
                                          QString::fromUtf8(c.allowed)),
                  c.passes)
            << c.chosen;
    // The reference kind is the start record's first character, or a space when there is no start
    // record.
    EXPECT_EQ(PickerRules::referenceKind(QStringLiteral("U8")), QChar(u'U'));
    EXPECT_EQ(PickerRules::referenceKind(QString()), QChar(u' '));
}

TEST(PickerRules, TheActionsOfTheCellsInTheirOrder)
{
    using K = PickerRules::Action::Kind;
    struct Case {
        const char *action;
        K kind;
        const char *first;  // file, program, record number, index name or record key
        const char *second; // parameters, index name, search text or link kind
    };
    // The cases show the order of the checks. JPG, @ and STRUKTURA are recognised even when the
    // text has a bar, while powiazania with a bar falls to the index-and-text pair. Record and
    // index names are trimmed of spaces, and powiazania or STRUKTURA without a kind get
    // "struktura".
    const Case cases[] = {
        {"JPG okladka-9-duza.jpg", K::Picture, "okladka-9-duza.jpg", ""},
        {"JPG|x", K::Picture, "x", ""},
        {"@notepad.exe", K::OutsideProgram, "notepad.exe", ""},
        {"@viewer|-a plik.txt|b", K::OutsideProgram, "viewer", "-a plik.txt|b"},
        {"rekordU8 Tytuł", K::RecordInIndex, "U8", "Tytuł"},
        {"rekord  U8   Rok wydania ", K::RecordInIndex, "U8", "Rok wydania"},
        {"rekordU8", K::RecordInIndex, "U8", ""},
        {"ROK|1999", K::IndexAndText, "ROK", "1999"},
        {"kolekcja|U8", K::IndexAndText, "kolekcja", "U8"},
        {"powiazania|x", K::IndexAndText, "powiazania", "x"}, // a "|" is tested first
        {"powiazania", K::Relations, "", "struktura"},
        {"powiazania  egzemplarze ", K::Relations, "", "egzemplarze"},
        {"STRUKTURA U8", K::Structure, "U8", "struktura"},
        {"STRUKTURAU8|struktura", K::Structure, "U8", "struktura"}, // before the "|" pair
        {"STRUKTURA  U9|drzewo", K::Structure, "U9", "drzewo"},
        {"zapytanie\"Autor\" RÓWNY \"x\"", K::Nothing, "", ""},
        {"OPERACJAPrzebuduj", K::Nothing, "", ""},
        {"!", K::Nothing, "", ""},
    };
    for (const Case &c : cases) {
        const PickerRules::Action a = PickerRules::classify(QString::fromUtf8(c.action));
        // ASSERT stops at a wrong kind, because the field checks below depend on the kind.
        ASSERT_EQ(a.kind, c.kind) << c.action;
        const QString first = QString::fromUtf8(c.first);
        const QString second = QString::fromUtf8(c.second);
        // Only the fields of the classified kind are compared; for example, a Relations action is
        // checked only for its link kind.
        switch (a.kind) {
        case K::Picture: EXPECT_EQ(a.fileName, first) << c.action; break;
        case K::OutsideProgram:
            EXPECT_EQ(a.program, first) << c.action;
            EXPECT_EQ(a.parameters, second) << c.action;
            break;
        case K::RecordInIndex:
            EXPECT_EQ(a.recordNumber, first) << c.action;
            EXPECT_EQ(a.indexName, second) << c.action;
            break;
        case K::IndexAndText:
            EXPECT_EQ(a.indexName, first) << c.action;
            EXPECT_EQ(a.text, second) << c.action;
            break;
        case K::Relations: EXPECT_EQ(a.linkKind, second) << c.action; break;
        case K::Structure:
            EXPECT_EQ(a.recordKey, first) << c.action;
            EXPECT_EQ(a.linkKind, second) << c.action;
            break;
        case K::Nothing: break;
        }
    }
}

TEST(PickerRules, TheViewMenuOffersThePresentationAndReferenceFormats)
{
    const QList<vesk_format> formats{{1, QStringLiteral("Opis skrócony"), QStringLiteral("prezentacja")},
                                     {4, QStringLiteral("KHW"), QStringLiteral("KHW")},
                                     {5, QStringLiteral("Opis do odsyłacza"), QStringLiteral("referencja")},
                                     {6, QStringLiteral("Opis demonstracyjny"), QStringLiteral("prezentacja")}};
    // Only the prezentacja and referencja formats are offered, in their input order: 1, 5, 6. The
    // KHW format is left out.
    const QList<vesk_format> offered = PickerRules::viewFormats(formats);
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[0].id, 1);
    EXPECT_EQ(offered[1].id, 5);
    EXPECT_EQ(offered[2].id, 6);
    struct Case {
        qint32 current;
        std::optional<qint32> shown;
    };
    // The current selector is kept when it is offered; otherwise the first offered one is used. So
    // 0, and 4 (the KHW format), both give 1.
    for (const Case c : {Case{6, 6}, Case{1, 1}, Case{0, 1}, Case{4, 1}})
        EXPECT_EQ(PickerRules::selectorToShow(offered, c.current), c.shown) << c.current;
    // With nothing offered there is no selector to show.
    EXPECT_EQ(PickerRules::selectorToShow({}, 3), std::nullopt);
}

TEST(PickerRules, TheHistoryPutsTheRecordOnTop)
{
    EXPECT_EQ(PickerRules::withOnTop({}, QStringLiteral("U1")), QStringList{QStringLiteral("U1")});
    // A record already in the history moves to the top, and the rest keep their order.
    EXPECT_EQ(PickerRules::withOnTop({QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}, QStringLiteral("U3")),
              (QStringList{QStringLiteral("U3"), QStringLiteral("U1"), QStringLiteral("U2")}));
    // A record already on top leaves the list unchanged, with no duplicate.
    EXPECT_EQ(PickerRules::withOnTop({QStringLiteral("U1"), QStringLiteral("U2")}, QStringLiteral("U1")),
              (QStringList{QStringLiteral("U1"), QStringLiteral("U2")}));
}
