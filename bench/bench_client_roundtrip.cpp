// The client's cost over the wire's own: a ping, and a page of 30 title-index entries, through
// TStandardVeskClient and through a minimal raw-socket client exchanging the same bytes with the
// same development server. Ratio = client time / raw time.
#include "net/LMTimer.h"
#include "net/TStandardVeskClient.h"

#include "RatioReporter.h"
#include "BenchServer.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The same index number and page length go to both clients, so the two send the same sequence of
// requests.
constexpr int kTitleIndex = 3;
constexpr int kPage = 30;

DevServerProcess &server()
{
    // Every benchmark here shares one server, started with --plain-params.
    return benchServer({QStringLiteral("--plain-params")});
}

TTimer &timerThread()
{
    return benchTimer();
}

// Each benchmark connects its own client before its loop, so connecting is never timed.
std::unique_ptr<TStandardVeskClient> connectClient()
{
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server().port();
    setup.timerThread = &timerThread();
    return std::make_unique<TStandardVeskClient>(setup);
}

// Just enough of the protocol to send requests and read standard answers, with no framing layer.
class RawClient
{
public:
    // Connects to the loopback address on the server's port; TCP_NODELAY makes each small request
    // go out at once rather than being held back to join later data, which would add delay to
    // every round trip.
    RawClient()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(server().port()));
        ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        const int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawClient() { ::close(m_fd); }

    // Each request is handed to the kernel in a single send call.
    void send(const std::string &bytes) { ::send(m_fd, bytes.data(), bytes.size(), 0); }

    // Reads one standard answer; returns its first line.
    std::string readAnswer()
    {
        // An answer is a 32-bit line count followed by that many NUL-terminated strings.
        int32_t count = readInt();
        // Progress messages (-2 and a text) may come before a long search's answer.
        while (count == -2) {
            readString();
            count = readInt();
        }
        std::string first;
        // Every line is read so the stream stays in step, though only the first is kept; a count
        // of 0 or less gives an empty string.
        for (int32_t i = 0; i < count; ++i) {
            std::string line = readString();
            if (i == 0)
                first = std::move(line);
        }
        return first;
    }

    // A request built item by item.
    class Request
    {
    public:
        // The first byte is the request code; the values appended after it follow in order.
        explicit Request(char code) { m_bytes.push_back(code); }
        Request &integer(int32_t value)
        {
            // Appended as the host's raw 4 bytes, in native byte order, the same order readInt
            // reads.
            m_bytes.append(reinterpret_cast<const char *>(&value), 4);
            return *this;
        }
        Request &string(const std::string &text)
        {
            // The NUL terminates the string, so an empty string is sent as one zero byte.
            m_bytes.append(text);
            m_bytes.push_back('\0');
            return *this;
        }
        const std::string &bytes() const { return m_bytes; }

    private:
        std::string m_bytes;
    };

private:
    char next()
    {
        // recv is called only when every buffered byte has been used, so one read may hold several
        // values or answers; zero (connection closed) or a negative result (error) throws.
        if (m_position == m_filled) {
            m_filled = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
            m_position = 0;
            if (m_filled <= 0)
                throw std::runtime_error("connection closed");
        }
        return m_buffer[m_position++];
    }
    int32_t readInt()
    {
        char bytes[4];
        for (char &b : bytes)
            b = next();
        int32_t value;
        // Copied into the int32 rather than read through a cast, which avoids an unaligned access.
        std::memcpy(&value, bytes, 4);
        return value;
    }
    std::string readString()
    {
        std::string text;
        // Reads up to the NUL, which is consumed but not stored.
        for (char c = next(); c != '\0'; c = next())
            text.push_back(c);
        return text;
    }

    int m_fd = -1;
    char m_buffer[65536];
    ssize_t m_filled = 0;
    ssize_t m_position = 0;
};

void ClientPing(benchmark::State &state)
{
    auto client = connectClient();
    for (auto _ : state)
        benchmark::DoNotOptimize(client->Ping(QStringLiteral("x")));
}

void RawPing(benchmark::State &state)
{
    RawClient raw;
    // Built once outside the loop, so only the send and the answer are timed.
    const RawClient::Request request = RawClient::Request('\xFE').string("x");
    for (auto _ : state) {
        raw.send(request.bytes());
        benchmark::DoNotOptimize(raw.readAnswer());
    }
}

void ClientPageOf30(benchmark::State &state)
{
    auto client = connectClient();
    for (auto _ : state) {
        auto entry = client->GetFirstEntry(kTitleIndex, 0, 0, QString());
        // Stops early if the index runs out (a null entry), so a page may hold fewer than 30; each
        // entry's line(1) is the key the next request starts from.
        for (int i = 1; i < kPage && entry; ++i)
            entry = client->GetNextEntry(kTitleIndex, 0, 0, entry->line(1), QString());
        benchmark::DoNotOptimize(entry);
    }
}

void RawPageOf30(benchmark::State &state)
{
    RawClient raw;
    for (auto _ : state) {
        // The first request sends an empty key; unlike the client loop, this one always makes 29
        // more requests, each sending the previous answer's first line as its key.
        raw.send(RawClient::Request('\x37').integer(kTitleIndex).integer(0).integer(0).string("").string("").bytes());
        std::string key = raw.readAnswer();
        for (int i = 1; i < kPage; ++i) {
            raw.send(RawClient::Request('\x38').integer(kTitleIndex).integer(0).integer(0).string(key).string("").bytes());
            key = raw.readAnswer();
        }
        benchmark::DoNotOptimize(key);
    }
}

// A query and the release of its collection: the round trip of every search.
const char kQuery[] = "autor=wall";

void ClientQuery(benchmark::State &state)
{
    auto client = connectClient();
    for (auto _ : state) {
        auto answer = client->GetCollection(QString::fromLatin1(kQuery));
        // The collection number is taken from line(1) only when the answer has at least two lines;
        // otherwise collection 0 is released.
        const int number = answer && answer->count >= 2 ? answer->line(1).toInt() : 0;
        benchmark::DoNotOptimize(client->RemoveCollection(number));
    }
}

void RawQuery(benchmark::State &state)
{
    RawClient raw;
    for (auto _ : state) {
        raw.send(RawClient::Request('\x0f').string(kQuery).bytes());
        // atoi gives 0 for a first line that is not a number, and 0 is then released.
        const int number = std::atoi(raw.readAnswer().c_str());
        raw.send(RawClient::Request('\x06').integer(number).bytes());
        benchmark::DoNotOptimize(raw.readAnswer());
    }
}

} // namespace

// Real time, because most of each iteration is spent waiting on the server rather than on this
// process's CPU.
BENCHMARK(ClientQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ClientPing)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawPing)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ClientPageOf30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPageOf30)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each ratio divides the client's time by the raw socket's for the same exchange.
    return runWithRatios(argc, argv,
                         {{"ping: client / raw socket", {"ClientPing/real_time", "RawPing/real_time"}},
                          {"page of 30 entries: client / raw socket", {"ClientPageOf30/real_time", "RawPageOf30/real_time"}},
                          {"query and release: client / raw socket", {"ClientQuery/real_time", "RawQuery/real_time"}}});
}
