/*
 * Builds the side-by-side view of two records. collect gathers every (tag, occurrence) with a
 * non-empty indicator or content field in either record. The map orders these by tag, then
 * occurrence. fieldText renders each side as one line, and the two lines are compared as text.
 */
#include "import/duplicates/RecordComparison.h"

#include "records/model/my_record.h"

#include <QRegularExpression>

#include <map>

namespace {

QString contentName(const QString &tag, QChar part, int occurrence)
{
    return tag + part + QStringLiteral(".1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

// The field as one line: indicators (a blank shown as "_") and content; a control field its content.
QString fieldText(const my_record &record, const QString &tag, int occurrence)
{
    const QString content = record.get_value(contentName(tag, u'Z', occurrence));
    if (tag.startsWith(QLatin1String("00")))
        return content;
    const QString first = record.get_value(contentName(tag, u'A', occurrence));
    const QString second = record.get_value(contentName(tag, u'B', occurrence));
    if (content.isEmpty() && first.isEmpty() && second.isEmpty())
        return {};
    // Only the first character of each indicator is shown: indicators "1" and empty with content
    // "^aT" give "1_ ^aT".
    return QString(first.isEmpty() ? QChar(u'_') : first.front()) + (second.isEmpty() ? QChar(u'_') : second.front()) + u' ' + content;
}

void collect(const my_record &record, std::map<std::pair<QString, int>, bool> &fields)
{
    // Only names such as "245Z.1.1.2.1" count: three digits, part A, B or Z, and the occurrence.
    static const QRegularExpression name(QStringLiteral("^(\\d{3})[ABZ]\\.1\\.1\\.(\\d+)\\.1$"));
    for (const auto &field : record.fields()) {
        const QRegularExpressionMatch match = name.match(field->name());
        // The bool is never read; the map serves as an ordered set, so a field both records have
        // appears once.
        if (match.hasMatch() && !field->value().isEmpty() && match.captured(1) != QLatin1String("005"))
            fields[{match.captured(1), match.captured(2).toInt()}] = true;
    }
}

} // namespace

std::vector<ComparedField> compareRecords(const my_record &incoming, const my_record &existing)
{
    std::vector<ComparedField> out;
    ComparedField leader{QStringLiteral("LDR"), 1, incoming.get_value(QStringLiteral("L.1")), existing.get_value(QStringLiteral("L.1"))};
    // Length and base address are the file's, not the record's.
    const auto meaningful = [](const QString &l) { return l.size() >= 24 ? l.mid(5, 7) + l.mid(17) : l; };
    leader.differs = meaningful(leader.incoming) != meaningful(leader.existing);
    // The leader row is left out only when neither record has a leader.
    if (!leader.incoming.isEmpty() || !leader.existing.isEmpty())
        out.push_back(leader);
    std::map<std::pair<QString, int>, bool> fields;
    collect(incoming, fields);
    collect(existing, fields);
    for (const auto &[key, present] : fields) {
        ComparedField field{key.first, key.second, fieldText(incoming, key.first, key.second), fieldText(existing, key.first, key.second)};
        // A field only one record has renders empty on the other side, so it shows as differing.
        field.differs = field.incoming != field.existing;
        out.push_back(field);
    }
    return out;
}
