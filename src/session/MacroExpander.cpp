/*
 * Holds macros compared ignoring case, where the first definition wins. Replaces "%name%" pairs in
 * a text with macro or environment values in one left-to-right pass.
 */
#include "session/MacroExpander.h"

#include <QtGlobal>

void MacroExpander::define(const QString &name, const QString &value)
{
    const QString key = name.toCaseFolded();
    // A later definition in other case, such as "ini" after "INI", is ignored, and names() keeps
    // the first spelling.
    if (m_values.contains(key))
        return;
    m_values.insert(key, value);
    m_names.append(name);
}

bool MacroExpander::isDefined(const QString &name) const
{
    return m_values.contains(name.toCaseFolded());
}

QString MacroExpander::value(const QString &name) const
{
    const auto found = m_values.constFind(name.toCaseFolded());
    if (found != m_values.cend())
        return found.value();
    // An empty name or one with "=" or a zero cannot name an environment variable.
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QChar(0)))
        return QString();
    // The name is converted to the local 8-bit encoding for the lookup. An unset variable gives an
    // empty text.
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString MacroExpander::expand(const QString &text) const
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // Example: "a%X%b%" with X = "1" gives "a1b%", with the lone last "%" copied; "%%" asks
        // for the empty name.
        if (close < 0) {
            result += QStringView(text).mid(position);
            return result;
        }
        result += QStringView(text).mid(position, open - position);
        result += value(text.mid(open + 1, close - open - 1));
        position = close + 1;
    }
}
