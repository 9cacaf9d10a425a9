/*
 * Implements the test peer with POSIX sockets: the constructor listens on a loopback port the
 * system chooses, acceptClient starts a reader thread for each connection, and readLoop stores
 * every received byte under m_mutex and sends scripted answers in order. take and takeAll hand the
 * stored bytes to the test; closeClient stops the reader before its descriptor is closed.
 */
#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

ScriptedPeer::ScriptedPeer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, read back below with getsockname.
    address.sin_port = 0;
    ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listenFd, 4);
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
}

ScriptedPeer::~ScriptedPeer()
{
    // A background accept is joined first, since it may still be setting m_clientFd.
    waitAccepted();
    closeClient();
    stopListening();
}

bool ScriptedPeer::acceptClient(int timeoutMs)
{
    // One client at a time: the previous connection and its reader are finished first.
    closeClient();
    pollfd p{m_listenFd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    m_clientFd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_clientFd < 0)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_unanswered = 0;
    }
    const int fd = m_clientFd;
    m_reader = std::thread([this, fd] { readLoop(fd); });
    return true;
}

void ScriptedPeer::acceptInBackground()
{
    m_acceptor = std::thread([this] { m_accepted = acceptClient(); });
}

void ScriptedPeer::expect(const QByteArray &request, const QByteArray &answer)
{
    const std::lock_guard lock(m_mutex);
    m_script.push_back({request.size(), answer});
}

bool ScriptedPeer::waitAccepted()
{
    if (m_acceptor.joinable())
        m_acceptor.join();
    return m_accepted;
}

void ScriptedPeer::readLoop(int fd)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        std::vector<QByteArray> answers;
        {
            const std::lock_guard lock(m_mutex);
            m_received.append(chunk, got);
            // Bytes that arrive while nothing is expected answer nothing.
            m_unanswered = m_script.empty() ? 0 : m_unanswered + got;
            // One chunk may meet several expectations: with requests of 3 and 1 bytes, a 5-byte
            // chunk sends both answers and leaves 1 byte counted.
            while (!m_script.empty() && m_unanswered >= m_script.front().requestSize) {
                m_unanswered -= m_script.front().requestSize;
                answers.push_back(m_script.front().answer);
                m_script.erase(m_script.begin());
            }
        }
        // The answers go out after the lock is released.
        for (const QByteArray &answer : answers)
            ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        m_arrived.notify_all();
    }
}

void ScriptedPeer::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (m_clientFd >= 0 && sent < bytes.size()) {
        // The loop finishes partial writes; MSG_NOSIGNAL makes a closed connection fail the call
        // instead of raising SIGPIPE.
        const ssize_t written = ::send(m_clientFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += written;
    }
}

void ScriptedPeer::closeClient()
{
    if (m_clientFd >= 0) {
        ::shutdown(m_clientFd, SHUT_RDWR);
    }
    // The shutdown above makes the reader's recv return, so this join can finish.
    if (m_reader.joinable())
        m_reader.join();
    if (m_clientFd >= 0) {
        ::close(m_clientFd);
        m_clientFd = -1;
    }
}

void ScriptedPeer::stopListening()
{
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

QByteArray ScriptedPeer::take(int size, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // On time-out whatever has arrived is returned, possibly fewer than `size` bytes; more than
    // `size` are all returned.
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= size; });
    QByteArray taken = m_received;
    m_received.clear();
    return taken;
}

QByteArray ScriptedPeer::takeAll(int settleMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const std::lock_guard lock(m_mutex);
    QByteArray taken = m_received;
    m_received.clear();
    return taken;
}
