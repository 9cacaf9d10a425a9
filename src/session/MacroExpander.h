#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The configuration's macros: "%" + name + "%" in a value stands for the macro's value, or for
// the environment variable of that name when there is no such macro (empty when unset).
//
// Expansion is one pass from left to right: what a macro's value contains is not expanded again,
// so a macro that names itself, or two that name each other, cannot loop. Macros that build on
// one another are expanded when they are defined instead (see TMultiIniFile).
class MacroExpander
{
public:
    // Names are compared ignoring case; the first definition of a name is the one that counts.
    void define(const QString &name, const QString &value);
    bool isDefined(const QString &name) const;
    QString value(const QString &name) const;
    // Macro names in the order of definition.
    const QStringList &names() const { return m_names; }

    // The text up to the first "%" is copied; the text up to the next "%" is a name, replaced by
    // its value; scanning goes on after that second "%". A "%" without a partner is copied with
    // the rest of the text.
    QString expand(const QString &text) const;

private:
    QHash<QString, QString> m_values; // by case-folded name
    QStringList m_names;
};
