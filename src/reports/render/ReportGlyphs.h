#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

#include <optional>
#include <vector>

// The glyphs of one report font, for laying out report texts without shaping them anew each
// time. Report texts are overwhelmingly Latin (Polish, English, German titles and numbers); for
// them a glyph a character and its advance are all the layout there is, read once a character.
// A text with anything that needs shaping (combining marks, scripts other than Latin, Greek and
// Cyrillic, control characters) or a character the font lacks (which would come from another
// font) is left to Qt's text layout: run() answers none.
class ReportGlyphs
{
public:
    explicit ReportGlyphs(const QFont &font);

    const QFont &font() const { return m_font; }

    // The glyphs of the text from x = 0 on the baseline, and the text's width; none when the text
    // needs Qt's layout.
    struct Run {
        QGlyphRun glyphs;
        double width = 0;
    };
    std::optional<Run> run(const QString &text);
    // The width of the text, or none when it needs Qt's layout.
    std::optional<double> width(const QString &text);

    // Whether the text is one this class lays out: every character in the scripts named above.
    static bool isSimpleText(const QString &text);

private:
    struct Glyph {
        quint32 index = 0;
        double advance = 0;
        bool usable = false;
        bool known = false; // read from the font already
    };
    const Glyph &glyph(char16_t c);
    Glyph read(char16_t c) const;

    // The characters report texts are made of, up to the end of Cyrillic, in a table; others in
    // a hash.
    static constexpr char16_t kTabled = 0x0530;

    QFont m_font;
    QRawFont m_raw;
    std::vector<Glyph> m_table;
    QHash<char16_t, Glyph> m_others;
};
