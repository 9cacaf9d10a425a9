/*
 * Conversions for the date, number and spin editors. Each works only on its input and the format's
 * fields, and holds no state between calls.
 */
#include "records/editors/FieldConversions.h"

#include <QDate>

#include <algorithm>

namespace DateField {

QString shown(const QString &stored)
{
    // A stored value shorter than eight characters gives a shorter shown text, since mid and left
    // stop at the end.
    return stored.mid(6, 2) + stored.mid(4, 2) + stored.left(4);
}

QString stored(const QString &shown)
{
    if (shown.isEmpty())
        return shown;
    // Padding to eight keeps the pieces in place: a shown "0102" gives four blanks, then "02",
    // then "01", which error() reports as malformed.
    const QString padded = shown.leftJustified(8, u' ');
    return padded.mid(4, 4) + padded.mid(2, 2) + padded.left(2);
}

std::optional<QString> error(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    if (stored.size() != 8 || stored.contains(u' '))
        return QStringLiteral("Data powinna mieć postać DD.MM.RRRR");
    const QString written = stored.mid(6, 2) + u'.' + stored.mid(4, 2) + u'.' + stored.left(4);
    // fromString rejects a day the month does not have, which gives the second message.
    if (QDate::fromString(written, QStringLiteral("dd.MM.yyyy")).isValid())
        return std::nullopt;
    return QStringLiteral("Błędna data \"") + written + u'"';
}

} // namespace DateField

QString NumberFormat::shown(const QString &stored) const
{
    QString text = stored.trimmed();
    // Short texts are right-aligned to the width with a leading minus kept in front: "-5" in width
    // 5 becomes "-   5".
    if (text.size() < width) {
        if (text.startsWith(u'-'))
            text = u'-' + QString(width - text.size(), u' ') + text.mid(1);
        else
            text = text.rightJustified(width, u' ');
    }
    if (decimals > 0)
        text.remove(decimalCharacter);
    return text;
}

QString NumberFormat::stored(const QString &shown) const
{
    const auto withoutBlanks = [](QString text) { return text.remove(u' '); };
    if (decimals <= 0)
        return withoutBlanks(shown).rightJustified(width, u' ');
    // The shown text holds the mask's places without the decimal character: w - d - 1 for the
    // integer part and d for the fraction. Padded to all of them first, so that a text whose
    // fraction is still empty does not lend its integer digits to the fraction.
    const int integerPlaces = std::max(0, width - decimals - 1);
    // Width 8, decimals 2, shown "12345": the integer places take "12345", the empty fraction
    // becomes "00", stored "12345.00".
    const QString padded = shown.leftJustified(integerPlaces + decimals, u' ');
    const QString integer = withoutBlanks(padded.left(integerPlaces)).rightJustified(integerPlaces, u' ');
    const QString fraction = withoutBlanks(padded.right(decimals)).leftJustified(decimals, u'0');
    return integer + decimalCharacter + fraction;
}

int SpinRange::valueOnBuild(const QString &stored) const
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    if (ok)
        return std::clamp(value, minimum, std::max(minimum, maximum));
    // A blank value in the range -5..5 starts at 0; in 1..10 it starts at 1.
    return minimum < 0 && maximum >= 0 ? 0 : minimum;
}

int SpinRange::valueOnRefresh(const QString &stored) const
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    return ok ? std::clamp(value, minimum, std::max(minimum, maximum)) : minimum;
}

QString SpinRange::stored(int value) const
{
    // rightJustified does not truncate, so a value longer than `digits` is stored whole.
    return QString::number(value).rightJustified(digits, u' ');
}
