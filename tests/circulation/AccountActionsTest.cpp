/*
 * Checks how account actions are sorted by their leading word and split into parts, and how a
 * program's call name becomes a request template with the reader's card, password and name filled
 * in. It also checks how programs are looked up and which of them reach the menu. Reservation slip
 * rows are built so that every value stays inside its own pair, and slip descriptions are stripped
 * of ESC markup. It ends with the key that steps just past a given order.
 */
#include "circulation/AccountActions.h"
#include "circulation/ReservationSlip.h"
#include "circulation/zam_server.h"

#include "reports/table/ReportRow.h"

#include <gtest/gtest.h>

namespace {

using Kind = AccountActions::Action::Kind;

// After "usuwanie" or "prolongata" the operation is everything from the first "&" on. "OPERACJA"
// is followed by optional spaces and then the program name up to the first "|", and whatever comes
// after that bar is the rest. A lone lowercase "operacja" with nothing after it, or an unknown
// word, gives None with every part empty.
TEST(AccountActions, ClassifiesByTheWordAtTheStart)
{
    struct Case {
        const char *text;
        Kind kind;
        const char *operation;
        const char *program;
        const char *rest;
    };
    const Case cases[] = {
        {"usuwanie&op=U&sn=E1", Kind::Delete, "&op=U&sn=E1", "", ""},
        {"prolongata&op=P&sn=E7", Kind::Prolong, "&op=P&sn=E7", "", ""},
        {"Zamówiona", Kind::Ordered, "", "", ""},
        {"zamowienia", Kind::Ordered, "", "", ""},
        {"OPERACJA  Przedłuż|E7|x", Kind::Program, "", "Przedłuż", "E7|x"},
        {"OPERACJAZAMX", Kind::Program, "", "ZAMX", ""},
        {"operacja", Kind::None, "", "", ""},
        {"!", Kind::None, "", "", ""},
    };
    // Each part is compared on its own, and the input text is streamed into each check so that a
    // failure names its case.
    for (const Case &c : cases) {
        const AccountActions::Action action = AccountActions::classify(QString::fromUtf8(c.text));
        EXPECT_EQ(action.kind, c.kind) << c.text;
        EXPECT_EQ(action.operation, QString::fromUtf8(c.operation)) << c.text;
        EXPECT_EQ(action.program, QString::fromUtf8(c.program)) << c.text;
        EXPECT_EQ(action.rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

// Everything up to and including the first "|" is dropped, and each occurrence of %KARTA%, %HASLO%
// and %NAZWISKO% is replaced, including repeats. A call name with no bar gives an empty template,
// and "ZAM||" leaves just the second bar.
TEST(AccountActions, TemplateTakesTheCallNameAfterItsFirstBar)
{
    const QString card = QStringLiteral("C0001"), password = QStringLiteral("tajne"), name = QStringLiteral("Kowalski Jan");
    const std::pair<const char *, const char *> cases[] = {
        {"ZAMPRZ|#.1|%KARTA%|#.2|%HASLO%|", "#.1|C0001|#.2|tajne|"},
        {"ZAM|%NAZWISKO%|%KARTA%%KARTA%", "Kowalski Jan|C0001C0001"},
        {"ZAMBEZ", ""},
        {"ZAM||", "|"},
    };
    for (const auto &[callName, expected] : cases)
        EXPECT_EQ(AccountActions::programTemplate(QString::fromUtf8(callName), card, password, name),
                  QString::fromUtf8(expected)) << callName;
}

// The first "Przedłuż" carries options "G", so the lookup by name passes over it and returns the
// second one. A lookup by call name must match the whole call name, as "ZAMI" does.
TEST(AccountActions, FindsProgramsByNameOrCallNameWithoutOptions)
{
    auto program = [](const char *name, const char *options, const char *callName) {
        vesk_programm p;
        p.name = QString::fromUtf8(name);
        p.options = QString::fromUtf8(options);
        p.callName = QString::fromUtf8(callName);
        return p;
    };
    const QList<vesk_programm> programs{program("Przedłuż", "G", "ZAMP|x"), program("Przedłuż", "", "ZAMP|y"),
                                        program("Inny", "", "ZAMI"), program("Raport", "", "RAP")};
    // Pointer equality shows that the lookup returns an address inside the given list and not a
    // copy.
    EXPECT_EQ(AccountActions::findProgram(programs, QStringLiteral("Przedłuż")), &programs[1]);
    EXPECT_EQ(AccountActions::findProgram(programs, QStringLiteral("ZAMI")), &programs[2]);
    EXPECT_EQ(AccountActions::findProgram(programs, QStringLiteral("Brak")), nullptr);
    // The menu keeps only the second "Przedłuż" and "Inny", in list order. It leaves out the
    // program with options and also "Raport".
    const QList<const vesk_programm *> menu = AccountActions::menuPrograms(programs);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0], &programs[1]);
    EXPECT_EQ(menu[1], &programs[2]);
}

TEST(ReservationSlip, EveryValueKeepsItsAmpersandInsideItsPair)
{
    SlipData slip{QStringLiteral("C&1"), QStringLiteral("B&2"), QStringLiteral("Kowalski & Nowak"),
                  QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)), QStringLiteral("E&3")};
    // The signature and the description both contain "&", and the description also carries ESC and
    // SUB markup plus a CR. It must come out as plain text, trimmed.
    const QString row = ReservationSlip::row(slip, QStringLiteral("II 12&3"),
                                             QStringLiteral("  Pan \x1b" "B1\x1aTadeusz\r& inne \x1b" "C  "),
                                             {QStringLiteral("Biblioteka & Co"), QStringLiteral("ul. Długa 1")});
    // "&id=" may only appear at the very start of the row. A second occurrence would mean an
    // embedded "&" had opened a false pair.
    EXPECT_FALSE(row.mid(1).contains(QStringLiteral("&id=")));
    const std::pair<const char *, const char *> values[] = {
        {"id", "C&1"},          {"karta", "B&2"},        {"data", "7.3.2026"},
        {"godz", "09:05:04"},   {"nalepka1", "Biblioteka & Co"}, {"nalepka2", "ul. Długa 1"},
        {"nazwisko", "Kowalski & Nowak"}, {"sn", "E&3"}, {"sygnatura", "II 12&3"},
        {"opis", "Pan Tadeusz & inne"},
    };
    // Each value is read back through ReportRow::value, which shows the row's encoding
    // round-trips, ampersands included.
    for (const auto &[name, value] : values)
        EXPECT_EQ(ReportRow::value(row, QString::fromLatin1(name)), QString::fromUtf8(value)) << name;
    // The expected prefix shows that the "&" in "C&1" is written as ESC followed by "1", before
    // the original "1".
    EXPECT_TRUE(row.startsWith(QStringLiteral("&id=C\x1b" "1" "1&karta=")));
}

