#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The tagged text in which newer servers describe their catalogue: a sequence of elements
// "{" name "=" value "}", where a value may hold further elements to any depth. An element
// without "=" is all name and has an empty value.
//
// Elements are taken out one by one: taking out N finds the first element named N among the
// text's own elements (inner elements belong to their element's value), removes it and returns its
// value. A list of N is read by taking N out until the value comes back empty, so an element with
// an empty value ends a list.
class StructureText
{
public:
    explicit StructureText(QString text = {});

    // False when braces do not balance; nothing is taken out of such a text.
    bool isWellFormed() const { return m_wellFormed; }

    // The value of the first element named `name`, removed from the text; nothing when there is no
    // such element.
    std::optional<QString> takeOut(const QString &name);
    // The same, with an empty value for a missing element.
    QString take(const QString &name) { return takeOut(name).value_or(QString()); }
    // Values of `name` taken out until one comes back empty.
    QStringList takeList(const QString &name);

    const QString &text() const { return m_text; }

private:
    QString m_text;
    bool m_wellFormed = true;
};
