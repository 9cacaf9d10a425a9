#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The text menu a form program asks for: one item a line, popped up at a variable's editor; the
// chosen item goes between a prefix and a suffix, and the caret after the prefix and the item.
namespace TextMenu {

struct Result {
    QString text;
    int caret = 0;
    bool operator==(const Result &) const = default;
};

// The variable's new text and the caret position for a chosen item.
Result apply(const QString &prefix, const QString &item, const QString &suffix);

// Shows the items in a popup menu below the editor (at the mouse pointer without one) and returns
// the item chosen, nothing when the menu is closed without a choice or there are no items.
std::optional<QString> popUp(QWidget *editor, const QString &prefix, const QString &suffix,
                             const QStringList &items);

} // namespace TextMenu
