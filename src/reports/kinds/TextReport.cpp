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

// A line of dashes or equals signs only (three or more) ruling a heading off a table.
bool isRule(const QString &line)
{
    const QString text = line.trimmed();
    return text.size() >= 3 && (text.count(QLatin1Char('-')) == text.size() || text.count(QLatin1Char('=')) == text.size());
}

} // namespace

bool linesUpColumns(const QStringList &lines)
{
    int gaps = 0;
    bool ruled = false;
    for (const QString &line : lines) {
        if (hasColumnGap(line))
            ++gaps;
        ruled = ruled || isRule(line);
        if (gaps >= 2 || (gaps >= 1 && ruled))
            return true;
    }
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
