/*
 * Picks one of three Polish noun forms from a count's last one and two digits, then writes the
 * count and the noun; records() is count() with fixed nouns.
 */
#include "session/messages/PolishPlural.h"

namespace PolishPlural {

Form formOf(qint64 count)
{
    // Negating in unsigned arithmetic gives the minimum qint64 its magnitude without overflow.
    const quint64 n = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    if (n == 1)
        return Form::One;
    const quint64 units = n % 10;
    const quint64 tens = n % 100;
    // 22 gives Few, 12 and 112 give Many.
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return Form::Few;
    return Form::Many;
}

QString count(qint64 count, const QString &one, const QString &few, const QString &many)
{
    const Form form = formOf(count);
    return QString::number(count) + QLatin1Char(' ') + (form == Form::One ? one : form == Form::Few ? few : many);
}

QString records(qint64 count)
{
    return PolishPlural::count(count, QStringLiteral("rekord"), QStringLiteral("rekordy"), QStringLiteral("rekordów"));
}

} // namespace PolishPlural
