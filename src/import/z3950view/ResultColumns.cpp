/*
 * Derives the texts of the result columns from a record and sorts by them. text parses the
 * TargetRecord into a MarcRecord through TargetRecords, then picks the title, author or year with
 * the helpers above; a record that does not parse gives empty text. sort orders a vector of
 * indexes by such texts, which the caller builds per index.
 */
#include "import/z3950view/ResultColumns.h"

#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

QString joined(const MarcRecordField *field, const QString &codes)
{
    if (!field)
        return {};
    QStringList parts;
    for (const MarcSubfield &subfield : field->subfields)
        if (codes.contains(subfield.code))
            parts << subfield.data.trimmed();
    QString text = parts.join(u' ');
    // Trailing punctuation and spaces are stripped one character at a time: $a "Pan Tadeusz :" and
    // $b "poemat /" give "Pan Tadeusz : poemat".
    while (!text.isEmpty() && QStringLiteral("/:;=,. ").contains(text.back()))
        text.chop(1);
    return text;
}

bool fourDigits(const QString &text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QString yearOf(const MarcRecord &record)
{
    for (const char *tag : {"260", "264"}) {
        const QString date = record.subfield(QString::fromLatin1(tag), u'c');
        // The first run of four digits anywhere in $c counts, so "c2005." and "[2005?]" both give
        // "2005"; 260 is tried before 264.
        for (qsizetype i = 0; i + 4 <= date.size(); ++i)
            if (fourDigits(date.mid(i, 4)))
                return date.mid(i, 4);
    }
    // 008 positions 7 to 10 hold the first date, and the size check ensures all four exist.
    if (const MarcRecordField *fixed = record.field(QStringLiteral("008")); fixed && fixed->data.size() >= 11)
        if (fourDigits(fixed->data.mid(7, 4)))
            return fixed->data.mid(7, 4);
    return {};
}

} // namespace

namespace ResultColumns {

QString label(ResultColumn column)
{
    switch (column) {
    case ResultColumn::Source: return QStringLiteral("Źródło");
    case ResultColumn::Title: return QStringLiteral("Tytuł");
    case ResultColumn::Author: return QStringLiteral("Autor");
    case ResultColumn::Year: return QStringLiteral("Rok");
    }
    return {};
}

QString text(const TargetRecord &record, ResultColumn column)
{
    if (column == ResultColumn::Source)
        return {};
    const std::optional<MarcRecord> marc = TargetRecords::marcRecord(record);
    if (!marc)
        return {};
    switch (column) {
    case ResultColumn::Title:
        return joined(marc->field(QStringLiteral("245")), QStringLiteral("ab"));
    case ResultColumn::Author:
        // The first of 100, 110 and 111 present wins, even if its $a is empty.
        for (const char *tag : {"100", "110", "111"})
            if (const MarcRecordField *field = marc->field(QString::fromLatin1(tag)))
                return joined(field, QStringLiteral("a"));
        return {};
    case ResultColumn::Year:
        return yearOf(*marc);
    case ResultColumn::Source:
        break;
    }
    return {};
}

void sort(std::vector<int> &order, const std::vector<QString> &keys, bool ascending)
{
    // Polish collation in numeric mode with case ignored, so "Tom 2" sorts before "tom 10".
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString &x = keys[std::size_t(a)];
        const QString &y = keys[std::size_t(b)];
        // This test comes before the direction is applied, so empty keys sort after non-empty ones
        // both ascending and descending.
        if (x.isEmpty() != y.isEmpty())
            return y.isEmpty();
        const int compared = collator.compare(x, y);
        return ascending ? compared < 0 : compared > 0;
    });
}

} // namespace ResultColumns
