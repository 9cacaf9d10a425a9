// The main window's fixed controls made from the table of ids, and found by id.
#include "app/katalog/MainWindowActions.h"

#include "app/katalog/rules/MainWindowState.h"
#include "session/widgets/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

using A = MainWindowAction;
using Kind = MainWindowActionDefinition::Kind;

// Icons from the current style for the tool bar's buttons; any other id falls to SP_CustomBase.
QStyle::StandardPixmap iconOf(A id)
{
    switch (id) {
    case A::LoginButton: return QStyle::SP_DialogYesButton;
    case A::LogoutButton: return QStyle::SP_DialogNoButton;
    case A::OpenRecordButton: return QStyle::SP_DialogOpenButton;
    case A::DeleteRecordButton: return QStyle::SP_TrashIcon;
    case A::ShowOpenRecordsButton: return QStyle::SP_FileDialogDetailedView;
    case A::AddRecordButton: return QStyle::SP_FileIcon;
    case A::ModifyLinksButton: return QStyle::SP_DirLinkIcon;
    case A::MultimediaFilesButton: return QStyle::SP_DriveCDIcon;
    case A::FetchRecordsButton: return QStyle::SP_ArrowDown;
    case A::BarcodeSearchButton: return QStyle::SP_FileDialogInfoView;
    default: return QStyle::SP_CustomBase;
    }
}

// Opens a menu of the menu bar as if its letter had been pressed: the user goes on with arrows.
void openFromMenuBar(QMenuBar &menuBar, QAction *menu)
{
    // Does nothing when the menu is missing, hidden or disabled, or the whole bar is disabled (as
    // while setControlsEnabled(false) holds), so a key never opens a menu the user could not use.
    if (menu && menu->isVisible() && menu->isEnabled() && menuBar.isEnabled())
        menuBar.setActiveAction(menu);
}

} // namespace

// The standard bindings come from QKeySequence::keyBindings, so how many keys a command gets
// depends on the platform; tab switching adds Ctrl+PageDown or Ctrl+PageUp after them.
QList<QKeySequence> MainWindowActions::keysOf(MainWindowShortcut shortcut)
{
    using Key = MainWindowShortcut;
    switch (shortcut) {
    case Key::None: return {};
    case Key::Open: return QKeySequence::keyBindings(QKeySequence::Open);
    case Key::Find: return QKeySequence::keyBindings(QKeySequence::Find);
    case Key::GoTo: return {QKeySequence(Qt::CTRL | Qt::Key_G)};
    case Key::Print: return QKeySequence::keyBindings(QKeySequence::Print);
    case Key::Quit: return QKeySequence::keyBindings(QKeySequence::Quit);
    case Key::NextTab: return QKeySequence::keyBindings(QKeySequence::NextChild) << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    case Key::PreviousTab:
        return QKeySequence::keyBindings(QKeySequence::PreviousChild) << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    case Key::Help: return QKeySequence::keyBindings(QKeySequence::HelpContents);
    }
    // Reached only for a value outside the enum; it gets no keys.
    return {};
}

