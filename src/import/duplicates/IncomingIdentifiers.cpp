/*
 * Extracts a record's identifiers and compares them. Field values are reached by names built from
 * tag and occurrence. subfieldTexts splits a value at "^" markers. identifiersOf turns 001 with
 * its 003, and each $a of 010, 020 and 022, into a RecordIdentifier, whose searched form is
 * queried and whose compared form is matched.
 */
#include "import/duplicates/IncomingIdentifiers.h"

#include "records/model/my_record.h"

namespace {

QString contentName(const QString &tag, int occurrence)
{
    // For tag "020" and occurrence 2 this gives "020Z.1.1.2.1".
    return tag + QStringLiteral("Z.1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

// The first word of a text, as ISBNs and ISSNs are written ("0471383147 (paper)").
QString firstWord(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    // "0471383147 (paper)" gives "0471383147"; a text without a blank is returned whole.
    return blank < 0 ? trimmed : trimmed.left(blank);
}

// Digits and X only, a lower-case x read as X.
QString digitsAndX(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit() || c == u'X' || c == u'x')
            out += c.toUpper();
    return out;
}

} // namespace

bool RecordIdentifier::sameAs(const RecordIdentifier &other) const
{
    // An empty compared number never matches, not even another empty one.
    if (tag != other.tag || compared.isEmpty() || compared != other.compared)
        return false;
    // An agency missing on either side does not block the match; two known agencies must agree,
    // ignoring case.
    return agency.isEmpty() || other.agency.isEmpty() || agency.compare(other.agency, Qt::CaseInsensitive) == 0;
}

std::vector<QString> subfieldTexts(const QString &value, QChar code)
{
    std::vector<QString> texts;
    QString current;
    bool inWanted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A doubled "^^" stands for one caret, kept only inside a wanted subfield. With code a,
        // "^aX^^Y^bZ" gives "X^Y".
        if (c == u'^' && i + 1 < value.size() && value[i + 1] == u'^') {
            if (inWanted)
                current += c;
            ++i;
        } else if (c == u'^' && i + 1 < value.size()) {
            if (inWanted)
                texts.push_back(current.trimmed());
            current.clear();
            inWanted = value[i + 1] == code;
            ++i;
        } else if (inWanted) {
            current += c;
        }
    }
    // The last subfield ends with the value, so it is pushed here.
    if (inWanted)
        texts.push_back(current.trimmed());
    return texts;
}

std::vector<RecordIdentifier> identifiersOf(const my_record &record)
{
    std::vector<RecordIdentifier> out;
    const QString controlNumber = record.get_value(contentName(QStringLiteral("001"), 1)).trimmed();
    if (!controlNumber.isEmpty())
        out.push_back({QStringLiteral("001"), controlNumber, controlNumber, record.get_value(contentName(QStringLiteral("003"), 1)).trimmed()});
    for (const char *tag : {"010", "020", "022"}) {
        const QString name = QString::fromLatin1(tag);
        const QString pattern = name + QStringLiteral("Z.1.1.?.1");
        for (int n = record.first_occurrence(pattern); n > 0; n = record.next_occurrence(pattern, n)) {
            for (const QString &text : subfieldTexts(record.get_value(contentName(name, n)), u'a')) {
                RecordIdentifier identifier;
                identifier.tag = name;
                // LCCNs lose only blanks and hyphens. ISBNs and ISSNs take the first word, reduced
                // to digits and X: "0-471-38314-7 (pbk)" is searched as "0-471-38314-7" and
                // compared as "0471383147".
                if (name == QLatin1String("010")) {
                    identifier.searched = text.trimmed();
                    identifier.compared = QString(text).remove(u' ').remove(u'-');
                } else {
                    identifier.searched = firstWord(text);
                    identifier.compared = digitsAndX(identifier.searched);
                }
                // An $a without digits, such as "(pbk.)", yields no identifier.
                if (!identifier.compared.isEmpty())
                    out.push_back(identifier);
            }
        }
    }
    return out;
}
