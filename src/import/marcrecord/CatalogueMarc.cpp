/*
 * Turns a catalogue record's variables back into a MarcRecord. fromCatalogueRecord gathers each
 * field variable into Parts by tag and occurrence, and moves a heading kept under 100 to the real
 * tag that "100R" names. It then builds control fields from the content, and data fields from the
 * indicators plus the subfields that subfieldsOfContent splits out of the content. Names readName
 * refuses, and fields left without content or subfields, are dropped, with notes when the caller
 * asks for them.
 */
#include "import/marcrecord/CatalogueMarc.h"

#include "records/model/my_record.h"

#include <map>

namespace {

constexpr QChar kMarker(u'^');

// One field occurrence gathered from its separate A, B and Z variables; hasContent tells a Z
// variable that was present from one never seen.
struct Parts {
    QString tag;
    QString indicator1;
    QString indicator2;
    QString content;
    bool hasContent = false;
};

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// tag + part + ".1.1." + occurrence + ".1": the tag's number, the part and the occurrence; false
// for any other name.
bool readName(const QString &name, int *tag, QChar *part, int *occurrence)
{
    // The shortest name accepted, "245Z.1.1.1.1", has twelve characters.
    if (name.size() < 12 || !isDigit(name[0]) || !isDigit(name[1]) || !isDigit(name[2]))
        return false;
    const QChar p = name[3];
    if (p != u'A' && p != u'B' && p != u'Z' && p != u'R')
        return false;
    if (!QStringView(name).mid(4).startsWith(QLatin1String(".1.1.")) || !name.endsWith(QLatin1String(".1")))
        return false;
    // The occurrence runs from index 9 up to the final ".1", so "245Z.1.1.12.1" gives "12"; more
    // than six digits, or zero, is refused.
    const QStringView number = QStringView(name).mid(9, name.size() - 11);
    if (number.isEmpty() || number.size() > 6)
        return false;
    for (const QChar c : number)
        if (!isDigit(c))
            return false;
    *tag = name.left(3).toInt();
    *part = p;
    *occurrence = number.toInt();
    return *occurrence > 0;
}

} // namespace

namespace CatalogueMarc {

QList<MarcSubfield> subfieldsOfContent(const QString &content)
{
    QList<MarcSubfield> subfields;
    QString lead;
    QString data;
    QChar code;
    bool inSubfield = false;
    // Closes the current subfield. When another marker follows, one blank at its end is the
    // import's separator and goes, so "^aTitle ^bsub" gives a "Title" and b "sub".
    const auto finish = [&](bool markerFollows) {
        if (markerFollows && data.endsWith(u' '))
            data.chop(1);
        subfields.append({code, data});
        data.clear();
    };
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c != kMarker) {
            (inSubfield ? data : lead) += c;
            continue;
        }
        if (i + 1 < content.size() && content[i + 1] == kMarker) {
            (inSubfield ? data : lead) += kMarker; // "^^": the data's own "^"
            ++i;
            continue;
        }
        // A lone marker as the last character ends the loop without a code; the subfield before it
        // is then closed with any trailing blank kept.
        if (i + 1 >= content.size())
            break; // a marker without its code
        if (inSubfield)
            finish(true);
        else if (!lead.trimmed().isEmpty()) {
            code = u'a';
            data = lead;
            finish(true);
        }
        code = content[++i];
        inSubfield = true;
    }
    if (inSubfield) {
        finish(false);
    } else if (!lead.trimmed().isEmpty()) {
        code = u'a';
        data = lead;
        finish(false);
    }
    return subfields;
}

MarcRecord fromCatalogueRecord(const my_record &record, QStringList *notes)
{
    MarcRecord marc;
    marc.leader = record.get_value(QStringLiteral("L.1"));
    std::map<std::pair<int, int>, Parts> fields;
    QString headingTag;
    QStringList skipped;
    for (const auto &variable : record.fields()) {
        const QString &name = variable->name();
        int tag = 0;
        int occurrence = 0;
        QChar part;
        if (name == QLatin1String("L.1") || variable->is_technical())
            continue;
        if (!readName(name, &tag, &part, &occurrence)) {
            if (!skipped.contains(name))
                skipped << name;
            continue;
        }
        // Only occurrence 1 of 100R is read as the heading's real tag; any other R variable is
        // reported as skipped.
        if (part == u'R') {
            if (tag == 100 && occurrence == 1)
                headingTag = variable->value().trimmed();
            else if (!skipped.contains(name))
                skipped << name;
            continue;
        }
        Parts &parts = fields[{tag, occurrence}];
        // The tag text is taken from the name, so control tags keep their leading zeros ("001")
        // for isControl.
        parts.tag = name.left(3);
        if (part == u'A')
            parts.indicator1 = variable->value();
        else if (part == u'B')
            parts.indicator2 = variable->value();
        else {
            parts.content = variable->value();
            parts.hasContent = true;
        }
    }
    // A heading taken over Z39.50 for a catalogue that keeps every heading under 100.
    const bool moveHeading = headingTag.size() == 3 && headingTag.startsWith(u'1') && isDigit(headingTag[1]) && isDigit(headingTag[2]);
    // A heading tag that is not "1" followed by two digits is not applied; 100R is reported as
    // skipped instead.
    if (!headingTag.isEmpty() && !moveHeading)
        skipped << QStringLiteral("100R.1.1.1.1");
    std::map<std::pair<int, int>, Parts> ordered;
    for (auto &[key, parts] : fields) {
        // Moving re-keys the field under its real tag, so with "110" in 100R, occurrence 1 of 100
        // comes out among the 110s.
        if (moveHeading && key.first == 100) {
            parts.tag = headingTag;
            ordered[{headingTag.toInt(), key.second}] = parts;
        } else {
            ordered[key] = parts;
        }
    }
    for (const auto &[key, parts] : ordered) {
        if (!parts.hasContent || parts.content.isEmpty()) {
            if (notes)
                *notes << QStringLiteral("Pole %1 (wystąpienie %2) nie ma treści; pominięto je").arg(parts.tag).arg(key.second);
            continue;
        }
        MarcRecordField field;
        field.tag = parts.tag;
        if (field.isControl()) {
            field.data = parts.content;
            if (notes && (!parts.indicator1.isEmpty() || !parts.indicator2.isEmpty()))
                *notes << QStringLiteral("Pole kontrolne %1 nie ma wskaźników; pominięto je").arg(parts.tag);
        } else {
            field.indicator1 = parts.indicator1.isEmpty() ? QChar(u' ') : parts.indicator1.front();
            field.indicator2 = parts.indicator2.isEmpty() ? QChar(u' ') : parts.indicator2.front();
            field.subfields = subfieldsOfContent(parts.content);
            // Content made only of blanks yields no subfields, and such a field is dropped without
            // a note.
            if (field.subfields.isEmpty())
                continue;
        }
        marc.fields.append(field);
    }
    if (notes && !skipped.isEmpty())
        *notes << QStringLiteral("Pominięto zmienne, które nie są polami MARC 21: ") + skipped.join(QStringLiteral(", "));
    return marc;
}

} // namespace CatalogueMarc
