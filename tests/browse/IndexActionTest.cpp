/*
 * Tests IndexAction::parse against a table with a row for each keyword. Parsing turns an action
 * string into a Kind and fills only the fields that kind uses. parseInCollection is the variant
 * for use inside the local collection: there the collection and query keywords are not recognised,
 * and such strings fall through to the later rules. The local field helper looks a field up by
 * name, so each table row lists only the fields it checks.
 */
#include "browse/IndexAction.h"

#include <gtest/gtest.h>

namespace {

using K = IndexAction::Kind;

// One row holds the raw action string, the kind it must parse to, and the name/value pairs of the
// fields to compare.
struct ActionCase {
    const char *action;
    K kind;
    // The fields that matter for the kind, as "field=value" pairs.
    std::vector<std::pair<const char *, const char *>> fields;
};

// Returns the named field as a string. The pairs list is joined with ';' so it compares as one
// value. An unknown name yields '?', so a misspelt name in the table shows up as a mismatch
// instead of passing.
QString field(const IndexAction &a, const std::string &name)
{
    if (name == "recordNumber") return a.recordNumber;
    if (name == "text") return a.text;
    if (name == "fileName") return a.fileName;
    if (name == "localFile") return a.localFile;
    if (name == "program") return a.program;
    if (name == "parameters") return a.parameters;
    if (name == "name") return a.name;
    if (name == "rest") return a.rest;
    if (name == "recordKey") return a.recordKey;
    if (name == "linkKind") return a.linkKind;
    if (name == "indexName") return a.indexName;
    if (name == "pairs") return a.pairs.join(u';');
    return QStringLiteral("?");
}

} // namespace

TEST(IndexAction, EveryWordOfTheVocabulary)
{
    // Some rows need a second look. The picture and attached-file rows expect localFile to be
    // "tmp" plus the file's extension. The barcode row's trailing blank does not reach the last
    // pair. STRUKTURA and powiazania given without a link kind fall back to "struktura". The
    // operation row expects a '|' appended to its rest.
    const ActionCase cases[] = {
        {"!", K::Select, {}},
        {"*", K::ToggleInCollection, {}},
        {"kolekcja|127", K::ShowInLocalCollection, {{"recordNumber", "127"}}},
        {"zapytanieautor=Prus", K::Query, {{"text", "autor=Prus"}}},
        {"JPG okladka.jpg", K::Picture, {{"fileName", "okladka.jpg"}, {"localFile", "tmp.jpg"}}},
        {"BLOBspis.pdf", K::AttachedFile, {{"fileName", "spis.pdf"}, {"localFile", "tmp.pdf"}}},
        {"PBLOBnagranie.mp3", K::AttachedFileWithParameters, {{"fileName", "nagranie.mp3"}, {"localFile", "tmp.mp3"}}},
        {"BAR Sygnatura\x1b" "II-123\x1b" "Egzemplarz\x1b" "2000008 ", K::Barcodes, {{"pairs", "Sygnatura;II-123;Egzemplarz;2000008"}}},
        {"@notepad|plik.txt", K::OutsideProgram, {{"program", "notepad"}, {"parameters", "plik.txt"}}},
        {"@kalkulator", K::OutsideProgram, {{"program", "kalkulator"}, {"parameters", ""}}},
        {"RAPORT  Lista tytułów|U8", K::Report, {{"name", "Lista tytułów"}, {"rest", "U8"}}},
        {"OPERACJA Dopisz uwagę|x", K::Operation, {{"name", "Dopisz uwagę"}, {"rest", "x|"}}},
        {"STRUKTURA U8|seria", K::Links, {{"recordKey", "U8"}, {"linkKind", "seria"}}},
        {"STRUKTURA U8", K::Links, {{"recordKey", "U8"}, {"linkKind", "struktura"}}},
        {"rekord U8 Tytuł", K::RecordInIndex, {{"recordNumber", "U8"}, {"indexName", "Tytuł"}}},
        {"Autor|U8", K::IndexAndRecord, {{"indexName", "Autor"}, {"recordNumber", "U8"}}},
        // A "|" anywhere is tested before "powiazania" and "&".
        {"powiazania|x", K::IndexAndRecord, {{"indexName", "powiazania"}, {"recordNumber", "x"}}},
        {"powiazania seria", K::Relations, {{"linkKind", "seria"}}},
        {"powiazania", K::Relations, {{"linkKind", "struktura"}}},
        {"&op=W&sn=2000008", K::Order, {}},
        {"Brak egzemplarzy", K::Message, {{"text", "Brak egzemplarzy"}}},
    };
    for (const ActionCase &c : cases) {
        const IndexAction a = IndexAction::parse(QString::fromUtf8(c.action));
        // Each failure message carries the action string, so a failing row can be found in the
        // table.
        EXPECT_EQ(a.kind, c.kind) << c.action;
        for (const auto &[name, value] : c.fields)
            EXPECT_EQ(field(a, name), QString::fromUtf8(value)) << c.action << " " << name;
    }
}

TEST(IndexAction, InTheLocalCollectionCollectionAndQueryFallToTheLaterRules)
{
    // The same string parses to ShowInLocalCollection here.
    EXPECT_EQ(IndexAction::parse(QStringLiteral("kolekcja|U1")).kind, IndexAction::Kind::ShowInLocalCollection);
    // Inside the collection it parses to IndexAndRecord instead, which is what the '|' rule gives.
    EXPECT_EQ(IndexAction::parseInCollection(QStringLiteral("kolekcja|U1")).kind, IndexAction::Kind::IndexAndRecord);
    // Without a '|', the query keyword falls all the way through to Message.
    EXPECT_EQ(IndexAction::parseInCollection(QStringLiteral("zapytanie\"Autor\"")).kind, IndexAction::Kind::Message);
    // The other rules still apply inside the collection.
    EXPECT_EQ(IndexAction::parseInCollection(QStringLiteral("!")).kind, IndexAction::Kind::Select);
}
