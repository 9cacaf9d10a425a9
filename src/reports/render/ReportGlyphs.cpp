/*
 * Lays out simple report texts from cached glyphs and leaves every other text to Qt's text layout.
 * run() and width() first screen the whole text with isSimpleText(), then look up each character
 * through glyph(). glyph() reads a character from the raw font once, through read(), and keeps it
 * in the table for codes below kTabled, otherwise in the hash. Both answer none as soon as one
 * character is not simple or has no usable glyph, and the caller then falls back.
 */
#include "reports/render/ReportGlyphs.h"

#include <cmath>

// The table holds an unknown slot for every code below kTabled from the start, so glyph() indexes
// it directly.
ReportGlyphs::ReportGlyphs(const QFont &font) : m_font(font), m_raw(QRawFont::fromFont(font)), m_table(kTabled) {}

bool ReportGlyphs::isSimpleText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool simple = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x0300) // Latin
                            || (u >= 0x0370 && u < 0x0483) || (u >= 0x048A && u < 0x0530) // Greek, Cyrillic
                            || (u >= 0x2010 && u < 0x2028) || (u >= 0x2030 && u < 0x205F) // punctuation
                            || (u >= 0x20A0 && u < 0x20C0) || (u >= 0x2100 && u < 0x2150); // currency, letterlike
        if (!simple)
            return false;
    }
    return true;
}

ReportGlyphs::Glyph ReportGlyphs::read(char16_t c) const
{
    Glyph g;
    // Set before the lookup, so a character the font lacks is read once and afterwards answered
    // from the cache as unusable.
    g.known = true;
    const QChar ch(c);
    if (m_raw.isValid() && m_raw.supportsCharacter(ch)) {
        int count = 1;
        // Glyph index 0 is a font's missing glyph, so a character that maps to it counts as
        // unusable.
        if (m_raw.glyphIndexesForChars(&ch, 1, &g.index, &count) && count == 1 && g.index != 0) {
            QPointF advance;
            if (m_raw.advancesForGlyphIndexes(&g.index, &advance, 1, QRawFont::UseDesignMetrics)) {
                g.advance = advance.x();
                g.usable = true;
            }
        }
    }
    return g;
}

const ReportGlyphs::Glyph &ReportGlyphs::glyph(char16_t c)
{
    if (c < kTabled) {
        Glyph &g = m_table[c];
        if (!g.known)
            g = read(c);
        return g;
    }
    auto found = m_others.constFind(c);
    if (found != m_others.constEnd())
        return *found;
    return *m_others.insert(c, read(c));
}

std::optional<double> ReportGlyphs::width(const QString &text)
{
    if (!isSimpleText(text))
        return std::nullopt;
    double width = 0;
    for (const QChar c : text) {
        const Glyph &g = glyph(c.unicode());
        if (!g.usable)
            return std::nullopt;
        width += g.advance;
    }
    return width;
}

std::optional<ReportGlyphs::Run> ReportGlyphs::run(const QString &text)
{
    if (!isSimpleText(text))
        return std::nullopt;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    double x = 0;
    for (const QChar c : text) {
        const Glyph &g = glyph(c.unicode());
        if (!g.usable)
            return std::nullopt;
        indexes.append(g.index);
        // Whole device pixels: the glyphs stand where the exact advances put them, give or take
        // half a pixel, and a PDF page repeats the same few steps instead of fractions of them.
        positions.append(QPointF(std::round(x), 0));
        x += g.advance;
    }
    Run run;
    run.glyphs.setRawFont(m_raw);
    run.glyphs.setGlyphIndexes(indexes);
    run.glyphs.setPositions(positions);
    // The width is the unrounded sum of the advances, as in width(). Advances of 7.4 put three
    // glyphs at 0, 7 and 15 and give a width of 22.2.
    run.width = x;
    return run;
}
