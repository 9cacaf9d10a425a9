/*
 * A MessagePresenter for tests that records each request with the thread that presented it, and
 * answers through answerWith or a fixed rule per kind. With modalMs above zero, it first runs a
 * local event loop for that long, letting the calling thread's events run as a modal window would.
 * The active and maxActive counters measure how many presentations overlapped, which the facility
 * tests use to tell serving one at a time from nesting. PresenterScope installs a fresh fake
 * through Messages::setPresenter and puts the previous presenter back when it is destroyed.
 */
#pragma once

#include "session/messages/MessagePresenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Stands in for the message window: remembers every request, answers from a rule, and like a
// modal window keeps the calling thread's events going for a moment before it answers.
class FakePresenter : public MessagePresenter
{
public:
    struct Seen {
        MessageRequest request;
        QThread *thread = nullptr;
    };

    int present(MessageRequest &request) override
    {
        // Raises maxActive to nowActive when it is larger. On failure compare_exchange_weak
        // reloads before, so the loop ends once the store succeeds or another call has stored a
        // value at least as high; spurious failures just retry.
        const int nowActive = ++active;
        int before = maxActive.load();
        while (nowActive > before && !maxActive.compare_exchange_weak(before, nowActive)) {
        }
        {
            // seen is guarded because presentations may come from several threads while a test
            // reads requests().
            const std::lock_guard lock(mutex);
            seen.push_back({request, QThread::currentThread()});
        }
        // The loop runs only when a QCoreApplication exists. Events served here can start a nested
        // present, which is how maxActive reaches 2.
        if (modalMs > 0 && QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer::singleShot(modalMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The answer is chosen after the pause, so answerWith runs while active still counts this
        // presentation.
        const int answer = answerWith ? answerWith(request) : defaultAnswer(request);
        --active;
        return answer;
    }

    // Question gives back the request's own default, WarningQuestion and ButtonGrid give kCancel,
    // and every other kind gives kOk.
    static int defaultAnswer(const MessageRequest &request)
    {
        if (request.kind == MessageRequest::Kind::Question)
            return request.defaultAnswer;
        if (request.kind == MessageRequest::Kind::WarningQuestion || request.kind == MessageRequest::Kind::ButtonGrid)
            return Messages::kCancel;
        return Messages::kOk;
    }

    std::vector<Seen> requests() const
    {
        const std::lock_guard lock(mutex);
        return seen;
    }

    std::function<int(const MessageRequest &)> answerWith;
    int modalMs = 0;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};

private:
    mutable std::mutex mutex;
    std::vector<Seen> seen;
};

// Installs a fake presenter for one test and puts the previous one back.
class PresenterScope
{
public:
    // presenter is declared before m_previous, so it is built before setPresenter receives it.
    PresenterScope() : presenter(std::make_shared<FakePresenter>()), m_previous(Messages::setPresenter(presenter)) {}
    ~PresenterScope() { Messages::setPresenter(m_previous); }
    // Not copyable, so the previous presenter is put back exactly once.
    PresenterScope(const PresenterScope &) = delete;
    PresenterScope &operator=(const PresenterScope &) = delete;

    std::shared_ptr<FakePresenter> presenter;

private:
    std::shared_ptr<MessagePresenter> m_previous;
};
