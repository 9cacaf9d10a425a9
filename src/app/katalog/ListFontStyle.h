// The index list's font as the settings keep it: a family, a size in points and the style as the
// letters "B", "I", "U" and "S" for bold, italic, underline and strike-out.
#pragma once

#include <QFont>
#include <QString>

inline QString listFontStyleLetters(const QFont &font)
{
    QString letters;
    if (font.bold())
        letters += u'B';
    if (font.italic())
        letters += u'I';
    if (font.underline())
        letters += u'U';
    if (font.strikeOut())
        letters += u'S';
    return letters;
}

inline void applyListFontStyle(QFont &font, const QString &letters)
{
    font.setBold(letters.contains(u'B'));
    font.setItalic(letters.contains(u'I'));
    font.setUnderline(letters.contains(u'U'));
    font.setStrikeOut(letters.contains(u'S'));
}

// The kept font over the program's default; an empty family or a size of 0 keeps the default's.
inline void applyListFont(QFont &font, const QString &family, int pointSize, const QString &styleLetters)
{
    if (!family.isEmpty())
        font.setFamily(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    applyListFontStyle(font, styleLetters);
}
