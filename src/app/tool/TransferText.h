#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A record as it travels: lines of name, "=" and value separated by CR, a leading "*" marking a
// read-only variable. Enough of the record for the command line: reading it, changing values and
// listing what changed.
class TransferText
{
public:
    struct Variable {
        QString name;
        QString value;
        QString initial;
        bool readOnly = false;
    };

    static TransferText parse(const QString &text);

    const std::vector<Variable> &variables() const { return m_variables; }
    // One "name=value" (or "*name=value") a line.
    QStringList lines() const;

    // Sets a value, adding the variable when it is new; false for a read-only variable.
    bool set(const QString &name, const QString &value);
    // The changed variables as the server takes them: "name=value" and CR for each.
    QString changes() const;

private:
    std::vector<Variable> m_variables;
};
