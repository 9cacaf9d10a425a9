/*
 * Turns a parsed list of display-markup elements into positioned items for one cell. A Placer is
 * visited with each element in order and keeps a pen position, the current font, colour and
 * margin, and a right limit that pictures pull leftwards. Text and links are wrapped into runs
 * broken at blanks, and pictures go in right-to-left rows or columns or are stacked downwards.
 * Each placed rectangle grows the content height. readableText flattens the placed items back into
 * one line.
 */
#include "browse/CellLayout.h"

#include <algorithm>
#include <cmath>

namespace CellLayout {
namespace {

using namespace DisplayMarkup;

// Positions the markup may ask for are kept within this many pixels, far beyond any cell.
constexpr int kFarthest = 1'000'000;

// Clamps wide intermediate sums to plus or minus kFarthest before narrowing to int, so large
// markup values cannot overflow.
int bounded(long long value)
{
    return int(std::clamp<long long>(value, -kFarthest, kFarthest));
}

// The placing state of one cell, reset for every cell.
class Placer
{
public:
    Placer(const Metrics &metrics, const TextMeasurer &measurer, PictureSizer &pictures)
        : m_metrics(metrics), m_measurer(measurer), m_pictures(pictures)
    {
        // Text stops 6 pixels short of the scroll bar, and pictures start from that same edge.
        m_rightLimit = metrics.cellWidth - metrics.scrollBarWidth - 6;
        m_pictureX = m_rightLimit;
        // A panel's first line starts at 0 instead of the default 1.
        if (metrics.panel)
            m_y = 0;
        // Sets the line height from the font height, so it must run after the metrics are stored.
        setFactor(1.0);
    }

    void operator()(const Text &text) { placeRun(text.text, Item::Kind::Text, {}); }
    void operator()(const Link &link) { placeRun(link.text, Item::Kind::Link, link.action); }
    void operator()(const LineBreak &)
    {
        // A line break moves one line down, but never above the bottom of stacked pictures, and
        // returns to the left margin.
        m_y = std::max(bounded(m_y + m_lineHeight), m_stackBottom);
        m_x = m_leftMargin;
    }
    void operator()(const TextColour &c) { m_colour = c.colour; }
    void operator()(const Background &c) { m_content.background = c.colour; }
    void operator()(const Style &s)
    {
        m_bold = s.bold;
        m_italic = s.italic;
    }
    void operator()(const SizeFactor &f) { setFactor(f.factor); }
    void operator()(const Margin &m)
    {
        // Outside panels the margin is in fifteenths of the font height: 30 with a 20-pixel font
        // gives 40 pixels. The result is never below 2 and also moves the pen.
        const double x = m_metrics.panel ? double(m.fifteenths) : double(m.fifteenths) * m_metrics.fontHeight / 15.0;
        m_leftMargin = m_x = std::max(2, int(std::lround(std::min(x, double(kFarthest)))));
    }
    void operator()(const LineTop &t) { m_y = std::clamp(t.y, -kFarthest, kFarthest); }
    void operator()(const PictureMode &m)
    {
        switch (m.mode) {
        // A row restarts at the cell's right edge under the lowest picture so far, disregarding
        // the narrowed limit. A column starts at the current right limit, from the top.
        case PictureMode::Mode::Row: // a new row of pictures below the earlier ones
            m_stacking = false;
            m_pictureX = m_metrics.cellWidth - m_metrics.scrollBarWidth - 6;
            m_pictureRowTop = m_picturesBottom;
            break;
        case PictureMode::Mode::Column: // a new column to the left of the earlier ones
            m_stacking = false;
            m_pictureX = m_rightLimit;
            m_pictureRowTop = 0;
            break;
        case PictureMode::Mode::Stack:
            m_stacking = true;
            // Stacked pictures go downwards from the current line's top.
            m_stackBottom = m_y;
            break;
        }
    }
    void operator()(const Picture &p)
    {
        Item item;
        item.kind = Item::Kind::Picture;
        item.action = p.action;
        item.picture = p;
        // Outside panels, a file picture whose action has this prefix gets a hint: the text after
        // the eight-character prefix, up to the first '|'.
        if (!m_metrics.panel && p.source == Picture::Source::File && p.action.startsWith(QStringLiteral("OPERACJA")))
            item.hint = p.action.mid(8).section(u'|', 0, 0);
        placePicture(std::move(item), m_stacking);
    }
    void operator()(const CheckMark &c)
    {
        Item item;
        item.kind = Item::Kind::CheckMark;
        item.action = c.action;
        // A check mark is sized as a file picture named by its file name, flagged as a check mark,
        // and is never stacked.
        item.picture = Picture{Picture::Source::File, c.action, c.fileName, {}};
        placePicture(std::move(item), false);
    }

