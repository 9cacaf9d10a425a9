#include "app/tool/ToolRecordText.h"

#include "records/model/RecordTexts.h"

#include <QHash>

namespace ToolRecordText {

QString fromFile(const QString &fileText)
{
    QString text = fileText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    return text;
}

void write(const my_record &record, QTextStream &out)
{
    for (const auto &field : record.fields())
        out << (field->read_only() ? QStringLiteral("*") : QString()) << field->name() << u'=' << field->value()
            << Qt::endl;
}

namespace {

// The variable of the name that stands `occurrence` places after its first (0 for the first), or
// none.
my_field *nthOfName(const my_record &record, const QString &name, int occurrence)
{
    for (const auto &field : record.fields())
        if (field->name() == name && occurrence-- == 0)
            return field.get();
    return nullptr;
}

} // namespace

QString applyChanges(const QString &fileText, my_record &record)
{
    QHash<QString, int> seen;
    const QStringList lines = fromFile(fileText).split(u'\r');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        // A line holds no CR, so it is one variable or none.
        const std::vector<RecordTexts::TransferLine> variables = RecordTexts::readTransferText(line);
        if (variables.empty() || variables.front().name.isEmpty())
            return QStringLiteral("Błędny wiersz %1: %2").arg(i + 1).arg(line);
        const QString name = variables.front().name.toString();
        const QString value = variables.front().value.toString();
        my_field *field = nthOfName(record, name, seen[name]);
        if (!field) {
            // One more variable of the name; an empty one would change nothing, so none is made.
            if (value.isEmpty())
                continue;
            record.add_field(name, QString());
            field = record.fields().back().get();
        }
        ++seen[name];
        if (field->read_only()) {
            if (value == field->value())
                continue;
            return QStringLiteral("Zmienna %1 jest tylko do odczytu").arg(name);
        }
        field->set_value(value);
    }
    return {};
}

} // namespace ToolRecordText
