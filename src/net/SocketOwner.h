#pragma once

#include <QString>

// What a connection needs from the server-access object that owns it: the keep-alive exchange
// to run when the connection has been idle, and the callbacks that answers report through.
class SocketOwner
{
public:
    virtual ~SocketOwner() = default;

    // Runs on the timer thread while the connection's idle token is held: the handler talks to
    // the server with ResetBuffer, never BeginRequest.
    virtual void keepAlive() = 0;

    // A progress text the server sends while it works.
    virtual void reportProgress(const QString &text) = 0;
    // A failed exchange.
    virtual void reportError(const QString &text) = 0;
    // A failure of the few operations that report to the user as a message rather than an error.
    virtual void reportMessage(const QString &text) = 0;
};
