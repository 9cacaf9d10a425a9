#pragma once

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

// An edit mask of a masked field, as form descriptions write it: the mask text, ";", a flag that
// says whether the literals belong to the field's text ("1") or not ("0"), ";" and the blank
// character that stands in an empty place, as in "99.99.9999;0; ". Without the two further parts
// the literals are kept and the blank is "_".
//
// In the mask text:
//   0  a digit, required          9  a digit, optional          #  a digit or a sign, optional
//   L  a letter, required         l  a letter, optional
//   A  a letter or digit, required a  a letter or digit, optional
//   C  any character, required    c  any character, optional
//   >  what follows in upper case <  in lower case              <> neither
//   \  the next character is a literal                          !  accepted and left alone
// Every other character is a literal shown in its place. A field's "9" may stay empty; its text is
// the characters of the places in order, a blank for an empty place, with or without the
// literals as the flag says.
class EditMask
{
public:
    enum class Accepts { Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };

    // One place of the edited text: a literal, or a place the user fills.
    struct Place {
        bool literal = false;
        QChar character;  // the literal
        Accepts accepts = Accepts::Any;
        bool required = false;
        Case letterCase = Case::Keep;
    };

    EditMask() = default;
    explicit EditMask(const QString &mask);

    const std::vector<Place> &places() const { return m_places; }
    bool keepsLiterals() const { return m_keepLiterals; }
    QChar blank() const { return m_blank; }
    bool isEmpty() const { return m_places.empty(); }

    // What the control shows for a field's text: every literal in its place, the text's
    // characters in the places to fill (a character a place does not accept leaves it blank), the
    // blank character in the places left over.
    QString editText(const QString &text) const;
    // The field's text of what the control shows: the places' characters (a blank character
    // becomes a space), with the literals when the mask keeps them.
    QString text(const QString &editText) const;

    // Whether the place at this position of the edit text takes the character, and the character
    // as the place stores it (in the place's case).
    bool accepts(int position, QChar character) const;
    QChar stored(int position, QChar character) const;

    // Typing one character at a position of the edit text: the character goes into the first
    // place to fill at or after the position (a literal typed where a literal stands, or stands
    // ahead, moves past it). Gives the edit text and the caret after it, or nothing when the
    // character is refused.
    struct Typed {
        QString editText;
        int caret = 0;
    };
    std::optional<Typed> type(const QString &editText, int position, QChar character) const;
    // Blanks the places between two positions; literals stay.
    QString erase(const QString &editText, int from, int to) const;
    // The first place to fill at or after the position (the end when there is none).
    int nextPlace(int position) const;

private:
    std::vector<Place> m_places;
    bool m_keepLiterals = true;
    QChar m_blank = u'_';
};
