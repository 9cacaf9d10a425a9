/*
 * Finds the catalogue records an incoming record duplicates by asking a CatalogueLookup in two
 * rounds. First each identifier from identifiersOf is searched through the best criterion the
 * catalogue declares, one query per distinct text, gathering at most kMostCandidates numbers. Then
 * each candidate is read and kept only when one of its own identifiers is sameAs an incoming one.
 * m_error holds the reason for the last failure until the next find.
 */
#include "import/duplicates/DuplicateFinder.h"

#include "browse/query/QueryTexts.h"
#include "import/marc/Repeatability.h"

#include <algorithm>

QStringList DuplicateFinder::criteriaFor(const QString &tag)
{
    // Catalogues name the criterion of their identifier index in several ways; one of numbers
    // in general serves every kind.
    QStringList names;
    // The tag-specific name comes first, then the general ones. For "020" the list is ISBN,
    // Identyfikator, Identyfikatory, Numer; a tag with no entry gets only the three general names.
    if (tag == QLatin1String("020"))
        names << QStringLiteral("ISBN");
    else if (tag == QLatin1String("022"))
        names << QStringLiteral("ISSN");
    else if (tag == QLatin1String("010"))
        names << QStringLiteral("LCCN");
    else if (tag == QLatin1String("001"))
        names << QStringLiteral("Numer kontrolny");
    names << QStringLiteral("Identyfikator") << QStringLiteral("Identyfikatory") << QStringLiteral("Numer");
    return names;
}

QString DuplicateFinder::queryFor(const QString &criterion, const RecordIdentifier &identifier)
{
    return QueryTexts::criterionQuery(criterion, QStringLiteral("POCZĄTEK \"") + QueryTexts::quoted(identifier.searched) + u'"');
}

std::vector<FoundDuplicate> DuplicateFinder::find(const my_record &incoming)
{
    m_error.clear();
    const std::vector<RecordIdentifier> identifiers = identifiersOf(incoming);
    if (identifiers.empty())
        return {};
    const QStringList criteria = m_catalogue.criteria();
    // The outer loop walks criteriaFor, so preference order wins over the catalogue's order:
    // "ISBN" beats "Numer" wherever the catalogue lists it.
    const auto criterionFor = [&criteria](const QString &tag) -> QString {
        for (const QString &wanted : criteriaFor(tag))
            for (const QString &name : criteria)
                if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                    return name;
        return {};
    };
    QStringList candidates;
    QStringList asked;
    for (const RecordIdentifier &identifier : identifiers) {
        const QString criterion = criterionFor(identifier.tag);
        if (criterion.isEmpty())
            continue;
        const QString query = queryFor(criterion, identifier);
        // Two identifiers can produce one query, such as the same ISBN in two 020 fields; it is
        // asked only once.
        if (asked.contains(query))
            continue;
        asked << query;
        QString error;
        const std::optional<QStringList> found = m_catalogue.find(query, kMostCandidates, &error);
        // A failed search ends the whole lookup with no duplicates and the catalogue's reason in
        // error().
        if (!found) {
            m_error = error;
            return {};
        }
        // The cap counts all queries together: once 10 distinct numbers are held, later ones are
        // dropped.
        for (const QString &number : *found)
            if (!candidates.contains(number) && candidates.size() < kMostCandidates)
                candidates << number;
    }
    if (asked.isEmpty()) {
        m_error = QStringLiteral("Katalog nie ma kryterium wyszukiwania numerów (ISBN, ISSN, numer kontrolny)");
        return {};
    }
    const bool authority = Repeatability::isAuthority(incoming);
    std::vector<FoundDuplicate> duplicates;
    for (const QString &number : candidates) {
        QString error;
        std::optional<my_record> existing = m_catalogue.read(number, &error);
        // An unreadable record is skipped, not fatal. Its reason stays in error() even when other
        // duplicates are returned.
        if (!existing) {
            m_error = error;
            continue;
        }
        // The family test applies only when the existing record has a leader; one without a leader
        // is not excluded.
        if (!existing->get_value(QStringLiteral("L.1")).isEmpty() && Repeatability::isAuthority(*existing) != authority)
            continue;
        QStringList matchedBy;
        for (const RecordIdentifier &theirs : identifiersOf(*existing))
            for (const RecordIdentifier &ours : identifiers)
                if (ours.sameAs(theirs) && !matchedBy.contains(ours.tag))
                    matchedBy << ours.tag;
        if (!matchedBy.isEmpty())
            duplicates.push_back({number, std::move(*existing), matchedBy});
    }
    // stable_sort keeps records that agree on equally many tags in the order the searches found
    // them.
    std::stable_sort(duplicates.begin(), duplicates.end(),
                     [](const FoundDuplicate &a, const FoundDuplicate &b) { return a.matchedBy.size() > b.matchedBy.size(); });
    return duplicates;
}
