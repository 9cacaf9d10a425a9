/*
 * Runs a loopback HTTP server for tests. The constructor binds a listening socket and starts an
 * accept thread, which gives each connection its own thread running serve. serve reads the request
 * head, stores it as the last request, and passes it to the Answer together with a send function
 * and the shared stop flag. The destructor raises that flag and joins every thread, so an Answer
 * that loops should watch `stopped`.
 */
#pragma once

// An HTTP server of the test's own on a free local port: each connection reads the request's
// head and is answered by the test's function, on a thread of its own. Every wait is bounded.

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class FakeHttpServer
{
public:
    // Given the request's head, writes the answer through `send`; `stopped` tells it to end early.
    using Answer = std::function<void(const QByteArray &request, const std::function<bool(const QByteArray &)> &send,
                                      const std::atomic<bool> &stopped)>;

    explicit FakeHttpServer(Answer answer) : m_answer(std::move(answer))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port zero in the zeroed address makes the kernel pick a free port, and getsockname reads
        // back the one it chose.
        socklen_t size = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 8);
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            while (!m_stopped) {
                pollfd p{m_listen, POLLIN, 0};
                // A 100 ms poll instead of a blocking accept lets the loop notice m_stopped, so
                // the destructor waits about that long at most.
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd < 0)
                    continue;
                ++m_requests;
                m_connections.emplace_back([this, fd] { serve(fd); });
            }
        });
    }

    ~FakeHttpServer()
    {
        // The accept thread is joined first, so nothing is added to m_connections while those
        // threads are being joined.
        m_stopped = true;
        m_thread.join();
        for (std::thread &connection : m_connections)
            connection.join();
        ::close(m_listen);
    }

    int port() const { return m_port; }
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_lastRequest; }

    // A whole HTTP answer.
    static QByteArray answer(const QByteArray &body, int status = 200)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/xml\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve(int fd)
    {
        QByteArray request;
        char buffer[4096];
        // Gives up after 5 s of silence or when the peer closes, and passes on whatever arrived by
        // then.
        while (!request.contains("\r\n\r\n")) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, qsizetype(n));
        }
        m_lastRequest = request;
        // send returns true only if a single call wrote every byte; MSG_NOSIGNAL makes a write to
        // a closed peer fail instead of raising SIGPIPE.
        m_answer(request, [fd](const QByteArray &bytes) { return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size(); },
                 m_stopped);
        ::close(fd);
    }

    Answer m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_requests{0};
    QByteArray m_lastRequest;
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};
