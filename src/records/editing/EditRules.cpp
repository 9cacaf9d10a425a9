#include "records/editing/EditRules.h"

#include "records/model/NamePatterns.h"

#include <Qt>

#include <cmath>

namespace EditRules {

bool isNewRecord(const QString &identifier, const QString &importName)
{
    return importName.isEmpty() || importName != identifier;
}

QString tabCaption(const QString &identifier, const QString &importName)
{
    if (!isNewRecord(identifier, importName))
        return QStringLiteral("Rekord \"") + identifier + u'"';
    if (!importName.isEmpty())
        return QStringLiteral("Import \"") + importName + u'"';
    return QStringLiteral("Nowy \"") + identifier + u'"';
}

std::optional<QString> functionKeyEvent(int key, int modifiers, const QString &focusedVariable)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return std::nullopt;
    const int n = key - Qt::Key_F1 + 1;
    QString prefix;
    // Shift wins over the others, Ctrl over Alt.
    if (modifiers & Qt::ShiftModifier)
        prefix = QStringLiteral("#SHIFTF");
    else if (modifiers & Qt::ControlModifier)
        prefix = QStringLiteral("#CTRLF");
    else if (modifiers & Qt::AltModifier)
        prefix = QStringLiteral("#ALTF");
    else if (n == 1)
        return std::nullopt; // F1 is help
    else
        prefix = QStringLiteral("#F");
    return prefix + QString::number(n) + u'_' + focusedVariable;
}

const std::vector<Scale> &scales()
{
    // The steps are not even: 150 % draws at 1.38.
    static const std::vector<Scale> all{{QStringLiteral("100%"), 1.0},
                                        {QStringLiteral("125%"), 1.24},
                                        {QStringLiteral("150%"), 1.38},
                                        {QStringLiteral("175%"), 1.75}};
    return all;
}

int tabFontHeight(double scale)
{
    return int(std::lround(-scale * 9.45));
}

QString errorPaneText(const my_record &record)
{
    QStringList lines;
    for (const my_error &error : record.errors())
        lines << error.shown_message();
    return lines.join(u'\n');
}

QStringList helpPaneLines(const QString &help)
{
    QStringList lines;
    for (QString line : help.split(u'\r')) {
        if (line.startsWith(u'\n'))
            line.remove(0, 1);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString changedSummary(const QString &identifier, const my_record &record)
{
    QStringList changed;
    for (const auto &field : record.fields())
        if (field->is_changed())
            changed << field->name();
    if (changed.isEmpty())
        return QStringLiteral("Rekord ") + identifier + QStringLiteral(" nie został zmodyfikowany");
    return QStringLiteral("Rekord ") + identifier + QStringLiteral(". Zmieniono pola: ") + changed.join(QStringLiteral(", "));
}

QString closeQuestion(const QString &caption)
{
    return caption + QStringLiteral(" był poprawiany.\r\rCzy zapisać zmiany?");
}

QString deleteQuestion()
{
    return QStringLiteral("Nastąpi bezpowrotne usunięcie rekordu.\r\rCzy jesteś pewien?");
}

QString deleteQuestion(const QString &number)
{
    return QStringLiteral("Nastąpi bezpowrotne usunięcie rekordu ") + number + QStringLiteral(".\r\rCzy jesteś pewien?");
}

QString savedMessage(const QString &number)
{
    return QStringLiteral("Rekord został zapisany.\n\r") + number;
}

QString savedEvent(const QString &number)
{
    return QStringLiteral("MESSAGE#") + number;
}

QString deletedEvent(const QString &number)
{
    return QStringLiteral("MESSAGE-") + number;
}

QString firstVariableOf(const my_record &record, const QString &fieldSpec)
{
    for (const auto &field : record.fields())
        if (NamePatterns::matchesErrorSpec(fieldSpec, field->name()))
            return field->name();
    return {};
}

} // namespace EditRules
