#pragma once

// What the main window's tests do with its controls: find a fixed control by its id or an item a
// catalogue added by its text, and work in the next modal window that opens.
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/TForm1.h"
#include "app/katalog/controllers/EditingController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <functional>

inline QAction *control(TForm1 &window, MainWindowAction id)
{
    return window.windowActions().action(id);
}

// "Otwarte rekordy".
inline TOknoEdycji *editWindow(TForm1 &window)
{
    return &window.area<EditingController>().editWindow();
}

// A menu caption as the user reads it: without the mark of its mnemonic ("&&" is one "&").
inline QString plainCaption(const QString &caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

inline QAction *menuItem(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions())
        if (action->text() == caption || plainCaption(action->text()) == caption)
            return action;
    return nullptr;
}

// Works in the next modal window that opens (a query window, say), then lets it go on. A test
// whose window never opens is ended by the test program's watchdog.
inline void inNextModal(const std::function<void(QWidget *)> &work)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            work(modal);
        }
    });
    poll->start(20);
}
