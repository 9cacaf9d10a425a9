// Feeds arbitrary server bytes to the answer readers. The first byte chooses the reader and the
// connection's text mode and transfer key; the rest is what the "server" sent before hanging up.
#include "net/LMSocket.h"
#include "net/LMTimer.h"
#include "net/SocketOwner.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace {

class QuietOwner : public SocketOwner
{
public:
    std::function<void()> keepAlive() override { return {}; }
    void reportProgress(const QString &text) override { progressBytes += text.size(); }
    void reportError(const QString &text) override { errorBytes += text.size(); }
    void reportMessage(const QString &text) override { errorBytes += text.size(); }
    qsizetype progressBytes = 0;
    qsizetype errorBytes = 0;
};

TTimer &fuzzTimer()
{
    static TTimer timer(60000);
    return timer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    // The whole input fits in the socket pair's buffer; the writer hangs up at once.
    const int bufferSize = 1 << 20;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    size_t written = 1;
    while (written < size) {
        const ssize_t n = ::write(ends[1], data + written, size - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::close(ends[1]);

    SocketTiming timing;
    timing.waitStepMs = 0;
    timing.waitLimit = 0;
    QuietOwner owner;
    LMSocket socket(ends[0], &owner, timing, &fuzzTimer());
    const uint8_t selector = data[0];
    socket.setUtf8(selector & 0x10);
    if (selector & 0x20)
        socket.setTransferKey(QByteArray("\x01\x02\xff\x00\x7f", 5));

    switch (selector & 0x07) {
    case 0: {
        TAnswer answer;
        socket.ReadAnswer(answer);
        break;
    }
    case 1:
        socket.ReadRecord(1);
        break;
    case 2: {
        QByteArray bytes;
        socket.ReceiveBlocks(bytes);
        break;
    }
    case 3:
        while (!socket.isBroken())
            socket.GetString();
        break;
    case 4:
        while (!socket.isBroken())
            socket.GetLong();
        break;
    default:
        while (!socket.isBroken()) {
            socket.GetByte();
            socket.GetInteger();
        }
        break;
    }
    return 0;
}
