#pragma once

// A Z39.50 server of the test's own, on a free local port: it accepts one connection per script,
// one after the other, and runs the script over it, on a thread of its own; then it stops
// listening. Every wait it makes is bounded.

#include "import/z3950/Ber.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class FakeZ3950Server
{
public:
    // The accepted connection, as the script sees it.
    class Peer : public ByteSource
    {
    public:
        explicit Peer(int fd) : m_fd(fd) {}
        bool readBytes(char *into, qsizetype count) override
        {
            while (count > 0) {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 5000) <= 0)
                    return false;
                const ssize_t n = ::recv(m_fd, into, size_t(count), 0);
                if (n <= 0)
                    return false;
                into += n;
                count -= n;
            }
            return true;
        }
        QString errorText() const override { return QStringLiteral("closed"); }

        // The next request; none when the client closed the connection or sent nothing in 5 s.
        std::optional<BerElement> request()
        {
            Decodec decoder(*this);
            return decoder.read();
        }
        void send(const QByteArray &bytes) { (void)::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
        // Waits (at most 5 s) until the client closes the connection.
        void waitForClose()
        {
            char byte;
            while (readBytes(&byte, 1)) {
            }
        }

    private:
        int m_fd;
    };

    using Script = std::function<void(Peer &peer)>;

    explicit FakeZ3950Server(Script script) : FakeZ3950Server(QList<Script>{std::move(script)}) {}

    // A connection after the first is waited for no longer than `laterAcceptMs`.
    explicit FakeZ3950Server(QList<Script> scripts, int laterAcceptMs = 5000)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, scripts = std::move(scripts), laterAcceptMs] {
            for (const Script &script : scripts) {
                pollfd p{m_listen, POLLIN, 0};
                if (::poll(&p, 1, m_accepted == 0 ? 5000 : laterAcceptMs) <= 0)
                    break;
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd < 0)
                    break;
                ++m_accepted;
                Peer peer(fd);
                script(peer);
                ::close(fd);
            }
            // No one else gets in: a client trying again is refused at once.
            ::close(m_listen);
        });
    }

    ~FakeZ3950Server() { finish(); }

    // Waits for the scripts to end; the number of connections accepted.
    int finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_accepted;
    }

    int port() const { return m_port; }

    // --- answers -------------------------------------------------------------------------------
    static QByteArray initResponse(bool accepted, bool scan = true)
    {
        using B = Codec;
        return B::constructed(Ber::Context, 21,
                              B::bitString(Ber::Context, 3, "11100000")
                                  + B::bitString(Ber::Context, 4, scan ? "1100000110100010" : "1100000010100010")
                                  + B::integer(Ber::Context, 5, 100000) + B::integer(Ber::Context, 6, 100000)
                                  + B::boolean(Ber::Context, 12, accepted));
    }
    static QByteArray searchResponse(qint64 count)
    {
        using B = Codec;
        return B::constructed(Ber::Context, 23,
                              B::integer(Ber::Context, 23, count) + B::integer(Ber::Context, 24, 0)
                                  + B::integer(Ber::Context, 25, 1) + B::boolean(Ber::Context, 22, true));
    }
    // Each record as octet-aligned MARC; an empty one as a surrogate diagnostic.
    static QByteArray presentResponse(const QList<QByteArray> &records)
    {
        using B = Codec;
        QByteArray list;
        for (const QByteArray &record : records) {
            QByteArray choice;
            if (record.isEmpty()) {
                choice = B::constructed(Ber::Context, 2,
                                        B::constructed(Ber::Universal, Ber::Sequence,
                                                       B::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.4.1"))
                                                           + B::integer(Ber::Universal, Ber::Integer, 14)
                                                           + B::string(Ber::Universal, Ber::VisibleString, "gone")));
            } else {
                choice = B::constructed(Ber::Context, 1,
                                        B::constructed(Ber::Universal, Ber::External,
                                                       B::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.5.10"))
                                                           + B::string(Ber::Context, 1, record)));
            }
            list += B::constructed(Ber::Universal, Ber::Sequence, B::constructed(Ber::Context, 1, choice));
        }
        return B::constructed(Ber::Context, 25,
                              B::integer(Ber::Context, 24, records.size()) + B::integer(Ber::Context, 25, records.size() + 1)
                                  + B::integer(Ber::Context, 27, 0) + B::constructed(Ber::Context, 28, list));
    }
    static QByteArray close(const QByteArray &reason)
    {
        return Codec::constructed(Ber::Context, 48, Codec::integer(Ber::Context, 211, 2) + Codec::string(Ber::Context, 3, reason));
    }

    // An ISO 2709 record of the given fields ("245" → "10\x1f" "aTitle"), leader type "nam".
    static QByteArray marcRecord(const QList<QPair<QByteArray, QByteArray>> &fields)
    {
        QByteArray directory;
        QByteArray data;
        for (const auto &[tag, content] : fields) {
            const QByteArray field = content + '\x1e';
            directory += tag + QByteArray::number(field.size()).rightJustified(4, '0') + QByteArray::number(data.size()).rightJustified(5, '0');
            data += field;
        }
        directory += '\x1e';
        const int base = 24 + int(directory.size());
        const int length = base + int(data.size()) + 1;
        return QByteArray::number(length).rightJustified(5, '0') + "nam  22" + QByteArray::number(base).rightJustified(5, '0') + " a 4500"
               + directory + data + '\x1d';
    }

private:
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};
