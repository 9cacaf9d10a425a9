#pragma once

// Working in a modal window a test opens: the window's exec() runs its own event loop, so the
// work is done from a timer once the window of that type is the active modal one.
#include <QApplication>
#include <QTimer>

#include <functional>

// Works in the next modal window of the type once it is the active one and shown. The timer is
// returned so that a test whose window never came can stop it; otherwise it goes by itself.
template <typename W>
QTimer *whenModal(const std::function<void(W &)> &work)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
        auto *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        work(*modal);
    });
    poll->start(20);
    return poll;
}
