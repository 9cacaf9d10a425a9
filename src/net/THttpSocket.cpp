/*
 * Reads HTTP answers from the LMSocket buffer, either as header lines ending in LF or as a body of
 * a given byte count. Each byte becomes the character with the same code. Both readers refill the
 * buffer through readMore and return an empty string once the connection is broken.
 */
#include "net/THttpSocket.h"

#include <algorithm>
#include <cstring>

namespace {
const LMSocket::ReadTexts kReadLnTexts{"READLN: zerwane połączenie", "READLN: "};
const LMSocket::ReadTexts kReadSizeTexts{"READSIZE: zerwane połączenie", "READSIZE: "};

// Maps each byte to the QChar of the same value (0–255), so byte 0xE9 becomes U+00E9; multibyte
// sequences are not decoded.
QString singleByteText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(char16_t(static_cast<unsigned char>(bytes[i])));
    return text;
}
} // namespace

THttpSocket::THttpSocket(QString host, int port, SocketTiming timing, TTimer *timerThread)
    : LMSocket(std::move(host), nullptr, port, timing, timerThread)
{
}

QString THttpSocket::ReadLn()
{
    if (isBroken())
        return {};
    for (;;) {
        const int unread = available();
        // Only the unread part of the buffer is searched, so a line left from an earlier call is
        // never matched twice.
        if (const void *lf = std::memchr(readPointer(), '\n', size_t(unread))) {
            const int length = int(static_cast<const char *>(lf) - readPointer());
            QByteArray line(readPointer(), length);
            line.replace('\r', QByteArray());
            // The LF is consumed as well: for "ab\r\n", length is 3, the line becomes "ab" and 4
            // bytes are consumed.
            consume(length + 1);
            return singleByteText(line);
        }
        // With no LF and no room left, more reading could never complete the line.
        if (bufferFull()) {
            fail(QStringLiteral("Przekroczenie wielkości komunikatu"));
            return {};
        }
        if (!readMore(kReadLnTexts))
            return {};
    }
}

QString THttpSocket::ReadSize(int size)
{
    if (isBroken())
        return {};
    // The size comes from the other side ("Content-Length"): it is not room to reserve blindly.
    if (size < 0 || size > limits().longestAnswer) {
        fail(QStringLiteral("Przekroczenie wielkości komunikatu (") + QString::number(size) + u')');
        return {};
    }
    QByteArray collected;
    collected.reserve(std::min(size, kBufferSize));
    while (collected.size() < size) {
        if (available() == 0) {
            // Compacting frees the consumed space before each refill, which lets a body larger
            // than the buffer arrive chunk by chunk.
            CompactBuffer();
            if (!readMore(kReadSizeTexts))
                return {};
        }
        // With 10 bytes wanted, 4 collected and 100 available, 6 are taken.
        const int take = std::min<int>(available(), size - int(collected.size()));
        collected.append(readPointer(), take);
        consume(take);
    }
    return singleByteText(collected);
}
