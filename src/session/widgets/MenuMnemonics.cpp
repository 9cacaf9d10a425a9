// Mnemonics for menus whose items change while the program runs.
#include "session/widgets/MenuMnemonics.h"

#include "session/widgets/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

const char *const kKept = "katalogMnemonicsKept";

void assignTo(const QList<QAction *> &actions)
{
    QList<QAction *> items;
    QStringList captions;
    for (QAction *action : actions)
        if (!action->isSeparator() && action->isVisible()) {
            items.append(action);
            captions.append(action->text());
        }
    const QStringList marked = Mnemonics::assign(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (marked[i] != captions[i])
            items[i]->setText(marked[i]);
}

} // namespace

namespace MenuMnemonics {

void keep(QMenu &menu)
{
    if (menu.property(kKept).toBool())
        return;
    menu.setProperty(kKept, true);
    QMenu *shown = &menu;
    QObject::connect(shown, &QMenu::aboutToShow, shown, [shown] {
        const QList<QAction *> actions = shown->actions();
        assignTo(actions);
        for (QAction *action : actions)
            if (QMenu *submenu = action->menu())
                keep(*submenu);
    });
}

void keep(QMenuBar &menuBar)
{
    assignTo(menuBar.actions());
    for (QAction *action : menuBar.actions())
        if (QMenu *menu = action->menu())
            keep(*menu);
}

void keepAllOf(QWidget &window)
{
    for (QMenuBar *bar : window.findChildren<QMenuBar *>())
        keep(*bar);
    for (QMenu *menu : window.findChildren<QMenu *>())
        keep(*menu);
}

} // namespace MenuMnemonics
