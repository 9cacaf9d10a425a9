#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// The small markup in which the server writes the display lines of index entries: plain text with
// commands that start with ESC and end with SUB (or at the end of the line). Reading it gives the
// cell's drawing instructions in order; placing them (word wrap, pictures at the right) is the
// cell's job, which knows its fonts and width.
namespace DisplayMarkup {

// A colour as the servers write it: 0x00BBGGRR.
using Colour = quint32;
constexpr Colour kBlack = 0x000000;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kGreen = 0x008000;
constexpr Colour kLime = 0x00FF00;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kYellow = 0x00FFFF;
constexpr Colour kWhite = 0xFFFFFF;

struct Text {
    QString text; // shown as it stands ("&" is no accelerator here)
    bool operator==(const Text &) const = default;
};
struct LineBreak {
    bool operator==(const LineBreak &) const = default;
};
struct TextColour {
    Colour colour;
    bool operator==(const TextColour &) const = default;
};
struct Background {
    Colour colour;
    bool operator==(const Background &) const = default;
};
struct Style {
    bool bold = false;
    bool italic = false;
    bool operator==(const Style &) const = default;
};
struct SizeFactor {
    double factor;
    bool operator==(const SizeFactor &) const = default;
};
// X: the left margin in fifteenths of the font height.
struct Margin {
    int fifteenths;
    bool operator==(const Margin &) const = default;
};
// Y: the top of the current text line, in pixels.
struct LineTop {
    int y;
    bool operator==(const LineTop &) const = default;
};
struct PictureMode {
    enum class Mode { Row, Column, Stack } mode; // H, V, L
    bool operator==(const PictureMode &) const = default;
};
struct Picture {
    enum class Source { File, Inline } source;
    QString action;    // empty: the picture does nothing when clicked
    QString fileName;  // in the picture folder (File)
    QByteArray bytes;  // a JPEG picture (Inline)
    bool operator==(const Picture &) const = default;
};
struct Link {
    QString action;
    QString text;
    bool operator==(const Link &) const = default;
};
// A check mark: a picture shown only while the data source says the action is checked.
struct CheckMark {
    QString action;
    QString fileName;
    bool operator==(const CheckMark &) const = default;
};

using Element = std::variant<Text, LineBreak, TextColour, Background, Style, SizeFactor, Margin, LineTop,
                             PictureMode, Picture, Link, CheckMark>;

// Where the markup is read: the display lines of index entries, or a form's PANEL, which knows no
// check marks ("?") and no identified pictures ("J"), and no hexadecimal runs in inline data.
enum class Dialect { Index, Panel };

// Reads the display lines of one entry, in order. Lines do not break by themselves: only the
// line-break command does.
std::vector<Element> parse(const QStringList &lines, Dialect dialect = Dialect::Index);

// The bytes of inline picture data: ESC "1" … ESC "5" stand for 0x00, 0x1A, 0x1B, 0x0D and "|",
// ESC "H" starts hexadecimal pairs up to the next ESC (not in a panel's data).
QByteArray unescapeInlineData(const QByteArray &data, Dialect dialect = Dialect::Index);

// Which line of an entry holds its display text, by index code (modulo 128); 0 when the index has
// none.
int displayLineOf(int indexCode);

} // namespace DisplayMarkup
