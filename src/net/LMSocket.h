#pragma once

#include "net/Answers.h"
#include "net/KeyedTransform.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class LMTimer;
class SocketOwner;
class TTimer;

// The time rules of a connection. The defaults are the ones the servers are built for; tests
// shorten them so that a time-out takes milliseconds.
struct SocketTiming {
    int waitStepMs = 1000;       // one wait for incoming data
    int waitLimit = 360;         // set at every connect: an answer may take waitLimit × 10 steps
    int ioTimeoutMs = 5000;      // one socket read or write, and opening the connection
    int tokenRetryMs = 100;      // BeginRequest's pause while the keep-alive exchange runs
    int keepAliveIntervalMs = 0; // 0: the configured interval (LMSocket::setKeepAliveInterval)
    // How long an answer may keep the connection waiting without a byte arriving; 0: waitLimit × 10
    // steps (one hour). The HTTPS carrier takes the same setting (ClientTimeouts).
    int answerWaitMs = 0;
};

// How much a server may make the connection hold. The protocol itself puts no bound on a long
// string or on the blocks of a download, so a server could otherwise make the program take memory
// until it fails; past these the connection breaks with a clear text, as on other framing errors.
struct SocketLimits {
    // The strings of one answer (GetLong, progress messages included) taken together.
    qsizetype longestAnswer = qsizetype(64) * 1024 * 1024;
    // A block download kept in memory (a file is bounded by the int32 "remaining").
    qint64 largestDownloadInMemory = qint64(256) * 1024 * 1024;
};

// One blocking TCP connection to a catalogue server, and the framing of everything said on it.
//
// A request is built in the 50,000-byte buffer with the Put operations and sent; the answer's
// items are read back into the same buffer with the Get operations. Nothing throws: the first
// failure marks the connection broken and keeps its text; after that puts are ignored, gets
// return 0 or empty text, and the operations above return at once until Reconnect.
class LMSocket
{
public:
    static constexpr int kBufferSize = 50000;
    static constexpr int kMaxBlockLength = 10000;
    static constexpr int kMaxAnswerLines = TAnswer::kMaxLines;

    // The failure texts of one kind of read.
    struct ReadTexts {
        const char *closed;  // the peer closed the connection
        const char *failure; // prefix of a socket error's text
    };

    // (bytes done, bytes in all)
    using ProgressFn = std::function<void(qint64, qint64)>;
    enum class FailureReport { Error, Message, Silent };

    // Connects at once; on failure the object exists, broken, with the error text filled in.
    // timerThread defaults to the process-wide keep-alive thread.
    LMSocket(QString target, SocketOwner *owner, int port, SocketTiming timing = {},
             TTimer *timerThread = nullptr);
    // Adopts a stream that is already connected (one end of a socket pair): for readers fed from
    // memory, such as the fuzz targets. Such a connection cannot be reopened.
    LMSocket(int connectedDescriptor, SocketOwner *owner, SocketTiming timing = {}, TTimer *timerThread = nullptr);
    virtual ~LMSocket();
    LMSocket(const LMSocket &) = delete;
    LMSocket &operator=(const LMSocket &) = delete;

    // The configured keep-alive interval for connections opened from now on (default 300,000 ms).
    static void setKeepAliveInterval(int milliseconds);
    static int keepAliveInterval();

    // --- state ---------------------------------------------------------------------------
    bool isBroken() const { return m_broken; }
    const QString &errorText() const { return m_errorText; }
    // Marks a failure found by the owner (a failed re-login); an empty text makes it healthy.
    void setErrorText(const QString &text);
    bool wasReconnected() const { return m_reconnected; }
    // The owner's reconnection (with its re-login) is over, whether it succeeded or not.
    void setReconnected() { m_reconnected = true; }
    bool isUtf8() const { return m_utf8; }
    void setUtf8(bool utf8) { m_utf8 = utf8; }
    const QByteArray &transferKey() const { return m_transform.key(); }
    void setTransferKey(const QByteArray &key) { m_transform = KeyedTransform(key); }
    int waitLimit() const { return m_waitLimit; }
    const SocketLimits &limits() const { return m_limits; }
    void setLimits(const SocketLimits &limits) { m_limits = limits; }
    void setWaitLimit(int limit) { m_waitLimit = limit; }
    const QString &target() const { return m_target; }
    int port() const { return m_port; }

    // --- connection ------------------------------------------------------------------------
    void Reconnect();
    // No keep-alive exchange runs after this returns; one under way is waited for. For owners
    // that are about to go away.
    void stopKeepAlive();

    // --- one request -------------------------------------------------------------------------
    void BeginRequest();
    void EndRequest();
    void ResetBuffer();

