#include "import/marc/ImportFiles.h"

#include "records/model/NamePatterns.h"
#include "records/model/my_record.h"

#include <QFile>

namespace {

const QString kNewRecordMark = QStringLiteral("* nowy rekord *");

QString holdingsName(int occurrence)
{
    return QStringLiteral("949Z.1.1.") + QString::number(occurrence) + QStringLiteral(".1");
}

QString contentName(int tag, QChar part, int occurrence)
{
    return QStringLiteral("%1").arg(tag, 3, 10, QLatin1Char('0')) + part + QStringLiteral(".1.1.") + QString::number(occurrence)
           + QStringLiteral(".1");
}

// Writes a value for the text layout. In a value with subfields each marker and its code
// becomes the separator and the code, and a doubled marker (the marker character of the data)
// the character itself; a value without subfields is written as it is. With "%" a "%" of the data
// is doubled and control characters are written by their code, so that the text layout reads
// them back.
QString escaped(const QString &value, QChar separator, bool subfields)
{
    QString out;
    out.reserve(value.size() + 4);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (subfields && c == u'^') {
            if (i + 1 < value.size() && value[i + 1] == u'^') {
                out += c;
                ++i;
            } else if (i + 1 < value.size()) {
                out += separator;
            } else {
                out += c; // a marker with no code after it is the character itself
            }
        } else if (separator == u'%' && c == u'%') {
            out += QStringLiteral("%%");
        } else if (separator == u'%' && c.unicode() < 32) {
            out += QStringLiteral("%#") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// Whether a control field's value holds subfields (kept when the import was told not to remove
// their codes): it then begins with a marker and a code.
bool hasSubfields(const QString &value)
{
    return value.size() >= 2 && value[0] == u'^' && value[1] != u'^';
}

} // namespace

QString Holdings::subfield(const QString &value, QChar code)
{
    const QString opening = QString(u'^') + code;
    const qsizetype at = value.indexOf(opening);
    if (at < 0)
        return {};
    const qsizetype from = at + 2;
    const qsizetype end = value.indexOf(u'^', from);
    return value.mid(from, end < 0 ? -1 : end - from).trimmed();
}

void Holdings::merge_holdings(my_record &existing, const my_record &imported, Mode mode)
{
    const QString pattern = QStringLiteral("949Z.1.1.?.1");
    QStringList notDone;
    for (int n = imported.first_occurrence(pattern); n > 0; n = imported.next_occurrence(pattern, n)) {
        const QString text = imported.get_value(holdingsName(n));
        const QString key = subfield(text, u'p');
        bool done = false;
        if (!NamePatterns::matchesWildcard(u"*-000000-*", key)) {
            for (int m = existing.first_occurrence(pattern); m > 0; m = existing.next_occurrence(pattern, m)) {
                const QString current = existing.get_value(holdingsName(m));
                if (subfield(current, u'p') != key)
                    continue;
                if (mode == Mode::Replace) {
                    const QString j = subfield(current, u'j');
                    QString replaced = text;
                    if (!j.isEmpty()) {
                        replaced.remove(QStringLiteral("^j") + j);
                        if (!replaced.isEmpty() && !replaced.endsWith(u' '))
                            replaced += u' ';
                        replaced += QStringLiteral("^j") + j;
                    }
                    existing.set_value(holdingsName(m), replaced);
                }
                done = true;
                break;
            }
        }
        if (!done)
            notDone << text;
    }
    int last = existing.last_occurrence(pattern);
    for (const QString &text : notDone)
        existing.set_value(holdingsName(++last), text);
}

QString ImportFiles::logEntry(const QDateTime &when, const QString &message, const my_record &record)
{
    QString entry = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(": ") + message + u'\n';
    for (const char *tag : {"001", "010", "100", "110", "111", "130", "245", "949"}) {
        const QString value = record.get_value(QLatin1String(tag) + QStringLiteral("Z.1.1.1.1"));
        if (!value.isEmpty() && value != kNewRecordMark)
            entry += QStringLiteral("   ") + QLatin1String(tag) + QStringLiteral(": ") + value + u'\n';
    }
    return entry;
}

QString ImportFiles::fieldLine(const FieldText &field, QChar separator)
{
    QString line = field.tag;
    if (field.indicators.isEmpty()) {
        // A control field: in the "%" layout its data is a subfield a, whose code the reading
        // takes out again.
        line += u' ';
        if (separator == u'%')
            line += QStringLiteral(" %a");
        return line + escaped(field.content, separator, hasSubfields(field.content));
    }
    return line + field.indicators.leftJustified(2, u' ', true) + escaped(field.content, separator, true);
}

QString ImportFiles::rejectedRecord(const my_record &record, QChar separator, const std::vector<FieldText> &extra)
{
    if (record.is_empty() && extra.empty())
        return {};
    QString text = QStringLiteral("\n");
    QString leader = record.get_value(QStringLiteral("L.1"));
    if (!leader.isEmpty()) {
        // The file is written in UTF-8, and its leaders say so.
        if (leader.size() > 9)
            leader[9] = u'a';
        text += (separator == u'%' ? QStringLiteral("LDR  %a") : QStringLiteral("LDR")) + leader + u'\n';
    }
    // The tags the record has, in order (a record has a few dozen of the thousand).
    QList<int> tags;
    for (const auto &field : record.fields()) {
        const QString &name = field->name();
        if (name.size() > 4 && name[3] == u'Z') {
            bool numeric = false;
            const int tag = name.left(3).toInt(&numeric);
            if (numeric && tag >= 1 && !tags.contains(tag))
                tags << tag;
        }
    }
    std::sort(tags.begin(), tags.end());
    for (const int tag : tags) {
        const QString prefix = QStringLiteral("%1").arg(tag, 3, 10, QLatin1Char('0'));
        const int last = record.last_occurrence(prefix + QStringLiteral("Z.1.1.?.1"));
        for (int n = 1; n <= last; ++n) {
            FieldText field{prefix, QString(), record.get_value(contentName(tag, u'Z', n))};
            if (field.content.isEmpty())
                continue;
            if (tag >= 10) {
                const QString first = record.get_value(contentName(tag, u'A', n));
                const QString second = record.get_value(contentName(tag, u'B', n));
                field.indicators = QString(first.isEmpty() ? QChar(u' ') : first.front()) + (second.isEmpty() ? QChar(u' ') : second.front());
            }
            text += fieldLine(field, separator) + u'\n';
        }
        // The occurrences the record could not keep, after those it kept.
        for (const FieldText &field : extra)
            if (field.tag == prefix)
                text += fieldLine(field, separator) + u'\n';
    }
    for (const FieldText &field : extra) {
        bool numeric = false;
        const int tag = field.tag.toInt(&numeric);
        if (!numeric || !tags.contains(tag))
            text += fieldLine(field, separator) + u'\n';
    }
    return text;
}

bool ImportFiles::append(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}