MainWindowActions::MainWindowActions(QMenuBar &menuBar, QToolBar &toolBar, QWidget &owner)
{
    // The table is walked in order, so a parent must come before its items; menu(*control.parent)
    // stops the program if the parent was not made yet.
    for (const MainWindowActionDefinition &control : MainWindowActionTable()) {
        const QString text = MainWindowActionCaption(control);
        QMenu *parent = control.parent ? menu(*control.parent) : nullptr;
        // The separator counts as fixed, so dropAddedItems keeps it with the item after it.
        if (parent && control.separatorBefore)
            m_fixed.insert(parent->addSeparator());
        QAction *made = nullptr;
        switch (control.kind) {
        case Kind::ToolButton:
            made = toolBar.addAction(owner.style()->standardIcon(iconOf(control.id)), text);
            made->setToolTip(text);
            break;
        case Kind::Menu:
            // The id is stored as the menu's own action, which is how menu(id) later finds the
            // QMenu through QAction::menu().
            made = (parent ? parent->addMenu(text) : menuBar.addMenu(text))->menuAction();
            break;
        case Kind::Item:
        case Kind::Checkable:
            made = parent ? parent->addAction(text) : menuBar.addAction(text);
            made->setCheckable(control.kind == Kind::Checkable);
            break;
        case Kind::Popup:
            // A popup goes into no menu or bar; it belongs to `owner` and is hung on its button in
            // the loop at the end.
            made = (new QMenu(text, &owner))->menuAction();
            break;
        }
        m_actions[control.id] = made;
        m_fixed.insert(made);
        const QList<QKeySequence> keys = keysOf(control.shortcut);
        if (keys.isEmpty())
            continue;
        // A top-level menu's keys sit on a separate action added to the owner, which activates
        // that menu in the bar; every other control takes the keys on its own action.
        if (control.kind == Kind::Menu && !control.parent) {
            // A menu's key opens it from the menu bar.
            auto *opening = new QAction(&owner);
            opening->setShortcuts(keys);
            QObject::connect(opening, &QAction::triggered, &menuBar, [&menuBar, made] { openFromMenuBar(menuBar, made); });
            owner.addAction(opening);
        } else {
            made->setShortcuts(keys);
        }
    }
    // F10 opens the menu bar at its first menu, as Alt alone does.
    auto *menuKey = new QAction(&owner);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    // Opens the first menu that is visible and enabled; when none is, F10 does nothing.
    QObject::connect(menuKey, &QAction::triggered, &menuBar, [&menuBar] {
        for (QAction *menu : menuBar.actions())
            if (menu->isVisible() && menu->isEnabled()) {
                openFromMenuBar(menuBar, menu);
                return;
            }
    });
    owner.addAction(menuKey);
    MenuMnemonics::keep(menuBar);
    MenuMnemonics::openWithAlt(menuBar);
    // Three buttons open a popup of choices rather than acting themselves.
    for (const MainWindowActionDefinition &control : MainWindowActionTable())
        if (control.popup) {
            // Runs after every control exists, so the popup menus are found whatever their place
            // in the table; InstantPopup makes a click open the menu at once instead of triggering
            // the button.
            QAction *button = action(control.id);
            button->setMenu(menu(*control.popup));
            if (auto *widget = qobject_cast<QToolButton *>(toolBar.widgetForAction(button)))
                widget->setPopupMode(QToolButton::InstantPopup);
        }
}

QAction *MainWindowActions::action(MainWindowAction id) const
{
    const auto found = m_actions.find(id);
    // qFatal ends the program, so a caller never gets a null action.
    if (found == m_actions.end())
        qFatal("The main window has no control %d", int(id));
    return found->second;
}

QMenu *MainWindowActions::menu(MainWindowAction id) const
{
    // An id whose action carries no menu, such as a plain item or a button, stops the program as
    // well.
    QMenu *menu = action(id)->menu();
    if (!menu)
        qFatal("The main window's control %d is not a menu", int(id));
    return menu;
}

void MainWindowActions::apply(const MainWindowState &state) const
{
    // A control the state does not decide keeps the visibility and enabled state it had.
    for (const auto &[id, action] : m_actions) {
        if (!state.decides(id))
            continue;
        const ControlState decided = state[id];
        action->setVisible(decided.visible);
        action->setEnabled(decided.enabled);
    }
}

void MainWindowActions::dropItems(QMenu &menu, const QList<QAction *> &items)
{
    for (QAction *item : items) {
        // removeAction only takes the item out; it is deleted only when this menu owns it or its
        // submenu, and deleteLater waits for the event loop, as the item being removed may be the
        // one whose triggering is still running.
        menu.removeAction(item);
        // For an item with a submenu owned by the menu, the submenu is deleted instead of the
        // item, which is the submenu's own action.
        if (QMenu *submenu = item->menu(); submenu && submenu->parent() == &menu)
            submenu->deleteLater();
        else if (item->parent() == &menu)
            item->deleteLater();
    }
}

void MainWindowActions::dropAddedItems(MainWindowAction id) const
{
    QMenu &from = *menu(id);
    // Everything not made from the table, separators included, is collected first and then removed
    // in one pass.
    QList<QAction *> added;
    for (QAction *item : from.actions())
        if (!m_fixed.contains(item))
            added.append(item);
    dropItems(from, added);
}

void MainWindowActions::putFixedItemsLast(MainWindowAction id) const
{
    QMenu &in = *menu(id);
    // Loops over a copy of the list; each fixed item is taken out and appended, so their order is
    // kept: fixed A, added X, fixed B becomes X, A, B.
    for (QAction *item : in.actions())
        if (m_fixed.contains(item)) {
            in.removeAction(item);
            in.addAction(item);
        }
}
