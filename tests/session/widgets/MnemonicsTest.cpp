/*
 * Checks the menu-letter helpers. `of` reads the letter after a single '&', `withLetter` places an
 * '&' before a chosen letter, and `assign` gives distinct letters to a list while keeping any
 * letter already marked. Text after a tab, the shortcut, is never read or marked.
 */
#include "session/widgets/Mnemonics.h"

#include <gtest/gtest.h>

#include <set>

TEST(Mnemonics, ReadsTheMarkedLetterAndSkipsLiteralAmpersands)
{
    // Letters come back in lower case, so "&Rekord" gives 'r'. "&&" is a literal ampersand and
    // gives nothing, though a later "&B" still counts; a trailing '&' has no letter.
    const struct {
        const char *caption;
        std::optional<QChar> letter;
    } cases[] = {
        {"Kon&to", QChar(u't')},
        {"&Rekord", QChar(u'r')},
        {"Rekord", std::nullopt},
        {"A && B", std::nullopt},
        {"A && &B", QChar(u'b')},
        {"Zapisz\tCtrl+&S", std::nullopt}, // the shown shortcut is not the caption
        {"", std::nullopt},
        {"&", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Mnemonics::of(QString::fromUtf8(c.caption)), c.letter) << c.caption;
}

TEST(Mnemonics, MarksAWordStartBeforeALetterInsideAWord)
{
    const struct {
        const char *caption;
        char16_t letter;
        const char *marked;
    } cases[] = {
        {"Modyfikuj rekordy kolekcji lokalnej", u'l', "Modyfikuj rekordy kolekcji &lokalnej"},
        {"Okno", u'n', "Ok&no"},
        {"Zapytanie", u'Z', "&Zapytanie"},
        {"Z pliku", u'l', "Z p&liku"},
        {"Rekord", u'x', "Rekord"},
        {"Drukuj\tCtrl+P", u'p', "Drukuj\tCtrl+P"}, // not in the shortcut
    };
    for (const auto &c : cases)
        EXPECT_EQ(Mnemonics::withLetter(QString::fromUtf8(c.caption), QChar(c.letter)), QString::fromUtf8(c.marked)) << c.caption;
}

TEST(Mnemonics, AssignsFreeLettersAndKeepsThoseGiven)
{
    // "Kon&to" keeps its 't', and "Książki" takes 'k'. "Katalog" then falls to 'a' and "Kartoteka"
    // to 'r'. "Ćma" is expected on 'm', and the empty caption stays empty.
    const QStringList marked = Mnemonics::assign({QStringLiteral("Książki"), QStringLiteral("Kon&to"), QStringLiteral("Katalog"),
                                                  QStringLiteral("Kartoteka"), QStringLiteral("Ćma"), QString()});
    EXPECT_EQ(marked, (QStringList{QStringLiteral("&Książki"), QStringLiteral("Kon&to"), QStringLiteral("K&atalog"),
                                   QStringLiteral("Ka&rtoteka"), QStringLiteral("Ć&ma"), QString()}));
}

// A long menu of alike captions: every caption that can have a letter of its own gets one.
TEST(Mnemonics, LettersStayUniqueInALongMenu)
{
    QStringList captions;
    for (int i = 0; i < 40; ++i)
        captions.append(QStringLiteral("Katalog %1").arg(i));
    const QStringList marked = Mnemonics::assign(captions);
    std::set<QChar> letters;
    for (const QString &caption : marked)
        if (const std::optional<QChar> letter = Mnemonics::of(caption)) {
            // A false second from insert means a letter was given twice; captions left unmarked
            // give nullopt and are skipped.
            EXPECT_TRUE(letters.insert(*letter).second) << caption.toStdString();
        }
    // the six letters of "katalog" and the digits 0–9.
    EXPECT_EQ(letters.size(), std::size_t(6 + 10));
}
