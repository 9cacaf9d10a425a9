#include "import/marc/FieldStore.h"

#include "records/model/my_record.h"

namespace {

QString contentName(const QString &tag, QChar part, int occurrence)
{
    return tag + part + QStringLiteral(".1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

} // namespace

FieldStore::FieldStore(my_record &record, const ReaderOptions &options, const ReaderMessages &messages)
    : m_record(record), m_options(options), m_messages(messages)
{
}

bool FieldStore::isSingleOccurrence(int tag)
{
    switch (tag) {
    case 1: case 2: case 5: case 8: case 10: case 40: case 47:
    case 240: case 243: case 245: case 250: case 254: case 256: case 257: case 260: case 263:
    case 306: case 310: case 357: case 507:
        return true;
    default:
        return tag >= 100 && tag <= 199;
    }
}

QString FieldStore::delimitersToMarkers(const QString &text, QChar delimiter, QChar marker)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != delimiter) {
            out += c;
        } else if (i == 0 || text[i - 1] == u' ') {
            out += marker;
        } else {
            out += u' ';
            out += marker;
        }
    }
    return out;
}

int FieldStore::nextOccurrence(const QString &tag, const QString &pattern)
{
    auto found = m_lastOccurrence.find(tag);
    if (found == m_lastOccurrence.end())
        found = m_lastOccurrence.insert(tag, m_record.last_occurrence(pattern));
    return ++*found;
}

bool FieldStore::tagNumber(const QString &tag, int *number)
{
    bool numeric = false;
    *number = tag.toInt(&numeric);
    return numeric && tag.size() == 3 && *number >= 0;
}

void FieldStore::store(const QString &tag, QChar delimiter, const QString &fieldText)
{
    if (fieldText.size() <= 2)
        return;
    int number = 0;
    if (!tagNumber(tag, &number)) {
        m_messages.reportError(QStringLiteral("TRANSLATE: znacznik pola \"") + tag + QStringLiteral("\" nie jest liczbą"));
        return;
    }
    if (m_options.form == RecordForm::Plain)
        storePlain(tag, delimiter, fieldText);
    else
        storeContent(tag, number, delimiter, fieldText);
}

void FieldStore::storeWhole(const QString &tag, const QString &value)
{
    int number = 0;
    if (!tagNumber(tag, &number)) {
        m_messages.reportError(QStringLiteral("TRANSLATE: znacznik pola \"") + tag + QStringLiteral("\" nie jest liczbą"));
        return;
    }
    if (m_options.form == RecordForm::Plain) {
        const int n = nextOccurrence(tag, tag + QStringLiteral(".?"));
        m_record.add_field(tag + u'.' + QString::number(n), value);
        return;
    }
    if (const int n = contentOccurrence(tag, number, value); n > 0 && !value.isEmpty())
        m_record.set_value(contentName(tag, u'Z', n), value);
}

int FieldStore::contentOccurrence(const QString &tag, int number, const QString &fieldText)
{
    int n = 1;
    if (isSingleOccurrence(number)) {
        // The rule keeps one occurrence; the one it replaces is named in the log.
        if (m_lastOccurrence.value(tag) > 0 || !m_record.get_value(contentName(tag, u'Z', 1)).isEmpty())
            m_messages.reportNotice(QStringLiteral("Powtórzone pole ") + tag + QStringLiteral(" zastąpiło wcześniejsze"));
        m_lastOccurrence.insert(tag, 1);
    } else {
        n = nextOccurrence(tag, tag + QStringLiteral("*.*.*.?.*"));
    }
    if (m_options.occurrenceLimit > 0 && n > m_options.occurrenceLimit) {
        m_messages.reportError(QStringLiteral("Za duża liczba wystąpień pola \"") + tag + fieldText
                               + QStringLiteral("\". Dane zostały pominięte."));
        return 0;
    }
    return n;
}

void FieldStore::storePlain(const QString &tag, QChar delimiter, const QString &fieldText)
{
    const int n = nextOccurrence(tag, tag + QStringLiteral(".?"));
    m_record.add_field(tag + u'.' + QString::number(n), delimitersToMarkers(fieldText.mid(1), delimiter, m_options.marker));
}

void FieldStore::storeContent(const QString &tag, int number, QChar delimiter, const QString &fieldText)
{
    const int n = contentOccurrence(tag, number, fieldText);
    if (n == 0)
        return;
    if (tag.startsWith(QLatin1String("00"))) {
        QString text = fieldText;
        if (text.size() >= 4 && text[1] == u' ' && text[2] == u' ' && text[3] == delimiter)
            text.remove(1, 2);
        QString data = text.mid(1);
        if (m_options.removeControlSubfields) {
            QString kept;
            kept.reserve(data.size());
            for (qsizetype i = 0; i < data.size(); ++i) {
                if (data[i] == delimiter)
                    ++i; // the code goes with its delimiter
                else
                    kept += data[i];
            }
            data = kept;
        } else {
            data = delimitersToMarkers(data, delimiter, m_options.marker);
        }
        if (!data.isEmpty())
            m_record.set_value(contentName(tag, u'Z', n), data);
        return;
    }
    if (m_options.dropHoldings && tag == QLatin1String("949"))
        return;
    QString text = fieldText;
    if (text.size() >= 4 && text[2] == delimiter && text[3] != delimiter)
        text.insert(2, u' '); // a second indicator missing
    else if (text.size() == 3 && text[2] == delimiter)
        text.insert(2, u' ');
    const QChar first = text.size() > 1 ? text[1] : u' ';
    const QChar second = text.size() > 2 ? text[2] : u' ';
    if (first != u' ')
        m_record.set_value(contentName(tag, u'A', n), QString(first));
    if (second != u' ')
        m_record.set_value(contentName(tag, u'B', n), QString(second));
    const QString subfields = delimitersToMarkers(text.mid(3), delimiter, m_options.marker);
    if (!subfields.isEmpty())
        m_record.set_value(contentName(tag, u'Z', n), subfields);
}

void store_field(my_record &record, const ReaderOptions &options, const ReaderMessages &messages, const QString &tag,
                 QChar delimiter, const QString &fieldText)
{
    FieldStore(record, options, messages).store(tag, delimiter, fieldText);
}
