/*
 * Expands macro expressions in one left-to-right pass over their items, appending each item's text
 * to the output. An item that cannot be read ends the pass: the output so far is returned and the
 * problem is reported. reportMacroNames uses the same item boundaries to list the "&" names
 * without expanding anything.
 */
#include "reports/table/ReportMacros.h"

#include "reports/table/ReportRow.h"

#include <QStringList>

namespace {

bool isItemStart(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('%') || c == QLatin1Char('&');
}

// An item runs from just after its leading character to the next "#", "%" or "&", or to the end.
qsizetype itemEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && !isItemStart(text[from]))
        ++from;
    return from;
}

} // namespace

QString expandReportMacro(QStringView expression, const ReportMacroContext &context, QString *problem)
{
    QString out;
    qsizetype at = 0;
    while (at < expression.size()) {
        const QChar kind = expression[at];
        if (kind == QLatin1Char('#') || kind == QLatin1Char('&')) {
            // Example: "#Page_%P" gives the body "Page_", which appends "Page ", and the loop
            // resumes at "%P".
            const qsizetype end = itemEnd(expression, at + 1);
            const QStringView body = expression.mid(at + 1, end - at - 1);
            if (kind == QLatin1Char('#'))
                out += body.toString().replace(QLatin1Char('_'), QLatin1Char(' '));
            else
                out += ReportRow::value(context.row, body);
            at = end;
            continue;
        }
        // A "%" as the last character has no letter after it and falls through to the problem.
        if (kind == QLatin1Char('%') && at + 1 < expression.size()) {
            const QChar what = expression[at + 1];
            if (what == QLatin1Char('%')) {
                out += QLatin1Char('%');
                at += 2;
                continue;
            }
            QString value;
            if (what == QLatin1Char('D'))
                value = context.now.date().toString(QStringLiteral("dd.MM.yyyy"));
            else if (what == QLatin1Char('P'))
                value = QString::number(context.page);
            else if (what == QLatin1Char('T'))
                value = context.now.time().toString(QStringLiteral("HH:mm:ss"));
            // A letter other than D, P and T leaves the value null, and the expansion stops.
            if (!value.isNull()) {
                out += value;
                at += 2; // text after the two characters is read as an item of its own
                continue;
            }
        }
        // This is also reached by text that starts with none of the three item characters: "abc"
        // expands to an empty string with the problem "abc".
        if (problem)
            *problem = QStringLiteral("Błędne makrowyrażenie: ") + expression.mid(at).toString();
        break;
    }
    return out;
}

QStringList reportMacroNames(QStringView expression)
{
    QStringList names;
    // Each "&" starts a name ending at the next item character, so "&a#x&b" yields "a" and "b".
    for (qsizetype at = expression.indexOf(QLatin1Char('&')); at >= 0; at = expression.indexOf(QLatin1Char('&'), at + 1))
        names << expression.mid(at + 1, itemEnd(expression, at + 1) - at - 1).toString();
    return names;
}
