/*
 * Converts configuration text to int, bool and double and back. An absent value keeps the default,
 * and a number that does not parse keeps it too.
 */
#include "session/IniValue.h"

#include <QLocale>

#include <cmath>

namespace IniValue {

int toInteger(const std::optional<QString> &value, int defaultValue)
{
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool toBoolean(const std::optional<QString> &value, bool defaultValue)
{
    if (!value)
        return defaultValue;
    return value->trimmed() == QLatin1String("1");
}

double toFloat(const std::optional<QString> &value, double defaultValue)
{
    if (!value)
        return defaultValue;
    QString text = value->trimmed();
    // "1,5" becomes "1.5" before the C-locale parse, which accepts only ".".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    // Infinity and NaN keep the default even when the text parses.
    return ok && std::isfinite(number) ? number : defaultValue;
}

QString fromBoolean(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString fromFloat(double value)
{
    // The C locale and the shortest form write 0.1 as "0.1", with a point whatever the system's
    // locale, and the text reads back to the same double.
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace IniValue
