/*
 * Checks the Polish texts for Z39.50 (bib-1) and SRU diagnostic numbers, and the messages built
 * from a number and its details.
 */
#include "import/z3950/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

// The two tables are separate: one number can mean different things in each, or have no SRU
// meaning. Zero, negative and unknown numbers give an empty text.
TEST(Diagnostics, StandardConditionsInPolish)
{
    struct Case {
        qint64 condition;
        const char *bib1;
        const char *sru;
    } const cases[] = {
        {1, "trwały błąd systemu", "trwały błąd systemu"},
        {13, "żądane rekordy są poza zakresem wyników", "nieprawidłowe lub nieobsługiwane użycie nawiasów"},
        {16, "rekord przekracza preferowaną wielkość komunikatu", "nieobsługiwany indeks"},
        {109, "baza danych jest niedostępna", ""},
        {114, "nieobsługiwany atrybut użycia (kryterium)", ""},
        {235, "baza danych nie istnieje", "baza danych nie istnieje"},
        {238, "rekord nie jest dostępny w żądanej składni", ""},
        {247, "zapytanie typu 1: zestaw atrybutów w elemencie atrybutu nie jest obsługiwany", ""},
        // Beyond the standard numbers: yaz's English text where it has one.
        {1005, "Response records in Search response not supported", ""},
        {0, "", ""},
        {-4, "", ""},
        {999999, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Diagnostics::bib1Meaning(c.condition), QString::fromUtf8(c.bib1)) << c.condition;
        EXPECT_EQ(Diagnostics::sruMeaning(c.condition), QString::fromUtf8(c.sru)) << c.condition;
    }
}

TEST(Diagnostics, Messages)
{
    // A known number adds its meaning and then the details in parentheses; an unknown one with no
    // details gives the number alone.
    EXPECT_EQ(Diagnostics::bib1Message(114, QStringLiteral("31")),
              QStringLiteral("Serwer Z39.50 zgłosił błąd 114: nieobsługiwany atrybut użycia (kryterium) (31)"));
    EXPECT_EQ(Diagnostics::bib1Message(4000, QString()), QStringLiteral("Serwer Z39.50 zgłosił błąd 4000"));
    EXPECT_EQ(Diagnostics::sruMessage(10, QStringLiteral("dc.title=")), QStringLiteral("Serwer SRU zgłosił błąd 10: błąd składni zapytania (dc.title=)"));
}

} // namespace
