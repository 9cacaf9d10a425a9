/*
 * Reads and writes the parameter window's values text, and builds or filters entry lists for it.
 */
#include "records/editors/ParameterValues.h"

#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

namespace ParameterValues {

namespace {

const QString kBarMark = QStringLiteral("\x1b" "1");

} // namespace

Entries read(const QString &text)
{
    Entries entries;
    if (text == QLatin1String("||"))
        return entries;
    const QStringList items = text.split(u'|');
    // The final "|" leaves an empty last part that pairs with nothing and is dropped. An empty
    // text gives one part and no entries.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        // Only a pair with both name and value empty is skipped; an empty name with a value is
        // kept.
        if (items[i].isEmpty() && items[i + 1].isEmpty())
            continue;
        entries.emplace_back(items[i], QString(items[i + 1]).replace(kBarMark, QStringLiteral("|")));
    }
    return entries;
}

QString write(const Entries &entries)
{
    if (entries.empty())
        return QStringLiteral("||");
    QString text;
    for (const auto &[name, value] : entries)
        text += name + u'|' + QString(value).replace(u'|', kBarMark) + u'|';
    return text;
}

Entries of(const my_record &record)
{
    Entries entries;
    for (const auto &field : record.fields())
        entries.emplace_back(field->name(), field->value());
    return entries;
}

Entries boundBy(const Entries &entries, const QStringList &boundNames)
{
    Entries kept;
    for (const auto &entry : entries)
        for (const QString &pattern : boundNames)
            if (NamePatterns::matchesWildcard(pattern, entry.first)) {
                kept.push_back(entry);
                break;
            }
    return kept;
}

} // namespace ParameterValues