// An ESC command runs until SUB, CR or the end of the text. ESC "/" becomes one space, and so does
// a bare CR. Spaces are not merged, so "a\rb" followed by two line breaks and "c" gives "a b  c",
// with two spaces. The result is trimmed, and a lone ESC gives an empty string.
TEST(ReservationSlip, DescriptionWithoutMarkup)
{
    // ESC is \x1b, SUB is \x1a.
    const std::pair<const char *, const char *> cases[] = {
        {"Programming Perl\x1b/\x1aNr inw. 20000008", "Programming Perl Nr inw. 20000008"}, // a line break parts the words
        {"\x1bSB\x1aTytu\xc5\x82\x1bS\x1a / Autor", "Tytuł / Autor"},
        {"Tom 1\x1bSB\rTom 2", "Tom 1 Tom 2"},                  // an open command ends at CR
        {"Tom 1\x1bSB\x1a\x1bX 5\rTom 2\x1b/", "Tom 1 Tom 2"}, // ... or at the end
        {"a\rb\x1b/\x1a\x1b/\x1a" "c", "a b  c"},
        {"\x1b", ""},
        {"  bez znacznik\xc3\xb3w  ", "bez znaczników"},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(ReservationSlip::description(QString::fromUtf8(line)), QString::fromUtf8(expected)) << expected;
}

// The empty key steps to "0". A 14-character key gets "0" appended. For a longer key, only the
// first 15 characters are kept and the 15th is replaced by its successor. For example,
// "ZAM-2026-00001AX" keeps "ZAM-2026-00001A" and turns the "A" into "B", while in
// "ZAM-2026-00001/1" the "/" steps to "0".
TEST(ClosedOrders, KeyStepPastAnOrder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "0"},
        {"ZAM-2026-00001", "ZAM-2026-000010"},           // 14 characters
        {"ZAM-2026-00001AX", "ZAM-2026-00001B"},         // the 15th character's successor
        {"ZAM-2026-00001/1", "ZAM-2026-000010"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(zam_server::textAfter(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

} // namespace
