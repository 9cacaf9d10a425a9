/*
 * Checks the diacritics palette. DiacriticsPalette parses extra characters given as hexadecimal
 * code points, lays the character buttons out in rows of letter pairs, and reads its settings from
 * the DIAKRYTYKI section of an INI file. TOknoDiakrytyczne is the window that types a clicked
 * character into the field that had the focus.
 */
#include "import/palette/DiacriticsPalette.h"
#include "import/palette/TOknoDiakrytyczne.h"

#include "session/TMultiIniFile.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace DiacriticsPalette;

TEST(DiacriticsPalette, ExtraCharactersAreHexadecimalCodePoints)
{
    // Values are split at commas here, and at blanks and semicolons below.
    EXPECT_EQ(extraCharacters(QStringLiteral("0105,20AC")), QStringLiteral("ą€"));
    // A value of 0 and empty entries give no character; 1F600 lies beyond 16 bits and comes out as
    // a surrogate pair.
    EXPECT_EQ(extraCharacters(QStringLiteral(" 0 ;41;;1F600")), QStringLiteral("A") + QString::fromUcs4(U"\U0001F600", 1));
    // Lower-case letters are no digits here: they end a value.
    EXPECT_EQ(extraCharacters(QStringLiteral("4a")), QStringLiteral("\u0004"));
    // A value too large for any code point gives nothing.
    EXPECT_EQ(extraCharacters(QStringLiteral("FFFFFFFFFFFF")), QString());
    EXPECT_EQ(extraCharacters(QString()), QString());
}

TEST(DiacriticsPalette, PairsStandOneAboveTheOther)
{
    // Each letter stands above its capital in one 20-by-20 column, so a pair is 40 pixels high and
    // the next pair starts 20 pixels to the right.
    const std::vector<Button> buttons = layout(QStringLiteral("ą€"));
    ASSERT_GE(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].character, QStringLiteral("á"));
    EXPECT_EQ(buttons[0].rect, QRect(0, 0, 20, 20));
    EXPECT_EQ(buttons[1].character, QStringLiteral("Á"));
    EXPECT_EQ(buttons[1].rect, QRect(0, 20, 20, 20));
    EXPECT_EQ(buttons[2].rect, QRect(20, 0, 20, 20));
    // The second row starts 40 pixels down; the extra row is the sixth.
    const std::vector<QString> all = rows(QStringLiteral("ą€"));
    ASSERT_EQ(all.size(), 5u);
    // Row 2's first button comes after all of row 1's characters, as rows() lists them.
    const std::size_t firstOfRow2 = std::size_t(all[0].size());
    EXPECT_EQ(buttons[firstOfRow2].character, QStringLiteral("ö"));
    EXPECT_EQ(buttons[firstOfRow2].rect, QRect(0, 40, 20, 20));
    EXPECT_EQ(buttons.back().character, QStringLiteral("€"));
    EXPECT_EQ(buttons.back().rect, QRect(0, 180, 20, 20));
    // Without extra characters there are four rows, one fewer.
    EXPECT_EQ(rows(QString()).size(), 4u);
}

TEST(DiacriticsPalette, SettingsComeFromTheConfiguration)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("katalog.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DIAKRYTYKI]\nfont=DejaVu Sans\ndodatkowo=0105 0107\n");
    file.close();
    const Settings settings = read(TMultiIniFile(file.fileName()));
    EXPECT_EQ(settings.font, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(settings.extraCharacters, QStringLiteral("ąć"));
    // The INI names no keyboard program, and the default is looked for in the INI file's own
    // folder.
    EXPECT_EQ(settings.keyboardProgram, folder.path() + QStringLiteral("/unicode_keyboard.exe"));
}

// A click types the character at the caret of the field the user was in; the palette keeps no focus.
TEST(PaletteWindow, TypesIntoTheFocusedField)
{
    QWidget form;
    auto *field = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    // The field must hold the focus before the palette exists, since it is the click's target.
    field->setFocus();
    field->setText(QStringLiteral("Lodz"));
    field->setCursorPosition(1);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);

    Settings settings;
    settings.extraCharacters = QStringLiteral("ł");
    TOknoDiakrytyczne palette(settings);
    EXPECT_EQ(palette.windowTitle(), QStringLiteral("Znaki diakrytyczne"));
    palette.show();
    QToolButton *button = nullptr;
    for (QToolButton *b : palette.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("ł"))
            button = b;
    ASSERT_NE(button, nullptr);
    // The field gets the focus once more after the palette is shown, and events are processed
    // before the click.
    field->setFocus();
    QApplication::processEvents();
    button->click();
    // The ł goes in at the caret, position 1, between "L" and "odz".
    EXPECT_EQ(field->text(), QStringLiteral("Lłodz"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field); // the keyboard is back in the form
    // With KATALOG_SHOTS_DIR set, a picture of the palette is saved there.
    const QString folder = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (!folder.isEmpty())
        palette.grab().save(folder + QStringLiteral("/palette.png"));
}
