#include "import/z3950view/ParallelResultSource.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/converter.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/targets/TargetRecords.h"
#include "import/z3950view/Z3950ResultSource.h"

#include <QCollator>

#include <algorithm>

namespace {

constexpr QChar kEsc(0x1B);
constexpr QChar kSub(0x1A);

QString joined(const MarcRecordField *field, const QString &codes)
{
    if (!field)
        return {};
    QStringList parts;
    for (const MarcSubfield &subfield : field->subfields)
        if (codes.contains(subfield.code))
            parts << subfield.data.trimmed();
    QString text = parts.join(u' ');
    while (!text.isEmpty() && QStringLiteral("/:;=,. ").contains(text.back()))
        text.chop(1);
    return text;
}

QString yearOf(const MarcRecord &record)
{
    for (const char *tag : {"260", "264"}) {
        const QString date = record.subfield(QString::fromLatin1(tag), u'c');
        for (qsizetype i = 0; i + 4 <= date.size(); ++i) {
            const QString digits = date.mid(i, 4);
            if (std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
                return digits;
        }
    }
    if (const MarcRecordField *fixed = record.field(QStringLiteral("008")); fixed && fixed->data.size() >= 11) {
        const QString digits = fixed->data.mid(7, 4);
        if (std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return digits;
    }
    return {};
}

} // namespace

QString ParallelResultSource::columnLabel(Column column)
{
    switch (column) {
    case Column::Source: return QStringLiteral("Źródło");
    case Column::Title: return QStringLiteral("Tytuł");
    case Column::Author: return QStringLiteral("Autor");
    case Column::Year: return QStringLiteral("Rok");
    }
    return {};
}

void ParallelResultSource::refresh()
{
    const std::vector<ParallelSearch::Hit> now = m_search.hits();
    if (now.size() < m_hits.size()) { // a new search began
        m_hits.clear();
        m_order.clear();
    }
    for (std::size_t i = m_hits.size(); i < now.size(); ++i) {
        m_hits.push_back(now[i]);
        m_order.push_back(int(i));
    }
}

QString ParallelResultSource::columnText(int index, Column column) const
{
    if (index < 0 || index >= int(m_hits.size()))
        return {};
    const ParallelSearch::Hit &hit = m_hits[std::size_t(index)];
    if (column == Column::Source)
        return m_search.status(hit.target).name;
    const std::optional<MarcRecord> record = TargetRecords::marcRecord(hit.record);
    if (!record)
        return {};
    switch (column) {
    case Column::Title:
        return joined(record->field(QStringLiteral("245")), QStringLiteral("ab"));
    case Column::Author:
        for (const char *tag : {"100", "110", "111"})
            if (const MarcRecordField *field = record->field(QString::fromLatin1(tag)))
                return joined(field, QStringLiteral("a"));
        return {};
    case Column::Year:
        return yearOf(*record);
    case Column::Source:
        break;
    }
    return {};
}

void ParallelResultSource::sortBy(Column column, bool ascending)
{
    std::vector<QString> keys;
    keys.reserve(m_hits.size());
    for (int i = 0; i < int(m_hits.size()); ++i)
        keys.push_back(columnText(i, column));
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Entries without a value go last either way; equal ones keep their order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const QString &x = keys[std::size_t(a)];
        const QString &y = keys[std::size_t(b)];
        if (x.isEmpty() != y.isEmpty())
            return y.isEmpty();
        const int order = collator.compare(x, y);
        return ascending ? order < 0 : order > 0;
    });
}

int ParallelResultSource::placeOf(const QString &key) const
{
    bool ok = false;
    const int place = key.toInt(&ok);
    return ok && place >= 1 && place <= count() ? place : 0;
}

int ParallelResultSource::hitOf(const QString &key) const
{
    const int place = placeOf(key);
    return place == 0 ? -1 : m_order[std::size_t(place - 1)];
}

std::optional<QString> ParallelResultSource::first()
{
    return count() > 0 ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

std::optional<QString> ParallelResultSource::last()
{
    return count() > 0 ? std::optional<QString>(QString::number(count())) : std::nullopt;
}

std::optional<QString> ParallelResultSource::next(const QString &key)
{
    const int place = placeOf(key);
    return place > 0 && place < count() ? std::optional<QString>(QString::number(place + 1)) : std::nullopt;
}

std::optional<QString> ParallelResultSource::previous(const QString &key)
{
    const int place = placeOf(key);
    return place > 1 ? std::optional<QString>(QString::number(place - 1)) : std::nullopt;
}

std::optional<QStringList> ParallelResultSource::lines(const QString &key)
{
    const int index = hitOf(key);
    if (index < 0)
        return std::nullopt;
    const ParallelSearch::Hit &hit = m_hits[std::size_t(index)];
    const QString head = QStringLiteral("%1. [%2] ").arg(placeOf(key)).arg(m_search.status(hit.target).name);
    if (hit.record.form == TargetRecord::Form::Missing)
        return QStringList{head + kEsc + QStringLiteral("CR") + kSub + QStringLiteral("Serwer nie przysłał tego rekordu")};
    if (hit.record.isUnimarc())
        return QStringList{head + kEsc + QStringLiteral("CR") + kSub + MarcRecords::unimarcNotice()};
    QStringList lines;
    if (hit.record.form == TargetRecord::Form::MarcXml) {
        lines = Z3950ResultSource::recordLines(TargetRecords::iso2709(hit.record), SharedConverters::utf8_to_windows());
    } else {
        const bool unicode = m_unicodeByLeader && hit.record.bytes.size() > 9 && hit.record.bytes[9] == 'a';
        const std::shared_ptr<const converter> source = m_converter ? m_converter : SharedConverters::record_source();
        lines = Z3950ResultSource::recordLines(hit.record.bytes, unicode ? SharedConverters::utf8_to_windows() : *source);
    }
    lines.front().prepend(head);
    return lines;
}

void ParallelResultSource::action(const QString &key, const QString &action)
{
    const int index = hitOf(key);
    if (index < 0)
        return;
    if (action == QLatin1String("*") && onChosen)
        onChosen(index);
    else if (action == QLatin1String("!") && onSelected)
        onSelected(index);
}
