#pragma once

// The main window's fixed controls, made from the table of ids (rules/MainWindowAction.h): its
// menus, their items and the tool bar's buttons, each a QAction found by its id. A look-up of an
// id the window did not make is a programming error and stops the program at once, rather than
// leaving a null that would silently never hide an item.
#include "app/katalog/rules/MainWindowAction.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>

#include <map>
#include <set>

class MainWindowState;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

class MainWindowActions
{
public:
    // Makes every control of the table: the menus in the menu bar, the buttons in the tool bar; a
    // popup menu belongs to `owner`.
    MainWindowActions(QMenuBar &menuBar, QToolBar &toolBar, QWidget &owner);
    MainWindowActions(const MainWindowActions &) = delete;
    MainWindowActions &operator=(const MainWindowActions &) = delete;

    QAction *action(MainWindowAction id) const;
    // The menu of a menu's or a popup's id.
    QMenu *menu(MainWindowAction id) const;

    // Connects the control's triggering to `receiver`'s `slot` (a member function or a functor).
    template <typename Slot>
    void onTriggered(MainWindowAction id, const QObject *receiver, Slot slot) const
    {
        QObject::connect(action(id), &QAction::triggered, receiver, std::move(slot));
    }

    // The keys the window gives a command of the table: the platform's standard ones first.
    static QList<QKeySequence> keysOf(MainWindowShortcut shortcut);

    // Shows and enables the controls as the rules decided.
    void apply(const MainWindowState &state) const;

    // Takes items a catalogue put into a menu out of it, their submenus with them. They are
    // deleted once the event that may have come from one of them is over.
    static void dropItems(QMenu &menu, const QList<QAction *> &items);

    // A menu that holds fixed items of the table and items added for the catalogue ("Katalog"
    // with its "Zakończ"): takes the added ones out, and puts the fixed ones after those added anew.
    void dropAddedItems(MainWindowAction id) const;
    void putFixedItemsLast(MainWindowAction id) const;

private:
    std::map<MainWindowAction, QAction *> m_actions;
    // The controls of the table and the separators before them.
    std::set<QAction *> m_fixed;
};