    void PutByte(unsigned char byte);
    void PutInteger(qint32 value);
    void PutString(const QString &text);
    void Send();

    unsigned char GetByte();
    qint32 GetInteger();
    QString GetString();
    QString GetLong();
    void CompactBuffer();

    // --- answer shapes -------------------------------------------------------------------------
    // Reads a standard answer (progress messages first); on failure the answer is empty and the
    // failure goes to the owner's error or message callback, or nowhere when silent.
    void ReadAnswer(TAnswer &answer, FailureReport report = FailureReport::Error);
    // Reads a record answer; a count of 0 or -1 is no record and no error. A count above 50 or
    // below -2 would leave its lines unread and the next answers out of step: it breaks the
    // connection, as other framing errors do.
    std::unique_ptr<TVeskRecord> ReadRecord(int number, FailureReport report = FailureReport::Error);

    // --- block transfers -------------------------------------------------------------------------
    void SendBlocks(const QByteArray &bytes, const ProgressFn &progress = {});
    // A text goes as the low byte of each UTF-16 code unit.
    void SendTextBlocks(const QString &text, const ProgressFn &progress = {});
    // Fails with the connection broken and a clear text when the file cannot be read: the server
    // must not store an empty file as if it were the right one. Callers check the file before the
    // request starts; a file that disappears in between leaves the exchange out of step, hence
    // the broken connection.
    bool SendFileBlocks(const QString &path, const ProgressFn &progress = {});

    bool ReceiveBlocks(QByteArray &into, const ProgressFn &progress = {});
    // Writes to a temporary file beside the target and renames it only when the whole transfer
    // succeeded, so a failed download never leaves a truncated file under the target's name.
    // An empty path writes to standard output.
    bool ReceiveBlocksToFile(const QString &path, const ProgressFn &progress = {});
    // Every block must bring the "remaining" of the one before it down by that block's length, and
    // a block that is not the last must bring something, so a server cannot keep a download going
    // without end; one kept in memory may not announce more than limits().largestDownloadInMemory.
    //
    // Why the last block transfer failed when the connection itself is healthy (the server had
    // nothing to send, or the target file could not be written); empty otherwise.
    const QString &transferError() const { return m_transferError; }
    // The last download was answered "nothing to send" (-1): the server has no such file, and the
    // connection is as good as before.
    bool nothingSent() const { return m_nothingSent; }

protected:
    int available() const { return m_count - m_position + 1; }
    // Reads what the socket has into the free part of the buffer, after waiting for it.
    bool readMore(const ReadTexts &texts);
    // Makes sure `needed` unread bytes are in the buffer.
    bool ensureAvailable(int needed, const ReadTexts &texts);
    void fail(const QString &text);
    char *readPointer() { return m_buffer.get() + m_position - 1; }
    void consume(int bytes) { m_position += bytes; }
    bool bufferFull() const { return m_count == kBufferSize; }
    void log(const QString &text) const;

private:
    bool open(bool *raised);
    void closeSocket();
    void startTimer();
    bool waitForData();
    void appendRaw(const char *bytes, qsizetype size, bool secret);
    QString decodeString(QByteArray raw) const;
    void logWrite(const char *bytes, qsizetype size) const;
    bool receiveBlocks(const std::function<bool(const char *, qsizetype)> &write, const ProgressFn &progress,
                       qint64 largestTotal);
    void sendBlocks(qint64 total, const std::function<bool(char *, int)> &readChunk, const ProgressFn &progress);
    void report(FailureReport report);
    // The count of a standard or record answer, after handing any progress messages (-2) on.
    qint32 readAnswerCount();

    QString m_target;
    QString m_numericAddress; // empty when the target was a host name
    int m_port;
    SocketOwner *m_owner;
    SocketTiming m_timing;
    SocketLimits m_limits;
    TTimer *m_timerThread;

    std::unique_ptr<char[]> m_buffer;
    int m_count = 0;
    int m_position = 1;
    int m_lastReadBytes = 0;
    qsizetype m_answerBytes = 0; // the strings read since the request began (GetLong)

    int m_fd = -1;
    bool m_hasStream = false;
    bool m_broken = false;
    bool m_reconnected = false;
    bool m_utf8 = false;
    int m_waitLimit = 0;
    QString m_errorText;
    QString m_transferError;
    bool m_nothingSent = false;
    KeyedTransform m_transform;

    std::shared_ptr<LMTimer> m_timer;
    bool m_timerStarted = false;
    bool m_inRequest = false;

    // Password requests: their strings are masked in the connection log.
    bool m_requestCommandSeen = false;
    bool m_secretRequest = false;
    bool m_bookingRequest = false; // circulation: the password values are masked
    std::vector<std::pair<int, int>> m_secretRanges; // [begin, end) in the buffer
};
