#pragma once

#include "import/z3950/Ber.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

struct addrinfo;

// One blocking TCP connection to a Z39.50 server, read through a buffer. Every wait is bounded by
// the time-out, and abort() from any thread ends a wait at once.
//
// An abort stays in force (every operation fails with "Operacja została przerwana" and the
// connection counts as closed) until resetAbort(). Whoever starts a job that may be aborted calls
// resetAbort() before handing the job over, on the thread that also aborts: an abort that comes in
// after that, even before the job has begun, is never lost.
class Z3950Connection : public ByteSource
{
public:
    Z3950Connection() = default;
    ~Z3950Connection() override;
    Z3950Connection(const Z3950Connection &) = delete;
    Z3950Connection &operator=(const Z3950Connection &) = delete;

    // Opens the connection ("Nie można nawiązać połączenia" on failure). An address in numbers is
    // used as it is; a name is looked up within the time-out (and no longer than an abort).
    bool open(const QString &host, int port, int timeoutMs);
    // Open and not aborted.
    bool isOpen() const;
    void close();
    bool send(const QByteArray &bytes);

    bool readBytes(char *into, qsizetype count) override;
    QString errorText() const override { return m_error; }

    // Any thread: the operation under way and those after it fail, until resetAbort().
    void abort();
    void resetAbort();
    bool aborted() const { return m_aborted.load(); }

private:
    // The addresses of the host, or null (failed, timed out or aborted); freeaddrinfo() the result.
    addrinfo *resolve(const QByteArray &host, const QByteArray &port, int timeoutMs);
    bool fail(const QString &text);
    // Waits until the socket is ready for events; false (with the error set) on time-out or abort.
    bool wait(short events, int timeoutMs);

    mutable std::mutex m_mutex; // guards m_fd against abort() from another thread
    int m_fd = -1;
    int m_timeoutMs = 30000;
    std::atomic<bool> m_aborted{false};
    QString m_error;
    QByteArray m_buffer;
    qsizetype m_position = 0;
};

namespace Z3950Text {
QString cannotConnect();  // "Nie można nawiązać połączenia"
QString timedOut();       // "Brak odpowiedzi w zadanym czasie"
QString broken();         // "Połączenie zostało przerwane"
QString aborted();        // "Operacja została przerwana"
} // namespace Z3950Text
