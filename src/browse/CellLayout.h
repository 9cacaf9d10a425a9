#pragma once

#include "browse/DisplayMarkup.h"

#include <QRect>
#include <QSize>

#include <vector>

// Places the drawing instructions of one entry in its cell: text runs wrapped at blanks before the
// right limit, links, and pictures stacked at the right edge (or in a column below each other),
// which push the right limit of the text leftwards. The fonts and the pictures are measured by the
// caller, so that the placing is the same on every platform and testable without windows.
namespace CellLayout {

struct Font {
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font &) const = default;
};

// Measures text in the cell's font family.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual int width(const QString &text, const Font &font) const = 0;
};

// Gives the size of a picture (loading it when it must); an empty size for a picture that could not
// be loaded. Check marks come from the program's own pictures; other file pictures may have to be
// fetched first.
class PictureSizer
{
public:
    virtual ~PictureSizer() = default;
    virtual QSize size(const DisplayMarkup::Picture &picture, bool checkMark) = 0;
};

struct Metrics {
    int cellWidth = 0;
    int scrollBarWidth = 0; // the system's vertical scroll-bar width
    int fontHeight = 0;     // of the cell's font, in pixels
    // A form's PANEL: the first line at the very top, X in pixels, pictures without hints.
    bool panel = false;
};

struct Item {
    enum class Kind { Text, Link, Picture, CheckMark } kind = Kind::Text;
    QRect rect;
    QString text;
    DisplayMarkup::Colour colour = DisplayMarkup::kBlack;
    Font font;
    QString action; // links, pictures with an action, check marks
    QString hint;   // shown over the picture
    DisplayMarkup::Picture picture; // pictures and check marks
};

struct Content {
    std::vector<Item> items;
    DisplayMarkup::Colour background = DisplayMarkup::kWhite;
    int height = 0; // the lowest bottom of anything placed
};

Content layOut(const std::vector<DisplayMarkup::Element> &elements, const Metrics &metrics,
               const TextMeasurer &measurer, PictureSizer &pictures);

// The cell's text as one line, for what reads it aloud (the accessibility layer): the runs in
// reading order, a blank between runs apart or on another line, a picture's hint in its place.
QString readableText(const Content &content);

// The colour of a selected cell: the background without its red component.
constexpr DisplayMarkup::Colour selectedColour(DisplayMarkup::Colour background)
{
    return background & 0xFFFF00;
}

} // namespace CellLayout
