/*
 * Builds the Interleaved 2 of 5 symbol as a string of modules and turns it into pixel rectangles.
 * modules() makes the symbol: a start pattern, then each pair of digits, then a stop pattern.
 * bars() checks the text, takes that string, spreads it with the quiet zones over the box through
 * BarLayout, and merges each run of black modules into one rectangle.
 */
#include "reports/barcode/Interleaved25Painter.h"

#include "reports/barcode/BarLayout.h"

#include <cmath>

namespace Interleaved25Painter {

namespace {

// Bars or spaces of a digit, "1" wide and "0" narrow.
const char *pattern(QChar c)
{
    static const char *const kPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                              "10100", "01100", "00011", "10010", "01010"};
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? kPatterns[u - u'0'] : kPatterns[0];
}

void bar(QString &out, bool wide) { out += wide ? QStringLiteral("111111") : QStringLiteral("11"); }
void space(QString &out, bool wide) { out += wide ? QStringLiteral("0000000") : QStringLiteral("000"); }

} // namespace

QString modules(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString digits = text;
    if (digits.size() % 2 != 0)
        digits.prepend(u'0');
    QString out;
    bar(out, false);
    space(out, false);
    bar(out, false);
    space(out, false);
    // The text has an even length here, so digits.at(i + 1) always exists.
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const char *bars = pattern(digits.at(i));
        const char *spaces = pattern(digits.at(i + 1));
        // The first digit of the pair sets the widths of five bars and the second digit sets the
        // five spaces between them, so the two digits alternate bar, space, bar and so on.
        for (int k = 0; k < 5; ++k) {
            bar(out, bars[k] == '1');
            space(out, spaces[k] == '1');
        }
    }
    bar(out, true);
    space(out, false);
    bar(out, false);
    return out;
}

bool bars(const QString &text, double left, double top, double width, double height, QList<QRectF> &out, QString *error)
{
    // The text is checked in full before anything is drawn, so a refused text leaves out empty.
    out.clear();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            if (error)
                *error = QStringLiteral("Barcode must be numeric");
            return false;
        }
    }
    const QString all = modules(text);
    if (all.isEmpty())
        return true;
    // The modules counted are the symbol's own plus kQuietModules on both sides. The start pattern
    // takes 10 of them and the stop pattern 11.
    const BarLayout layout = BarLayout::inside(left, width, all.size() + 2 * kQuietModules);
    const double barTop = std::round(top);
    const double barHeight = std::round(top + height) - barTop;
    qsizetype i = 0;
    // Each run of "1"s becomes one rectangle, so two black modules side by side never leave a
    // rounding gap between them.
    while (i < all.size()) {
        if (all.at(i) != u'1') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < all.size() && all.at(end) == u'1')
            ++end;
        // Black modules i .. end - 1.
        const double from = layout.edge(double(kQuietModules + i));
        const double to = layout.edge(double(kQuietModules + end));
        // A run whose rounded edges fall on the same pixel is dropped, because it would be a
        // rectangle with no width.
        if (to > from)
            out.append(QRectF(from, barTop, to - from, barHeight));
        i = end;
    }
    return true;
}

} // namespace Interleaved25Painter
