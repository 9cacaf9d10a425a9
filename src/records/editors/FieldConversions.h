#pragma once

#include <QChar>
#include <QString>

#include <optional>

// How the masked fields of a form turn a record's value into the text their mask shows
// (direction 1 of an editor's conversion) and the text back into the value (direction 0). The
// shown texts are the mask's text without its literals, as the control gives it with trailing
// blanks removed.

// DATE: stored YYYYMMDD, shown DDMMYYYY (the mask "99.99.9999;0; " supplies the dots).
namespace DateField {

QString shown(const QString &stored);
// An empty text stays empty; a short one is padded with blanks first.
QString stored(const QString &shown);
// The error a stored value gets when the field is left, or none: "Data powinna mieć postać
// DD.MM.RRRR" for a value that is not eight characters without blanks, "Błędna data \"DD.MM.RRRR\""
// for one that is no day of the calendar. An empty value is no error.
std::optional<QString> error(const QString &stored);

} // namespace DateField

// NUMBER: `width` characters in all (the sign place and the decimal character included),
// `decimals` digits after the decimal character, which is the server generation's ("." or ",").
// The stored form is the number right-aligned in the width.
struct NumberFormat {
    int width = 10;
    int decimals = 0;
    bool signPlace = false;
    QChar decimalCharacter = u'.';

    QString shown(const QString &stored) const;
    QString stored(const QString &shown) const;
    // A negative value is shown in red.
    static bool isNegative(const QString &shown) { return shown.trimmed().startsWith(u'-'); }
};

// SPIN: an integer from `minimum` to `maximum`, stored right-aligned in `digits` characters.
struct SpinRange {
    int digits = 10;
    int minimum = 1;
    int maximum = 10000;

    // The value a spin editor starts with when it is built: the record's value when it is a
    // number (held in the range), otherwise the minimum, or 0 when the range holds 0 and the
    // minimum is negative.
    int valueOnBuild(const QString &stored) const;
    // On a refresh a value that is no number gives the minimum.
    int valueOnRefresh(const QString &stored) const;
    QString stored(int value) const;
};
