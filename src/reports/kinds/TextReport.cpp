#include "reports/kinds/TextReport.h"

namespace TextReport {

namespace {

// A TAB, or two blanks or more with a word before and after them.
bool hasColumnGap(const QString &line)
{
    const QString text = line.trimmed();
    if (text.contains(QLatin1Char('\t')))
        return true;
    return text.contains(QLatin1String("  "));
}

} // namespace

bool linesUpColumns(const QStringList &lines)
{
    int gaps = 0;
    for (const QString &line : lines)
        if (hasColumnGap(line) && ++gaps >= 2)
            return true;
    return false;
}

bool isEmpty(const QStringList &lines)
{
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace TextReport
