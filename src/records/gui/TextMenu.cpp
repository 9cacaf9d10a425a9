#include "records/gui/TextMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace TextMenu {

Result apply(const QString &prefix, const QString &item, const QString &suffix)
{
    return {prefix + item + suffix, static_cast<int>(prefix.size() + item.size())};
}

std::optional<QString> popUp(QWidget *editor, const QString &prefix, const QString &suffix,
                             const QStringList &items)
{
    // The prefix and the suffix are the caller's to put around the item; the menu shows the items
    // alone.
    Q_UNUSED(prefix);
    Q_UNUSED(suffix);
    if (items.isEmpty())
        return std::nullopt;
    QMenu menu(editor);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items are shown as they stand: no "&" turns into a keyboard accelerator.
        QString shown = items[i];
        shown.replace(u'&', QStringLiteral("&&"));
        menu.addAction(shown)->setData(static_cast<int>(i));
    }
    const QPoint at = editor ? editor->mapToGlobal(QPoint(0, editor->height())) : QCursor::pos();
    const QAction *chosen = menu.exec(at);
    if (!chosen)
        return std::nullopt;
    return items[chosen->data().toInt()];
}

} // namespace TextMenu
