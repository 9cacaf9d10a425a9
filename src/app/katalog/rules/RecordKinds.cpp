/*
 * Turns the catalogue's kind parameters into the kinds offered for new records, and finds the kind
 * a record key carries. Both functions are pure.
 */
#include "app/katalog/rules/RecordKinds.h"

QList<RecordKind> RecordKindsOf(const QString &forms, const QString &recordFiles)
{
    // forms wins whenever it is not empty; recordFiles is read only in its place.
    const QString &text = forms.isEmpty() ? recordFiles : forms;
    QList<RecordKind> kinds;
    if (!text.contains(QLatin1Char('|'))) {
        for (const QChar letter : text)
            kinds.append({QString(letter), QString(letter)});
        return kinds;
    }
    const QStringList parts = text.split(QLatin1Char('|'));
    // Parts are taken two at a time: "K|Książka|C" yields (K, Książka) and (C, C), while
    // "K|Książka|" leaves an empty last part, which is skipped.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (i + 1 < parts.size())
            kinds.append({parts[i], parts[i + 1]});
        else if (!parts[i].isEmpty()) // what follows the last "|" of a list ending in a kind alone
            kinds.append({parts[i], parts[i]});
    }
    return kinds;
}

QString RecordKindOfKey(const QString &key, DatabaseType type)
{
    if (key.isEmpty())
        return {};
    const QChar first = key.front();
    if (type == DatabaseType::Vesk1 && (first == QLatin1Char(' ') || (first >= QLatin1Char('0') && first <= QLatin1Char('9'))))
        return {};
    return QString(first);
}
