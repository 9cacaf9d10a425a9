#pragma once

#include <functional>

class QObject;

// Tells the main thread that a job on a worker thread is using the catalogue's connection. While
// the job runs behind its modal window the main thread still handles timers, resizes and paints;
// anything among those that would call the server waits for the gate instead of talking over the
// job's answer.
namespace ConnectionGate {

// Whether a job holds the connection now.
bool held();

// Runs the work on the main thread at once when the gate is free, otherwise once it is given back.
// Work whose context object is destroyed in between is dropped.
void whenFree(QObject *context, std::function<void()> work);

// Holds the gate for its lifetime (on the main thread, around running a job). Holds nest.
class Hold
{
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};

} // namespace ConnectionGate
