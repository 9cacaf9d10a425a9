/*
 * Routes work to the main thread: a dispatcher installed with setDispatcher takes precedence, then
 * the Qt application's event loop, and with neither the work runs at once on the calling thread.
 */
#include "net/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace MainThread {
namespace {

std::mutex &dispatcherMutex()
{
    static std::mutex mutex;
    return mutex;
}

Dispatcher &customDispatcher()
{
    static Dispatcher dispatcher;
    return dispatcher;
}

} // namespace

void post(std::function<void()> work)
{
    // The dispatcher is copied under the lock and called outside it, so a dispatcher that itself
    // calls post or setDispatcher cannot deadlock.
    Dispatcher dispatcher;
    {
        const std::lock_guard lock(dispatcherMutex());
        dispatcher = customDispatcher();
    }
    if (dispatcher) {
        dispatcher(std::move(work));
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
        return;
    }
    work();
}

void setDispatcher(Dispatcher dispatcher)
{
    const std::lock_guard lock(dispatcherMutex());
    customDispatcher() = std::move(dispatcher);
}

} // namespace MainThread
