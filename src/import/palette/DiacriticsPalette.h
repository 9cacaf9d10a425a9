#pragma once

#include <QRect>
#include <QString>

#include <vector>

class TMultiIniFile;

// The characters of the diacritics palette and where their buttons stand: pairs one above the
// other (usually a letter and its capital), each pair a column to the right of the one before,
// five rows of letters and, when the configuration names any, a row of extra characters.
namespace DiacriticsPalette {

constexpr int kButton = 20;  // a button's side, in pixels
constexpr int kRowStep = 40; // two buttons high

struct Settings {
    QString font = QStringLiteral("Tahoma");
    QString extraCharacters;
    QString keyboardProgram; // expanded
};

// "DIAKRYTYKI": "font", "dodatkowo" (hexadecimal code points) and "exe" (the outside keyboard
// program, by default "%INI%unicode_keyboard.exe").
Settings read(const TMultiIniFile &configuration);

// Hexadecimal digits accumulate a code point; any other character ends it, and a value above 0
// becomes one character (two for one beyond the basic plane).
QString extraCharacters(const QString &codes);

// The rows of characters, the extra row last when there is one.
std::vector<QString> rows(const QString &extraCharacters);

struct Button {
    QString character;
    QRect rect;
};
std::vector<Button> layout(const QString &extraCharacters);

} // namespace DiacriticsPalette
