#pragma once

#include "session/messages/MessageRequest.h"

#include <memory>

// Shows one message window and waits for the user. Called on the main thread only, one request at
// a time; the facility takes care of both.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // Returns the answer code of the button pressed, or Messages::kCancel.
    virtual int present(MessageRequest &request) = 0;
};

namespace Messages {

// Installs the presenter every later request goes to and returns the one it replaces. Without one
// (the command-line tool, tests without windows) a message goes to standard error and is answered
// with its default.
std::shared_ptr<MessagePresenter> setPresenter(std::shared_ptr<MessagePresenter> presenter);

// Shows the request from any thread and waits for it; sets and returns request.answer (and for the
// button grid request.chosenText).
int ask(MessageRequest &request);

// Whether some thread holds the facility now: its message is being shown or waits for the main
// thread to show it.
bool busy();

} // namespace Messages
