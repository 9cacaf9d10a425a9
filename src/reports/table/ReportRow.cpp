/*
 * Reads a data row by walking its "&" markers; each pair runs to the next "&" and splits at its
 * first "=". Values are unescaped after lookup, which is why a literal "&" must travel escaped.
 */
#include "reports/table/ReportRow.h"

#include "reports/table/ReportDescription.h"

namespace ReportRow {

bool endsGroup(QStringView row)
{
    return row.startsWith(QLatin1Char('*'));
}

QString rawValue(QStringView row, QStringView name)
{
    qsizetype at = row.indexOf(QLatin1Char('&'));
    while (at >= 0) {
        const qsizetype next = row.indexOf(QLatin1Char('&'), at + 1);
        const QStringView pair = row.mid(at + 1, (next < 0 ? row.size() : next) - at - 1);
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // The first pair with that name wins. Names are compared case-sensitively, and a pair
        // without "=" is skipped.
        if (equals >= 0 && pair.left(equals) == name)
            return pair.mid(equals + 1).toString();
        at = next;
    }
    return {};
}

QString unescape(QString text)
{
    // Built once from the view so that replace can take a QString.
    static const QString escaped = kEscapedAmpersand.toString();
    return text.replace(escaped, QStringLiteral("&"));
}

QString value(QStringView row, QStringView name)
{
    return unescape(rawValue(row, name));
}

double number(QStringView row, QStringView name)
{
    // Blanks around the value are ignored; an absent or non-numeric value gives 0.
    return reportNumber(value(row, name).trimmed());
}

} // namespace ReportRow
