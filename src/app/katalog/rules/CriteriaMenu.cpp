/*
 * Builds the items of the elementary-query menu from the description's criteria. Each item keeps
 * its criterion's index in the full list, so a skipped "N" criterion leaves a gap in the indices
 * rather than shifting the ones after it.
 */
#include "app/katalog/rules/CriteriaMenu.h"

QList<CriterionItem> ElementaryQueryItems(const QList<vesk_criterium> &criteria)
{
    QList<CriterionItem> items;
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        const vesk_criterium &criterion = criteria[i];
        if (criterion.options.contains(QLatin1Char('N')))
            continue;
        items.append({int(i), criterion.name, criterion.type == QLatin1String("INDEX")});
    }
    return items;
}
