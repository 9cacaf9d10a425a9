#include "session/messages/Messages.h"

#include "session/messages/MessageLayout.h"
#include "session/messages/MessagePresenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// One message at a time in the whole process. Recursive, because a window the main thread shows
// runs its own event loop, and something served there (a timer, a deferred call) may ask again:
// the main thread then shows the second window over the first instead of waiting for itself.
std::recursive_mutex g_oneAtATime;
std::atomic<int> g_holders{0};

std::mutex g_presenterLock;
std::shared_ptr<MessagePresenter> g_presenter;

std::shared_ptr<MessagePresenter> currentPresenter()
{
    const std::lock_guard lock(g_presenterLock);
    return g_presenter;
}

// Without windows the message goes where an administrator running a tool sees it, and the
// question takes the answer the window would have given to Enter or Escape.
int answerWithoutWindow(const MessageRequest &request)
{
    QString line = MessageLayout::windowCaption(request);
    const QString message = request.kind == MessageRequest::Kind::ButtonGrid ? MessageLayout::splitCaption(request.text).second
                                                                                 : request.text;
    if (!line.isEmpty())
        line += QStringLiteral(": ");
    line += message;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);

    switch (request.kind) {
    case MessageRequest::Kind::Question:
        return request.defaultAnswer;
    case MessageRequest::Kind::WarningQuestion:
    case MessageRequest::Kind::ButtonGrid:
        return Messages::kCancel;
    default:
        return Messages::kOk;
    }
}

int presentHere(const std::shared_ptr<MessagePresenter> &presenter, MessageRequest &request)
{
    if (!presenter)
        return answerWithoutWindow(request);
    try {
        return presenter->present(request);
    } catch (...) {
        // A window that could not be shown counts as closed: the caller takes the way out.
        return Messages::kCancel;
    }
}

// Holds the process-wide lock for one request. Giving it back wakes the main thread, which may be
// waiting for it while it serves other threads' windows.
class Turn
{
public:
    Turn() = default;
    ~Turn()
    {
        if (m_locked) {
            --g_holders;
            g_oneAtATime.unlock();
            if (QCoreApplication *app = QCoreApplication::instance()) {
                if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread()))
                    dispatcher->wakeUp();
            }
        }
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    void take()
    {
        g_oneAtATime.lock();
        locked();
    }

    // The main thread must not block here: a worker may hold the lock while it waits for the main
    // thread to show its window. It keeps serving events until the lock is free.
    void takeServingEvents()
    {
        if (g_oneAtATime.try_lock()) {
            locked();
            return;
        }
        QTimer poll; // in case a wake-up was taken by a nested event loop
        poll.start(50);
        while (!g_oneAtATime.try_lock())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        locked();
    }

private:
    void locked()
    {
        m_locked = true;
        ++g_holders;
    }

    bool m_locked = false;
};

MessageRequest requestOf(MessageRequest::Kind kind, const QString &text)
{
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    return request;
}

} // namespace

namespace Messages {

std::shared_ptr<MessagePresenter> setPresenter(std::shared_ptr<MessagePresenter> presenter)
{
    const std::lock_guard lock(g_presenterLock);
    std::swap(g_presenter, presenter);
    return presenter;
}

bool busy()
{
    return g_holders.load() > 0;
}

int ask(MessageRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
    Turn turn;
    int answer = kCancel;
    if (!app) {
        turn.take();
        answer = presentHere(currentPresenter(), request);
    } else if (QThread::currentThread() == app->thread()) {
        turn.takeServingEvents();
        answer = presentHere(currentPresenter(), request);
    } else {
        turn.take();
        const std::shared_ptr<MessagePresenter> presenter = currentPresenter();
        if (presenter) {
            QMetaObject::invokeMethod(
                app, [&] { answer = presentHere(presenter, request); }, Qt::BlockingQueuedConnection);
        } else {
            answer = answerWithoutWindow(request);
        }
    }
    request.answer = answer;
    request.chosenText = request.kind == MessageRequest::Kind::ButtonGrid ? MessageLayout::gridCaption(request.buttons, answer)
                                                                          : QString();
    return answer;
}

void showError(const QString &text)
{
    MessageRequest request = requestOf(MessageRequest::Kind::Error, text);
    ask(request);
}

void showWarning(const QString &text)
{
    MessageRequest request = requestOf(MessageRequest::Kind::Warning, text);
    ask(request);
}

void showInformation(const QString &text)
{
    MessageRequest request = requestOf(MessageRequest::Kind::Information, text);
    ask(request);
}

int warningQuestion(const QString &text, const QString &extraButton)
{
    MessageRequest request = requestOf(MessageRequest::Kind::WarningQuestion, text);
    request.extraButton = extraButton;
    return ask(request);
}

int question(const QString &text, int defaultAnswer, Icon icon)
{
    MessageRequest request = requestOf(MessageRequest::Kind::Question, text);
    request.defaultAnswer = defaultAnswer;
    request.icon = icon;
    return ask(request);
}

QString buttonGrid(const QString &captionAndText, const QList<QStringList> &rows, int buttonWidth)
{
    MessageRequest request = requestOf(MessageRequest::Kind::ButtonGrid, captionAndText);
    request.buttons = rows;
    request.buttonWidth = buttonWidth;
    ask(request);
    return request.chosenText;
}

} // namespace Messages
