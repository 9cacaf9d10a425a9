/*
 * Provides a blocking TCP transport with a time-out and an abort, built on a non-blocking socket.
 * open() resolves the host, on a helper thread when it is a name, and tries each address in turn.
 * send() and readBytes() move the bytes, and wait() polls in slices so that the time and the abort
 * flag are checked between them. readBytes() serves from a buffer refilled by recv. m_mutex guards
 * m_fd so that abort(), close() and isOpen() do not race, and every failure that passes through
 * fail() closes the socket.
 */
#include "import/z3950/Z3950Connection.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSlice = 100; // ms: how often a wait looks at the abort flag
constexpr qsizetype kReadSize = 64 * 1024;

// A name being resolved on a helper thread. Whoever of the two finishes last frees the answer: the
// waiter when the lookup ended in time, the helper when the waiter gave up on it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Set by the waiter under the mutex when it gives up; the helper then frees its own result
    // instead of handing it over.
    bool abandoned = false;
    addrinfo *found = nullptr;
};

} // namespace

namespace Z3950Text {
QString cannotConnect() { return QStringLiteral("Nie można nawiązać połączenia"); }
QString timedOut() { return QStringLiteral("Brak odpowiedzi w zadanym czasie"); }
QString broken() { return QStringLiteral("Połączenie zostało przerwane"); }
QString aborted() { return QStringLiteral("Operacja została przerwana"); }
} // namespace Z3950Text

Z3950Connection::~Z3950Connection()
{
    close();
}

// Closing on every failure leaves isOpen() false after any failed wait, send or read.
bool Z3950Connection::fail(const QString &text)
{
    m_error = text;
    close();
    return false;
}

bool Z3950Connection::isOpen() const
{
    const std::lock_guard lock(m_mutex);
    // A connection under an abort counts as not open.
    return m_fd >= 0 && !m_aborted;
}

void Z3950Connection::resetAbort()
{
    // Only the flag is cleared; a socket the abort shut down is not reopened.
    m_aborted = false;
}

addrinfo *Z3950Connection::resolve(const QByteArray &host, const QByteArray &port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: a host name fails here at once instead of blocking, and goes to the helper
    // thread below.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    // An address in numbers needs no lookup and cannot block.
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) == 0 && found)
        return found;
    if (found)
        ::freeaddrinfo(found);
    // A name: the lookup may take as long as the resolver likes, so it runs on a thread of its own
    // and is waited for no longer than the time-out, nor past an abort. A lookup given up on is
    // left to finish by itself.
    const auto lookup = std::make_shared<Lookup>();
    try {
        // The thread holds its own share of lookup and its own copies of host and port, so it can
        // outlive this call.
        std::thread([lookup, host, port] {
            addrinfo wanted{};
            wanted.ai_family = AF_UNSPEC;
            wanted.ai_socktype = SOCK_STREAM;
            wanted.ai_flags = AI_NUMERICSERV;
            addrinfo *result = nullptr;
            if (::getaddrinfo(host.constData(), port.constData(), &wanted, &result) != 0)
                result = nullptr;
            const std::lock_guard lock(lookup->mutex);
            if (lookup->abandoned) {
                if (result)
                    ::freeaddrinfo(result);
            } else {
                lookup->found = result;
            }
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // A thread that cannot be started gives no address, which open() reports as failing to
        // connect.
        return nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished) {
        const qint64 left = timeoutMs - timer.elapsed();
        // Abort and time are looked at after each wake-up, at most every slice.
        if (m_aborted || left <= 0) {
            lookup->abandoned = true;
            return nullptr;
        }
        lookup->done.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(left, kSlice)));
    }
    // The list passes to the caller, which frees it.
    return std::exchange(lookup->found, nullptr);
}

void Z3950Connection::close()
{
    const std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_position = 0;
}

void Z3950Connection::abort()
{
    m_aborted = true;
    const std::lock_guard lock(m_mutex);
    // shutdown rather than close: the descriptor stays valid for a thread blocked in poll or recv,
    // which then sees the socket end and fails. The lock keeps this from racing close().
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool Z3950Connection::wait(short events, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (m_aborted)
            return fail(Z3950Text::aborted());
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return fail(Z3950Text::timedOut());
        pollfd p{m_fd, events, 0};
        // Each poll lasts at most one slice; an interrupted poll is simply repeated.
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, kSlice)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return fail(Z3950Text::broken());
    }
}

bool Z3950Connection::open(const QString &host, int port, int timeoutMs)
{
    close();
    m_error.clear();
    // The time-out is at least 1 ms.
    m_timeoutMs = std::max(timeoutMs, 1);
    if (m_aborted) {
        m_error = Z3950Text::aborted();
        return false;
    }
    // A port outside 1 … 65535 is treated like a failed lookup.
    addrinfo *found = port > 0 && port <= 65535 ? resolve(host.toUtf8(), QByteArray::number(port), m_timeoutMs) : nullptr;
    if (!found) {
        m_error = m_aborted ? Z3950Text::aborted() : Z3950Text::cannotConnect();
        return false;
    }
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        {
            const std::lock_guard lock(m_mutex);
            // Set before connecting so abort() can shut down a connect in progress and wait() can
            // poll it.
            m_fd = fd;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally reports EINPROGRESS; completion is awaited as
        // writability and its result read from SO_ERROR. A wait that failed has already closed the
        // socket.
        if (rc != 0 && errno == EINPROGRESS && wait(POLLOUT, m_timeoutMs)) {
            int error = 0;
            socklen_t size = sizeof error;
            rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
        }
        // An abort that came during the connect discards a success.
        if (rc == 0 && !m_aborted) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::freeaddrinfo(found);
            return true;
        }
        // The next address is tried unless an abort is in force.
        close();
        if (m_aborted)
            break;
    }
    ::freeaddrinfo(found);
    m_error = m_aborted ? Z3950Text::aborted() : Z3950Text::cannotConnect();
    return false;
}

bool Z3950Connection::send(const QByteArray &bytes)
{
    if (m_fd < 0)
        return fail(m_aborted ? Z3950Text::aborted() : Z3950Text::broken());
    for (qsizetype done = 0; done < bytes.size();) {
        if (!wait(POLLOUT, m_timeoutMs))
            return false;
        // MSG_NOSIGNAL makes a closed peer give an error instead of a signal.
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return fail(m_aborted ? Z3950Text::aborted() : Z3950Text::broken());
        done += n;
    }
    return true;
}

bool Z3950Connection::readBytes(char *into, qsizetype count)
{
    while (count > 0) {
        // Buffered bytes are used first; recv is called only when they run out.
        if (m_position < m_buffer.size()) {
            const qsizetype piece = std::min(count, m_buffer.size() - m_position);
            std::copy_n(m_buffer.constData() + m_position, piece, into);
            into += piece;
            count -= piece;
            m_position += piece;
            continue;
        }
        if (m_fd < 0)
            return fail(m_aborted ? Z3950Text::aborted() : Z3950Text::broken());
        if (!wait(POLLIN, m_timeoutMs))
            return false;
        m_buffer.resize(kReadSize);
        // One recv may take more than was asked for; the rest stays buffered for the next call.
        const ssize_t n = ::recv(m_fd, m_buffer.data(), size_t(kReadSize), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            m_buffer.clear();
            m_position = 0;
            continue;
        }
        if (n <= 0)
            return fail(m_aborted ? Z3950Text::aborted() : Z3950Text::broken());
        m_buffer.resize(n);
        m_position = 0;
    }
    return true;
}