    Content take() { return std::move(m_content); }

private:
    void setFactor(double factor)
    {
        // Sizes beyond any screen would only overflow the arithmetic below.
        m_factor = std::clamp(factor, 0.01, 100.0);
        // The line height is 1.3 font heights: a 20-pixel font at factor 1 gives 26.
        m_lineHeight = int(std::lround(m_metrics.fontHeight * 1.3 * m_factor));
    }

    Font font() const { return {int(std::lround(m_metrics.fontHeight * m_factor)), m_bold, m_italic}; }

    void newLine()
    {
        m_y = bounded(m_y + m_lineHeight);
        m_x = m_leftMargin;
    }

    void addRun(const QString &text, int width, Item::Kind kind, const QString &action)
    {
        if (text.isEmpty())
            return;
        Item item;
        item.kind = kind;
        item.font = font();
        // Each run takes the full line height, whatever its font.
        item.rect = QRect(m_x, m_y, width, m_lineHeight);
        item.text = text;
        // Links are drawn blue regardless of the current text colour.
        item.colour = kind == Item::Kind::Link ? kBlue : m_colour;
        item.action = action;
        grow(item.rect);
        m_content.items.push_back(std::move(item));
    }

    // The longest prefix of whole words (ending before a blank) that fits in `room`; -1 for none.
    qsizetype wordsThatFit(const QString &run, const Font &f, int room) const
    {
        qsizetype best = -1;
        // Measures each prefix that ends before a blank and stops at the first that overflows, so
        // the result is the last blank that still fits.
        for (qsizetype blank = run.indexOf(u' '); blank >= 0; blank = run.indexOf(u' ', blank + 1)) {
            if (m_measurer.width(run.left(blank), f) > room)
                break;
            best = blank;
        }
        return best;
    }

    // How many characters of the word fit in `room`; at least one, so that the run moves on.
    qsizetype charactersThatFit(const QString &word, const Font &f, int room) const
    {
        qsizetype n = 1;
        // Grows one character at a time; the first character is taken even if it alone overflows.
        while (n < word.size() && m_measurer.width(word.left(n + 1), f) <= room)
            ++n;
        return n;
    }

    void placeRun(QString run, Item::Kind kind, const QString &action)
    {
        const Font f = font();
        while (!run.isEmpty()) {
            const int room = m_rightLimit - m_x;
            const int whole = m_measurer.width(run, f);
            // The whole remaining run fits: one item is added, the pen moves right, and the run
            // ends.
            if (whole <= room) {
                addRun(run, whole, kind, action);
                m_x += whole;
                return;
            }
            // Otherwise the run breaks at the last fitting blank; a blank at position 0 counts as
            // no break.
            if (const qsizetype blank = wordsThatFit(run, f, room); blank > 0) {
                const QString part = run.left(blank);
                addRun(part, m_measurer.width(part, f), kind, action);
                run = run.mid(blank + 1); // the blank at the break is dropped
                newLine();
                continue;
            }
            if (m_x > m_leftMargin) {
                newLine(); // not even the first word fits here: try it on a line of its own
                continue;
            }
            // A word wider than the whole line is cut where it reaches the limit.
            const qsizetype wordEnd = run.indexOf(u' ');
            const QString word = wordEnd < 0 ? run : run.left(wordEnd);
            // Only the first word is measured, so the cut falls inside it and the remainder
            // continues on the next line.
            const qsizetype n = charactersThatFit(word, f, room);
            const QString part = run.left(n);
            addRun(part, m_measurer.width(part, f), kind, action);
            run = run.mid(n);
            newLine();
        }
    }

