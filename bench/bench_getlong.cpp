// GetLong of a 10 MB string over loopback against a raw socket copy of the same bytes: how close
// the framing layer comes to what the wire itself allows. Ratio = GetLong time / raw copy time.
#include "net/LMSocket.h"
#include "net/LMTimer.h"

#include "RatioReporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// The payload is kSize letters plus one trailing NUL, so each connection sends 10,000,001 bytes,
// while the size check and the byte counters use kSize.
constexpr int kSize = 10 * 1000 * 1000;

const QByteArray &payload()
{
    // Built once on first use and shared by every sender thread and both benchmarks.
    static const QByteArray bytes = [] {
        QByteArray b(kSize, 'a');
        // Letters cycle through the alphabet: byte 0 is 'a', byte 25 is 'z', byte 26 is 'a' again.
        for (int i = 0; i < kSize; ++i)
            b[i] = char('a' + i % 26);
        b.append('\0');
        return b;
    }();
    return bytes;
}

// A loopback server that, for every connection, sends the payload once and closes.
class Sender
{
public:
    Sender()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The port stays zero, so bind takes any free loopback port; getsockname below reads the
        // chosen one back into m_port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 16);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Sender() { ::close(m_fd); }
    int port() const { return m_port; }

    // The thread accepts exactly one connection. It captures this, so it must be joined before the
    // Sender is destroyed; it blocks in accept until the client connects.
    std::thread serveOne()
    {
        return std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            const QByteArray &bytes = payload();
            qsizetype sent = 0;
            // send may take only part of the rest, so the loop resumes from the offset reached.
            // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE, and a zero or failed send
            // ends the transfer early.
            while (sent < bytes.size()) {
                const ssize_t n = ::send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(client);
        });
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

TTimer &benchTimer()
{
    // One timer for every socket the benchmark opens, kept alive for the whole run.
    static TTimer timer;
    return timer;
}

void GetLongOverLoopback(benchmark::State &state)
{
    Sender sender;
    for (auto _ : state) {
        std::thread server = sender.serveOne();
        LMSocket socket(QStringLiteral("127.0.0.1"), nullptr, sender.port(), {}, &benchTimer());
        socket.BeginRequest();
        const QString text = socket.GetLong();
        socket.EndRequest();
        // Joined each iteration, so every connection has its own accept and the Sender outlives
        // its thread.
        server.join();
        if (text.size() != kSize)
            state.SkipWithError("GetLong returned the wrong size");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void RawSocketCopy(benchmark::State &state)
{
    Sender sender;
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::thread server = sender.serveOne();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(sender.port()));
        ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        QByteArray received;
        // Room for the whole payload with its NUL, so appends never reallocate inside the timed
        // loop.
        received.reserve(kSize + 1);
        // Reads until the sender closes (recv returns 0) or an error occurs.
        for (;;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            received.append(buffer.data(), n);
        }
        ::close(fd);
        server.join();
        benchmark::DoNotOptimize(received);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

} // namespace

// The work is split between this thread and the sender thread, so wall time is measured, not this
// thread's CPU time.
BENCHMARK(GetLongOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // With UseRealTime, Google Benchmark names the runs with a "/real_time" suffix, and the pairs
    // must match those names.
    return runWithRatios(argc, argv, {{"GetLong 10 MB / raw socket copy", {"GetLongOverLoopback/real_time", "RawSocketCopy/real_time"}}});
}
