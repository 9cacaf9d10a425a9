/*
 * Finds the occurrences of MARC 21 fields that may not repeat, beyond the one a record keeps,
 * takes them out of the catalogue record and returns their content and indicators. repeatable
 * decides by tag and format, and isAuthority reads the format from the leader.
 * takeExtraOccurrences makes three passes over the content variables (tag + "Z.1.1." + n + ".1").
 * The first collects candidates, the second finds the lowest non-empty occurrence of each tag to
 * keep, and the third builds the returned fields and deletes their A, B and Z variables.
 */
#include "import/marc/Repeatability.h"

#include "records/model/my_record.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

// Builds a variable name: tag "245", part 'Z' and occurrence 2 give "245Z.1.1.2.1".
QString contentName(const QString &tag, QChar part, int occurrence)
{
    return tag + part + QStringLiteral(".1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

} // namespace

bool Repeatability::repeatable(int tag, bool authority)
{
    // A record has one main entry, one control number, one title; the tags below are marked
    // non-repeatable in MARC 21 (the bibliographic format; for authorities only those the
    // authority format defines alike). Edition and publication statements (250, 260) and most
    // others repeat.
    if (tag >= 100 && tag <= 199)
        return false;
    switch (tag) {
    case 1: case 3: case 5: case 8: case 10: case 40:
        return false;
    case 240: case 243: case 245: case 254: case 256: case 263: case 306: case 310: case 357: case 507:
        return authority;
    default:
        return true;
    }
}

bool Repeatability::isAuthority(const my_record &record)
{
    const QString leader = record.get_value(QStringLiteral("L.1"));
    // A leader shorter than seven characters counts as bibliographic.
    return leader.size() > 6 && leader[6] == u'z';
}

std::vector<FieldText> Repeatability::takeExtraOccurrences(my_record &record)
{
    static const QRegularExpression name(QStringLiteral("^(\\d{3})Z\\.1\\.1\\.(\\d+)\\.1$"));
    const bool authority = isAuthority(record);
    // By tag, then occurrence.
    std::map<std::pair<int, int>, QString> extra;
    for (const auto &field : record.fields()) {
        const QRegularExpressionMatch match = name.match(field->name());
        if (!match.hasMatch())
            continue;
        const int tag = match.captured(1).toInt();
        const int occurrence = match.captured(2).toInt();
        // Only occurrence numbers above 1 that have content are candidates; an empty content
        // variable is ignored here and never counts as the kept occurrence either.
        if (occurrence > 1 && !repeatable(tag, authority) && !field->value().isEmpty())
            extra.emplace(std::make_pair(tag, occurrence), match.captured(1));
    }
    // The first occurrence a record holds is the one it keeps, whatever its number.
    std::map<int, int> kept;
    for (const auto &field : record.fields()) {
        const QRegularExpressionMatch match = name.match(field->name());
        if (match.hasMatch() && !field->value().isEmpty()) {
            const int tag = match.captured(1).toInt();
            const int occurrence = match.captured(2).toInt();
            auto [at, inserted] = kept.emplace(tag, occurrence);
            if (!inserted)
                at->second = std::min(at->second, occurrence);
        }
    }
    std::vector<FieldText> taken;
    for (const auto &[key, tag] : extra) {
        // With 245 occurrence 1 empty and occurrences 2 and 3 filled, 2 is kept and only 3 is
        // taken; with 1 and 2 filled, 2 is taken. Every key here has content, so kept already
        // holds its tag.
        if (kept[key.first] == key.second)
            continue;
        FieldText field;
        field.tag = tag;
        field.content = record.get_value(contentName(tag, u'Z', key.second));
        // Tags below 10 are control fields and get no indicators; a missing indicator variable
        // becomes a blank.
        if (key.first >= 10) {
            const QString first = record.get_value(contentName(tag, u'A', key.second));
            const QString second = record.get_value(contentName(tag, u'B', key.second));
            field.indicators = QString(first.isEmpty() ? QChar(u' ') : first.front()) + (second.isEmpty() ? QChar(u' ') : second.front());
        }
        for (const QChar part : {u'A', u'B', u'Z'})
            record.delete_field(contentName(tag, part, key.second));
        taken.push_back(field);
    }
    return taken;
}
