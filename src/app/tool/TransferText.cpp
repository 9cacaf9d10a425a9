/*
 * Parses a CR-separated transfer text into variables, rebuilds its lines, sets values and lists
 * what changed. parse stores each value twice, as value and as initial, and changes() compares the
 * two, so only values set after parse are given back.
 */
#include "app/tool/TransferText.h"

TransferText TransferText::parse(const QString &text)
{
    TransferText record;
    const QStringList lines = text.split(u'\r', Qt::SkipEmptyParts);
    for (QString line : lines) {
        // One LF on either side of a CR is dropped, so CR LF and LF CR line ends read the same as
        // CR alone.
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.startsWith(u'\n'))
            line.remove(0, 1);
        Variable variable;
        if (line.startsWith(u'*')) {
            variable.readOnly = true;
            line.remove(0, 1);
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no "=" or with an empty name is skipped, and so is "*=x" once its "*" is
        // removed.
        if (equals <= 0)
            continue;
        variable.name = line.left(equals);
        variable.value = line.mid(equals + 1);
        variable.initial = variable.value;
        record.m_variables.push_back(variable);
    }
    return record;
}

QStringList TransferText::lines() const
{
    QStringList lines;
    for (const Variable &variable : m_variables)
        lines << (variable.readOnly ? QStringLiteral("*") : QString()) + variable.name + u'=' + variable.value;
    return lines;
}

bool TransferText::set(const QString &name, const QString &value)
{
    for (Variable &variable : m_variables) {
        if (variable.name == name) {
            if (variable.readOnly)
                return false;
            variable.value = value;
            return true;
        }
    }
    // A new variable starts with an empty initial, so changes() lists it only when its value is
    // not empty.
    m_variables.push_back({name, value, QString(), false});
    return true;
}

QString TransferText::changes() const
{
    QString text;
    for (const Variable &variable : m_variables)
        if (variable.value != variable.initial)
            text += variable.name + u'=' + variable.value + u'\r';
    return text;
}
