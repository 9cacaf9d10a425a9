#pragma once

// The open windows in the "Okno" menu: each time the menu opens, its fixed items are followed by
// one item per window of the program that is shown (links, reports, pictures, structure, account,
// Z39.50, import, the edit window, …), captioned with the window's title; choosing one brings that
// window forward, restoring it when it is minimised.
#include <QList>
#include <QObject>

class QMenu;
class QWidget;
class MainWindowActions;

class OpenWindowsMenu : public QObject
{
public:
    // `mainWindow` is never listed; the items go into `controls`' "Okno" menu.
    OpenWindowsMenu(const MainWindowActions &controls, QWidget &mainWindow);

    // The program's windows shown now, other than the main window, in the order they were made;
    // menus, tool tips and windows without a title are not windows a user would go back to.
    QList<QWidget *> openWindows() const;
    // Shows the window in front of the others, restored when minimised.
    static void bringForward(QWidget &window);

private:
    void fill();

    const MainWindowActions &m_controls;
    QWidget &m_mainWindow;
};
