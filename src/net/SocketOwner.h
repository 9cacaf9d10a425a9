#pragma once

#include <QString>

#include <functional>

// What a connection needs from the server-access object that owns it: the keep-alive exchange
// to run when the connection has been idle, and the callbacks that answers report through.
class SocketOwner
{
public:
    virtual ~SocketOwner() = default;

    // Runs on the timer thread while the connection's idle token is held: the handler talks to
    // the server with ResetBuffer, never BeginRequest. What it returns runs once the token is
    // back (empty: nothing to do).
    virtual std::function<void()> keepAlive() = 0;

    // A progress text the server sends while it works.
    virtual void reportProgress(const QString &text) = 0;
    // A failed exchange.
    virtual void reportError(const QString &text) = 0;
    // A failure of the few operations that report to the user as a message rather than an error.
    virtual void reportMessage(const QString &text) = 0;
};