    void placePicture(Item item, bool stacked)
    {
        // Negative sizes from the sizer are raised to 0.
        const QSize size = m_pictures.size(item.picture, item.kind == Item::Kind::CheckMark).expandedTo(QSize(0, 0));
        if (stacked) {
            // Stacked pictures sit against the right limit, each 2 pixels below the previous one,
            // and they do not narrow the text.
            item.rect = QRect(bounded(m_rightLimit - size.width()), m_stackBottom, size.width(), size.height());
            m_stackBottom = bounded(m_stackBottom + size.height() + 2);
        } else {
            // Row and column pictures go from right to left, 3 pixels apart. They pull the text's
            // right limit leftwards and raise the lowest picture bottom, plus 3 pixels, used by
            // the next row.
            item.rect = QRect(bounded(m_pictureX - size.width()), m_pictureRowTop, size.width(), size.height());
            m_pictureX = bounded(item.rect.left() - 3);
            m_rightLimit = std::min(m_rightLimit, m_pictureX);
            m_picturesBottom = std::max(m_picturesBottom, bounded(item.rect.top() + size.height() + 3));
        }
        grow(item.rect);
        m_content.items.push_back(std::move(item));
    }

    void grow(const QRect &r) { m_content.height = std::max(m_content.height, bounded(r.top() + r.height())); }

    const Metrics &m_metrics;
    const TextMeasurer &m_measurer;
    PictureSizer &m_pictures;
    Content m_content;

    // The pen starts 1 pixel down and 2 pixels in.
    int m_y = 1;
    int m_x = 2;
    int m_leftMargin = 2;
    int m_rightLimit = 0;
    int m_lineHeight = 0;
    double m_factor = 1.0;
    Colour m_colour = kBlack;
    bool m_bold = false;
    bool m_italic = false;
    bool m_stacking = false;
    int m_pictureX = 0;
    int m_pictureRowTop = 0;
    int m_picturesBottom = 0;
    int m_stackBottom = 0;
};

} // namespace

Content layOut(const std::vector<Element> &elements, const Metrics &metrics, const TextMeasurer &measurer,
               PictureSizer &pictures)
{
    // A fresh Placer for each call, so no placing state carries over between cells.
    Placer placer(metrics, measurer, pictures);
    for (const Element &element : elements)
        std::visit(placer, element);
    return placer.take();
}

QString readableText(const Content &content)
{
    QString text;
    const Item *previous = nullptr;
    for (const Item &item : content.items) {
        QString part;
        // Only texts, links and picture hints are read; check marks add nothing.
        if (item.kind == Item::Kind::Text || item.kind == Item::Kind::Link)
            part = item.text;
        else if (item.kind == Item::Kind::Picture)
            part = item.hint;
        if (part.trimmed().isEmpty())
            continue;
        // Runs that touch on one line are one word (a colour changed inside it).
        const bool joined = previous && previous->rect.top() == item.rect.top() && previous->rect.right() + 1 >= item.rect.left();
        // A blank separates runs unless they are joined or one side already has one. For example,
        // runs ending at x 99 and starting at x 100 on the same top are joined with no blank.
        // simplified() then folds whitespace runs.
        if (!text.isEmpty() && !joined && !text.endsWith(u' ') && !part.startsWith(u' '))
            text += u' ';
        text += part;
        previous = &item;
    }
    return text.simplified();
}

} // namespace CellLayout
