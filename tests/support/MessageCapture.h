#pragma once

// Catches what the program would tell the user, for one test: installed when made, the earlier
// presenter back when it goes. Questions get their default answer unless the test says otherwise.
#include "session/messages/MessagePresenter.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MessageCapture
{
public:
    MessageCapture() : m_presenter(std::make_shared<Presenter>()), m_previous(Messages::setPresenter(m_presenter)) {}
    ~MessageCapture() { Messages::setPresenter(m_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // The texts shown, in order.
    const QStringList &texts() const { return m_presenter->texts; }
    const std::vector<MessageRequest> &requests() const { return m_presenter->requests; }
    // The kinds of the messages shown, in order (an error, a plain message, a question...).
    std::vector<MessageRequest::Kind> kinds() const
    {
        std::vector<MessageRequest::Kind> out;
        for (const MessageRequest &request : m_presenter->requests)
            out.push_back(request.kind);
        return out;
    }
    void clear()
    {
        m_presenter->texts.clear();
        m_presenter->requests.clear();
    }
    // Every later request is answered with this code.
    void answerWith(int answer)
    {
        m_presenter->answer = [answer](const MessageRequest &) { return answer; };
    }

private:
    struct Presenter : MessagePresenter {
        int present(MessageRequest &request) override
        {
            texts << request.text;
            requests.push_back(request);
            if (answer)
                return answer(request);
            return request.kind == MessageRequest::Kind::Question ? request.defaultAnswer : Messages::kOk;
        }
        QStringList texts;
        std::vector<MessageRequest> requests;
        std::function<int(const MessageRequest &)> answer;
    };

    std::shared_ptr<Presenter> m_presenter;
    std::shared_ptr<MessagePresenter> m_previous;
};
