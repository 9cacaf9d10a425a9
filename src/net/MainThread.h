#pragma once

#include <functional>

// Hands work from a background thread (the keep-alive timer) to the main thread without waiting
// for it: the main thread may itself be waiting for the background thread to give up the
// connection, so a blocking hand-over could never complete.
namespace MainThread {

using Dispatcher = std::function<void(std::function<void()>)>;

// Queues the work on the application's event loop; without an application object (command-line
// tools, tests) it runs the work at once.
void post(std::function<void()> work);

// Replaces the way work is handed over (tests collect it and run it themselves); an empty
// dispatcher restores the default.
void setDispatcher(Dispatcher dispatcher);

} // namespace MainThread
