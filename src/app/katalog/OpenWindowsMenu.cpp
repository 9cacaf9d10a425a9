// The "Okno" menu's items for the windows that are open.
#include "app/katalog/OpenWindowsMenu.h"

#include "app/katalog/MainWindowActions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

OpenWindowsMenu::OpenWindowsMenu(const MainWindowActions &controls, QWidget &mainWindow)
    : m_controls(controls), m_mainWindow(mainWindow)
{
    QMenu *menu = controls.menu(MainWindowAction::WindowMenu);
    // Filled anew each time the menu is about to show, so it lists the windows open at that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, [this] { fill(); });
}

QList<QWidget *> OpenWindowsMenu::openWindows() const
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The main window, hidden windows and untitled ones are left out.
        if (widget == m_mainWindow.window() || !widget->isVisible() || widget->windowTitle().isEmpty())
            continue;
        const Qt::WindowType type = widget->windowType();
        // Popups, tool tips, splash screens and the desktop are not windows to go back to.
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        windows.append(widget);
    }
    return windows;
}

void OpenWindowsMenu::bringForward(QWidget &window)
{
    // Clearing only the minimised flag restores the window's earlier state, maximised or normal.
    if (window.isMinimized())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

void OpenWindowsMenu::fill()
{
    // The items of the last opening go: a window may have closed since.
    m_controls.dropAddedItems(MainWindowAction::WindowMenu);
    const QList<QWidget *> windows = openWindows();
    // With no window to list, no separator is added either, so the menu holds only its fixed
    // items.
    if (windows.isEmpty())
        return;
    QMenu *menu = m_controls.menu(MainWindowAction::WindowMenu);
    menu->addSeparator();
    for (QWidget *window : windows) {
        // The title may hold "&" (a reader's name): it is text, not a mnemonic.
        QAction *item = menu->addAction(window->windowTitle().replace(u'&', QStringLiteral("&&")));
        // The QPointer turns null if the window is destroyed after the menu was filled, and
        // choosing its item then does nothing.
        const QPointer<QWidget> target(window);
        connect(item, &QAction::triggered, this, [target] {
            if (target)
                bringForward(*target);
        });
    }
}
