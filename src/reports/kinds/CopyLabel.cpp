/*
 * Builds the fixed description and the single row of a copy's bar code label; row sets the
 * "&cyfry" flag that the description's WHEN/EXCEPT pair uses to choose one of its two BAR lines.
 */
#include "reports/kinds/CopyLabel.h"

namespace CopyLabel {

namespace {

QString value(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("\x1b" "1"));
}

bool allDigits(const QString &text)
{
    // An empty identifier does not count as all digits, so it takes the EXCEPT line.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QStringList description()
{
    // The code's box stays 10 units inside the frame; the painters keep the quiet zones inside it.
    return {
        QStringLiteral("[REPORT 400 ALIGN=WIDTH 50 ORIENTATION=PORTRAIT LEFT=3 RIGHT=3 TOP=3 BOTTOM=3]"),
        QStringLiteral("[LINE 200]"),
        QStringLiteral("BOX 0 0 400 200"),
        QStringLiteral("TEXT &dane 200 8 CENTER FONT=Courier_New BOLD SIZE=22 LIMIT 380"),
        QStringLiteral("BAR &kod 10 40 380 110 WHEN &cyfry"),
        QStringLiteral("BAR &kod 10 40 380 110 MODE=7 EXCEPT &cyfry"),
        QStringLiteral("TEXT &kod 200 160 CENTER SIZE=16"),
        QStringLiteral("[END]"),
    };
}

QString row(const QString &identifier, const QString &data)
{
    const QString id = identifier.trimmed();
    // For example, identifier " 00123 " and data "A&B" give "&kod=00123&dane=A", then ESC "1",
    // then "B&cyfry=T".
    QString out = QStringLiteral("&kod=") + value(id) + QStringLiteral("&dane=") + value(data.trimmed());
    if (allDigits(id))
        out += QStringLiteral("&cyfry=T");
    return out;
}

} // namespace CopyLabel
