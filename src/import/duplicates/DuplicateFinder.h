#pragma once

#include "import/duplicates/CatalogueLookup.h"
#include "import/duplicates/IncomingIdentifiers.h"

#include <QString>
#include <QStringList>

#include <vector>

// A record of the catalogue that an incoming record duplicates.
struct FoundDuplicate {
    QString number;
    my_record record;
    QStringList matchedBy; // the tags whose numbers agree ("001", "020", ...)
};

// Looks an incoming record up in the catalogue before it is taken: each of its identifiers is
// searched through the criterion of the catalogue that holds identifiers, and each record found
// is read and kept only when one of its own identifiers is the same number (a search by the
// beginning of a heading finds more than it should). Records of the other family (authority
// against bibliographic) never count.
class DuplicateFinder
{
public:
    explicit DuplicateFinder(CatalogueLookup &catalogue) : m_catalogue(catalogue) {}

    // The criteria tried for each identifier, in order of preference; the first the catalogue
    // has is used (compared without regard to case).
    static QStringList criteriaFor(const QString &tag);
    // The query for one identifier through a criterion: the headings that begin with it.
    static QString queryFor(const QString &criterion, const RecordIdentifier &identifier);

    // The records the incoming one duplicates, the most agreeing numbers first; empty when there
    // are none, or when the catalogue could not be asked (why in error()).
    std::vector<FoundDuplicate> find(const my_record &incoming);
    const QString &error() const { return m_error; }

    // At most this many records are read for one incoming record.
    static constexpr int kMostCandidates = 10;

private:
    CatalogueLookup &m_catalogue;
    QString m_error;
};
