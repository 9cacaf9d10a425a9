#pragma once

#include "session/catalogue/DescriptionTypes.h"

#include <QList>
#include <QString>

// The "Zapytanie" → "Elementarne" menu: one item a search criterion, except the criteria whose
// options contain "N".
struct CriterionItem {
    int criterion = -1; // index into the description's criteria
    QString caption;    // the criterion's name
    // A criterion of type "INDEX" asks the ordinary question over an index; any other type asks its
    // special question.
    bool ordinaryQuestion = true;
};

QList<CriterionItem> ElementaryQueryItems(const QList<vesk_criterium> &criteria);
