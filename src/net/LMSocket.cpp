/*
 * Carries a request-and-answer conversation with the server over a blocking TCP socket, using one
 * fixed buffer both to build outgoing requests and to read answers. A request runs BeginRequest,
 * then Put* calls that fill the buffer and flush it through Send whenever it is full, then Get* or
 * Read* calls that pull bytes in through waitForData and readMore, then EndRequest. Any failure
 * sets m_broken and keeps the first error text; the put, send and get primitives then return at
 * once with an empty value until Reconnect opens a new socket. BeginRequest takes a token that is
 * shared with the keep-alive timer. Strings and blocks go through the keyed transform, and the
 * connection log masks passwords and registered secrets.
 */
#include "net/LMSocket.h"

#include "net/ConnectionLog.h"
#include "net/LMTimer.h"
#include "net/SocketOwner.h"
#include "net/Windows1250.h"
#include "net/WireText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shared by every socket that was given no interval of its own in SocketTiming; the default,
// 300000 ms, becomes a 300-second LMTimer period.
std::atomic<int> g_keepAliveIntervalMs{300000};

// Each pair holds the text used when the peer closes the stream and the prefix put before the
// system error text.
const LMSocket::ReadTexts kGetByteTexts{"GETBYTE: zerwane połaczenie", "GETBYTE: "};
const LMSocket::ReadTexts kGetIntegerTexts{"GETINTEGER: zerwane połączenie", "GETINTEGER: Błąd połączenia "};
const LMSocket::ReadTexts kGetStringTexts{"GETSTRING: zerwane połączenie", "GETSTRING: "};
const LMSocket::ReadTexts kGetLongTexts{"GETLONG: zerwane połączenie", "GETLONG: "};
const LMSocket::ReadTexts kGetBlockTexts{"GETBLOCK: zerwane połączenie", "GETBLOCK: "};

// The first byte of a request is its command; these values decide, in PutByte, which requests have
// all their strings hidden from the log.
constexpr unsigned char kLoginPasswordCommand = 129;
constexpr unsigned char kChangePasswordCommand = 134;
// Circulation requests carry the reader's password (and a new one) as values of "&" pairs.
constexpr unsigned char kBookingCommand = 38;

// Where the values of the pairs "haslo" and "nowe" lie in a circulation request's text, [begin, end).
std::vector<std::pair<qsizetype, qsizetype>> bookingSecrets(const QByteArray &text)
{
    // Ranges are offsets into the encoded string bytes, so PutString can map them onto buffer
    // offsets after the bytes are placed.
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    // Each name includes the leading "&" and the "=", so only a complete pair name matches and the
    // value begins right after the match.
    for (const QByteArray &name : {QByteArray("&haslo="), QByteArray("&nowe=")}) {
        // Searching again from at + 1 finds every occurrence, so a repeated pair is hidden each
        // time it appears.
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
            const qsizetype begin = at + name.size();
            // A value that has no "&" after it runs to the end of the text: in "&haslo=abc&x=1"
            // the range is [7, 10), and in "&haslo=abc" it is [7, 10) as well.
            const qsizetype end = text.indexOf('&', begin);
            ranges.emplace_back(begin, end < 0 ? text.size() : end);
        }
    }
    return ranges;
}

bool isDigitsAndDots(const QString &target)
{
    // Only such targets take the inet_aton path in open; any other target, including one with
    // letters, is looked up by name.
    return !target.isEmpty()
           && std::all_of(target.begin(), target.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
}

QString systemError(int error)
{
    // strerror is read before any later call can change errno, and QString::fromLocal8Bit copies
    // the text at once.
    return QString::fromLocal8Bit(std::strerror(error));
}

void setTimeouts(int fd, int milliseconds)
{
    // Splits milliseconds for timeval; for example, 2500 ms gives 2 seconds and 500000
    // microseconds.
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    // The same limit applies to both directions, so a blocked send or recv returns with an error
    // instead of waiting for ever.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Connects one address with a time-out; returns the descriptor or -1.
int connectAddress(const sockaddr *address, socklen_t length, int timeoutMs)
{
    // The socket starts non-blocking so that connect returns at once and poll can bound the wait
    // by timeoutMs.
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int result = ::connect(fd, address, length);
    // EINPROGRESS means the connection is still being set up; POLLOUT reports when it finishes,
    // and SO_ERROR tells whether it succeeded.
    if (result < 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            result = error == 0 ? 0 : -1;
        }
    }
    // A poll time-out or failure leaves result below zero, as does any error from connect other
    // than EINPROGRESS, and the descriptor is closed here so it does not leak.
    if (result < 0) {
        ::close(fd);
        return -1;
    }
    // Blocking mode comes back after connecting, because every later read and write relies on the
    // SO_RCVTIMEO and SO_SNDTIMEO limits.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    // Requests are small and each waits for its answer; do not hold them back.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

LMSocket::LMSocket(QString target, SocketOwner *owner, int port, SocketTiming timing, TTimer *timerThread)
    : m_target(std::move(target)), m_port(port), m_owner(owner), m_timing(timing),
      m_timerThread(timerThread ? timerThread : &TTimer::instance()), m_buffer(new char[kBufferSize])
{
    // A positive interval in SocketTiming wins over the shared one; LMTimer takes whole seconds,
    // so 1500 ms becomes 1.
    const int intervalMs = m_timing.keepAliveIntervalMs > 0 ? m_timing.keepAliveIntervalMs : keepAliveInterval();
    // The callback captures this, which is why the destructor takes the timer off the timer thread
    // before the object goes away.
    m_timer = std::make_shared<LMTimer>(intervalMs / 1000, [this]() -> LMTimer::FollowUp {
        return m_owner ? m_owner->keepAlive() : LMTimer::FollowUp();
    });
    bool raised = false;
    // A socket that fails to connect is still built, but broken, so callers learn of the failure
    // from the error text and not from an exception.
    if (open(&raised)) {
        startTimer();
    } else {
        m_broken = true;
        m_errorText = QStringLiteral("Brak połączenia z serwerem ") + m_target + u'/' + QString::number(m_port);
    }
}

// Wraps a descriptor that is already connected. Its timer has period 0 and no callback, and it is
// never started, so BeginRequest and EndRequest do not touch the token here.
LMSocket::LMSocket(int connectedDescriptor, SocketOwner *owner, SocketTiming timing, TTimer *timerThread)
    : m_port(0), m_owner(owner), m_timing(timing),
      m_timerThread(timerThread ? timerThread : &TTimer::instance()), m_buffer(new char[kBufferSize]),
      m_fd(connectedDescriptor), m_hasStream(true), m_waitLimit(timing.waitLimit)
{
    m_timer = std::make_shared<LMTimer>(0, LMTimer::Callback());
}

// Safe to call more than once: m_timerStarted guards the removal.
void LMSocket::stopKeepAlive()
{
    if (m_timerStarted)
        m_timerThread->remove(m_timer);
    m_timerStarted = false;
}

LMSocket::~LMSocket()
{
    // Keep-alive stops before the socket closes, so the timer callback cannot run on a closed
    // descriptor or on a destroyed object.
    stopKeepAlive();
    closeSocket();
    log(QStringLiteral("zamknięcie połączenia ") + m_numericAddress + u':' + QString::number(m_port));
}

void LMSocket::setKeepAliveInterval(int milliseconds)
{
    g_keepAliveIntervalMs = milliseconds;
}

int LMSocket::keepAliveInterval()
{
    return g_keepAliveIntervalMs;
}

// Returns true with m_fd connected and timeouts set. On failure, raised becomes true only when the
// name lookup itself fails, which lets Reconnect choose between its two error texts.
bool LMSocket::open(bool *raised)
{
    log(QStringLiteral("otwarcie połączenia ") + m_target + u':' + QString::number(m_port));
    *raised = false;
    // Cleared first so that the close messages in the log show an empty address when the target
    // was a host name or the connection failed.
    m_numericAddress.clear();
    // A port outside 1 to 65535 cannot be encoded in sin_port or passed as a service, so it fails
    // before any network call.
    if (m_port <= 0 || m_port > 65535)
        return false;

    if (isDigitsAndDots(m_target)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        // inet_aton also accepts shortened forms such as "10.1", so a dotted target with fewer
        // than four parts can still connect.
        if (inet_aton(m_target.toLatin1().constData(), &address.sin_addr) == 0)
            return false;
        m_numericAddress = m_target;
        m_fd = connectAddress(reinterpret_cast<const sockaddr *>(&address), sizeof address, m_timing.ioTimeoutMs);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const QByteArray host = m_target.toUtf8();
        const QByteArray service = QByteArray::number(m_port);
        // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses; the loop below tries them
        // in the order returned and stops at the first that connects.
        if (getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0) {
            *raised = true;
            return false;
        }
        for (const addrinfo *a = found; a && m_fd < 0; a = a->ai_next)
            m_fd = connectAddress(a->ai_addr, a->ai_addrlen, m_timing.ioTimeoutMs);
        freeaddrinfo(found);
    }
    if (m_fd < 0)
        return false;
    // Timeouts are set only after connectAddress has made the socket blocking again.
    setTimeouts(m_fd, m_timing.ioTimeoutMs);
    m_hasStream = true;
    // Each new connection starts from the configured wait limit; waitForData uses it when no
    // answerWaitMs is set.
    m_waitLimit = m_timing.waitLimit;
    m_errorText.clear();
    // Any bytes half-built or half-read for the old connection are dropped.
    ResetBuffer();
    return true;
}

void LMSocket::closeSocket()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// m_timerStarted guards against adding the same timer twice, since the constructor and Reconnect
// both call this.
void LMSocket::startTimer()
{
    if (m_timerStarted)
        return;
    // Reconnecting inside a request: the request still holds the token, also on the new timer.
    if (m_inRequest)
        m_timer->tryTakeToken();
    m_timerThread->add(m_timer);
    m_timerStarted = true;
}

// An empty text clears the broken state, and any other text sets it; fail, by contrast, never
// replaces an earlier error.
void LMSocket::setErrorText(const QString &text)
{
    m_errorText = text;
    m_broken = !text.isEmpty();
}

// The first failure wins, so a later, more generic error from the same broken stream cannot hide
// the cause.
void LMSocket::fail(const QString &text)
{
    if (m_broken)
        return;
    m_broken = true;
    m_errorText = text;
}

void LMSocket::log(const QString &text) const
{
    if (ConnectionLog::isEnabled())
        ConnectionLog::write(text);
}

// After a successful reopen the session state is reset: the transform is switched off and m_utf8
// goes back to false, since both were agreed on the old connection.
void LMSocket::Reconnect()
{
    if (m_fd >= 0)
        log(QStringLiteral("zamknięcie połączenia ") + m_numericAddress + u':' + QString::number(m_port));
    closeSocket();
    bool raised = false;
    if (open(&raised)) {
        m_broken = false;
        // A default KeyedTransform is inactive, so strings go out unchanged until a new key is
        // set.
        m_transform = KeyedTransform();
        m_utf8 = false;
        // BeginRequest clears this flag, so it stays set only while the request during which the
        // reconnect happened is still in progress.
        m_reconnected = true;
        startTimer();
    } else {
        m_broken = true;
        // The text tells a failed name lookup apart from a connection that could not be made.
        m_errorText = (raised ? QStringLiteral("Błąd połączenia z serwerem ") : QStringLiteral("Brak połączenia z serwerem "))
                      + m_target + u'/' + QString::number(m_port);
    }
}

// Waits, retrying every tokenRetryMs, until the request holds the token, then starts with an empty
// buffer and a fresh answer-size count.
void LMSocket::BeginRequest()
{
    if (m_timerStarted) {
        while (!m_timer->tryTakeToken())
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.tokenRetryMs));
    }
    m_inRequest = true;
    m_reconnected = false;
    // This also resets m_answerBytes, so the longestAnswer limit in GetLong applies to each
    // request separately.
    ResetBuffer();
}

// The token is returned only when the timer is running, matching how BeginRequest took it.
void LMSocket::EndRequest()
{
    m_inRequest = false;
    if (m_timerStarted)
        m_timer->giveToken();
}

// m_position is 1-based: the next unread byte is at offset m_position - 1, so 1 with m_count 0
// means nothing is buffered.
void LMSocket::ResetBuffer()
{
    m_count = 0;
    m_position = 1;
    m_answerBytes = 0;
    m_requestCommandSeen = false;
    m_secretRequest = false;
    m_bookingRequest = false;
    m_secretRanges.clear();
}

// --- putting -------------------------------------------------------------------------------

void LMSocket::appendRaw(const char *bytes, qsizetype size, bool secret)
{
    // The caller must make sure there is room; every Put* call sends the buffer first when the
    // item would not fit.
    std::memcpy(m_buffer.get() + m_count, bytes, size_t(size));
    // Secret ranges are buffer offsets, which is why Send clears them together with the buffer.
    if (secret && size > 0)
        m_secretRanges.emplace_back(m_count, m_count + int(size));
    m_count += int(size);
}

// The first byte put after ResetBuffer is taken as the command and decides the masking of the
// whole request.
void LMSocket::PutByte(unsigned char byte)
{
    if (m_broken)
        return;
    if (!m_requestCommandSeen) {
        m_requestCommandSeen = true;
        m_secretRequest = byte == kLoginPasswordCommand || byte == kChangePasswordCommand;
        m_bookingRequest = byte == kBookingCommand;
    }
    // The buffer is sent only when it is completely full, so a byte is never dropped; the buffer
    // can then hold exactly kBufferSize bytes.
    if (m_count == kBufferSize)
        Send();
    const char c = char(byte);
    appendRaw(&c, 1, false);
}

void LMSocket::PutInteger(qint32 value)
{
    if (m_broken)
        return;
    // An integer is never split between two writes; it goes out whole, after the buffer has been
    // flushed.
    if (m_count + 4 > kBufferSize)
        Send();
    const auto u = static_cast<quint32>(value);
    // Little-endian order, for example -2 becomes the bytes 254, 255, 255, 255; GetInteger reads
    // them back in the same order.
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    appendRaw(bytes, 4, false);
}

// Puts one string item: it is encoded in UTF-8 or escaped ANSI according to m_utf8, passed through
// the transform and followed by a zero byte.
void LMSocket::PutString(const QString &text)
{
    if (m_broken)
        return;
    // Secrets are encoded the same way as the text, so that they can be found among the string's
    // bytes.
    const auto encode = [this](const QString &t) { return m_utf8 ? WireUtf8::encode(t) : EscapedAnsi::encode(t); };
    QByteArray bytes = encode(text);
    // Secret ranges are found before the transform runs; the transform changes each byte in place
    // and keeps the length, so the offsets still hold afterwards.
    auto hidden = m_bookingRequest ? bookingSecrets(bytes) : std::vector<std::pair<qsizetype, qsizetype>>{};
    if (ConnectionLog::isEnabled()) {
        // The registered secrets, found in the bytes as they go out.
        for (const QString &secret : ConnectionLog::secrets()) {
            const QByteArray wire = encode(secret);
            if (wire.isEmpty())
                continue;
            // Every occurrence of each registered secret is hidden, and an empty secret is skipped
            // because it would match at every offset.
            for (qsizetype at = bytes.indexOf(wire); at >= 0; at = bytes.indexOf(wire, at + 1))
                hidden.emplace_back(at, at + wire.size());
        }
    }
    m_transform.encodeRun(bytes.data(), bytes.size());

    // Appends a run of the string, marking the parts of it the log must not show.
    auto append = [&](const char *run, qsizetype size) {
        // at is where this run begins within the encoded string; the overlap of each hidden range
        // with [at, at + size) is moved to buffer offsets that start at start.
        const qsizetype at = run - bytes.constData();
        const int start = m_count;
        appendRaw(run, size, m_secretRequest);
        for (const auto &[begin, end] : hidden) {
            const qsizetype from = std::max(begin, at), to = std::min(end, at + size);
            if (from < to)
                m_secretRanges.emplace_back(start + int(from - at), start + int(to - at));
        }
    };

    // A string too long for the buffer goes out in several writes, the buffer filled up to
    // 49,998 bytes each time; on the wire it is still one item.
    constexpr int kFillLimit = kBufferSize - 2;
    const char *rest = bytes.constData();
    qsizetype left = bytes.size();
    // The + 1 keeps room for the terminator. For example, with m_count at 49990 and 100 bytes
    // left, 8 bytes fill the buffer to 49998, it is sent, and the other 92 bytes and the
    // terminator go into the empty buffer.
    while (!m_broken && m_count + left + 1 > kBufferSize) {
        // When m_count is already past 49998 the chunk is 0, and this pass only sends the buffer.
        const qsizetype chunk = std::max<qsizetype>(0, std::min<qsizetype>(left, kFillLimit - m_count));
        append(rest, chunk);
        rest += chunk;
        left -= chunk;
        Send();
    }
    // A failed Send leaves the rest of the string unsent; nothing more is added to the buffer.
    if (m_broken)
        return;
    append(rest, left);
    const char terminator = 0;
    // The terminator is never transformed; encoded bytes are never 0, so the reader finds the end
    // of the string by its first zero byte.
    appendRaw(&terminator, 1, false);
}

// Logs one written slice in two forms: a character line and a line of decimal byte values, both
// with secrets replaced by the mask.
void LMSocket::logWrite(const char *bytes, qsizetype size) const
{
    if (!ConnectionLog::isEnabled())
        return;
    // bytes points into m_buffer, so offsets from the buffer start can be compared with the
    // recorded secret ranges.
    const qsizetype offset = bytes - m_buffer.get();
    QString characters;
    QString decimals;
    characters.reserve(size);
    decimals.reserve(size * 4);
    const auto isSecret = [&](qsizetype i) {
        return std::any_of(m_secretRanges.begin(), m_secretRanges.end(), [&](const auto &range) {
            return offset + i >= range.first && offset + i < range.second;
        });
    };
    // A run of hidden bytes shows as one mask in both lines, whatever the length of the run.
    for (qsizetype i = 0; i < size; ++i) {
        if (isSecret(i)) {
            // A hidden run shows as a fixed mask, which tells nothing of its length.
            if (i > 0 && isSecret(i - 1))
                continue;
            for (const QChar c : QStringView(ConnectionLog::kMask)) {
                characters.append(c);
                decimals.append(u' ');
                decimals.append(QString::number(c.unicode()));
            }
            continue;
        }
        // The character line reads each byte as Windows-1250 whatever m_utf8 is set to, so UTF-8
        // text shows as its separate bytes.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Control bytes would make the file unreadable; their values follow in decimal anyway.
        characters.append(byte < 0x20 ? QChar(u'.') : QChar(Windows1250::toUnicode(byte)));
        decimals.append(u' ');
        decimals.append(QString::number(byte));
    }
    log(QStringLiteral("wysłanie ") + QString::number(size) + QStringLiteral(" bajtów: ") + characters
        + QStringLiteral("\r\ndziesiętnie:") + decimals);
}

// Writes the whole buffer, looping over partial sends, and empties the buffer even when the write
// fails, so that the next request starts clean.
void LMSocket::Send()
{
    if (m_broken)
        return;
    int sent = 0;
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure then shows up as EPIPE
    // and is handled below.
    while (sent < m_count) {
        const ssize_t written = ::send(m_fd, m_buffer.get() + sent, size_t(m_count - sent), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // These errors mean the peer or the socket is gone and get a fixed text; any other
            // error is reported with the system's own text.
            if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN || errno == EBADF)
                fail(QStringLiteral("SEND: zerwane połączenie"));
            else
                fail(QStringLiteral("SEND: ") + systemError(errno));
            break;
        }
        // Only the bytes that actually went out are logged, one slice for each send call.
        logWrite(m_buffer.get() + sent, written);
        sent += int(written);
    }
    m_count = 0;
    m_position = 1;
    m_secretRanges.clear();
}

// --- getting --------------------------------------------------------------------------------

bool LMSocket::waitForData()
{
    // For example, answerWaitMs 1000 with waitStepMs 300 gives (1000 + 299) / 300 = 4 empty steps;
    // with answerWaitMs at 0 and waitLimit 3, it gives 31.
    int steps = 0;
    // Empty steps after which the wait ends: the configured wait, or more than waitLimit × 10.
    const qint64 failAfter = m_timing.answerWaitMs > 0
                                 ? std::max<qint64>(1, (qint64(m_timing.answerWaitMs) + m_timing.waitStepMs - 1) / m_timing.waitStepMs)
                                 : qint64(m_waitLimit) * 10 + 1;
    for (;;) {
        pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
        // POLLRDHUP reports a peer that has shut down its side even while nothing is pending, so a
        // closed connection is told apart from a slow server.
        const int ready = ::poll(&p, 1, m_timing.waitStepMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // FIONREAD tells whether bytes are waiting; readable with bytes pending always means there
        // is data to read.
        int pending = 0;
        if (ready > 0)
            ioctl(m_fd, FIONREAD, &pending);
        if (ready > 0 && pending > 0)
            return true;
        // A poll error other than EINTR also counts as a closed connection, so it ends the wait at
        // once instead of being retried.
        const bool closed = ready < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (ready > 0 && !closed)
            return true; // readable with nothing pending: the read itself tells what happened
        log(QStringLiteral("Brak odpowiedzi..."));
        if (closed) {
            fail(QStringLiteral("Zerwane połączenie"));
            return false;
        }
        // Only empty steps are counted, so the time limit is about waitStepMs times failAfter.
        if (++steps >= failAfter) {
            fail(QStringLiteral("Przekroczony czas oczekiwania"));
            return false;
        }
    }
}

// Appends whatever one recv brings after m_count; callers must leave free space, since recv is
// given kBufferSize - m_count bytes.
bool LMSocket::readMore(const ReadTexts &texts)
{
    if (m_broken || m_fd < 0)
        return false;
    if (!waitForData())
        return false;
    for (;;) {
        // A blocking recv returns after the first bytes that arrive, which may be less than the
        // item being read; callers loop until they have enough.
        const ssize_t got = ::recv(m_fd, m_buffer.get() + m_count, size_t(kBufferSize - m_count), 0);
        if (got > 0) {
            m_count += int(got);
            m_lastReadBytes = int(got);
            return true;
        }
        // Zero bytes after poll reported data means the peer closed the connection.
        if (got == 0) {
            fail(QString::fromUtf8(texts.closed));
            return false;
        }
        if (errno == EINTR)
            continue;
        fail(QString::fromUtf8(texts.failure) + systemError(errno));
        return false;
    }
}

// Reads until at least needed unread bytes are buffered, keeping fixed-size items such as an
// integer whole.
bool LMSocket::ensureAvailable(int needed, const ReadTexts &texts)
{
    while (!m_broken && available() < needed) {
        // An item straddling the end of a full buffer: make room by dropping what was read.
        if (bufferFull())
            CompactBuffer();
        if (bufferFull()) {
            fail(QStringLiteral("Przekroczenie wielkości komunikatu"));
            return false;
        }
        if (!readMore(texts))
            return false;
    }
    return !m_broken;
}

// Moves the unread bytes to the front, so that readMore has the whole rest of the buffer to fill.
void LMSocket::CompactBuffer()
{
    const int unread = available();
    // With m_position at 1 the unread bytes already start at offset 0, so there is nothing to
    // move.
    if (m_position > 1 && unread > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + m_position - 1, size_t(unread));
    m_count = unread;
    m_position = 1;
}

unsigned char LMSocket::GetByte()
{
    if (m_broken)
        return 0;
    log(QStringLiteral("będę czytać Byte..."));
    if (!ensureAvailable(1, kGetByteTexts))
        return 0;
    // readPointer is at offset m_position - 1, the first byte not yet consumed.
    const auto value = static_cast<unsigned char>(*readPointer());
    consume(1);
    log(QStringLiteral("odczytałem Byte: ") + QString::number(value));
    return value;
}

qint32 LMSocket::GetInteger()
{
    if (m_broken)
        return 0;
    log(QStringLiteral("będę czytać Integer..."));
    if (!ensureAvailable(4, kGetIntegerTexts))
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(readPointer());
    // Assembled in the same little-endian order as PutInteger, so 254, 255, 255, 255 reads back as
    // -2.
    const quint32 u = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    consume(4);
    const auto value = static_cast<qint32>(u);
    log(QStringLiteral("odczytałem Integer: ") + QString::number(value));
    return value;
}

// Takes raw by value because the transform decodes it in place, and each string is one run that
// starts again at the key's third byte.
QString LMSocket::decodeString(QByteArray raw) const
{
    m_transform.decodeRun(raw.data(), raw.size());
    return m_utf8 ? WireUtf8::decode(raw) : EscapedAnsi::decode(raw);
}

// Unlike GetLong, a string must fit in the buffer together with the bytes that come before it; if
// the buffer fills before a terminator arrives, the read fails.
QString LMSocket::GetString()
{
    if (m_broken)
        return {};
    log(QStringLiteral("będę czytać String..."));
    // scanned makes each pass search only the newly read bytes for the terminator.
    int scanned = m_position - 1; // bytes before this offset hold no terminator
    for (;;) {
        const char *start = m_buffer.get() + scanned;
        if (const void *zero = std::memchr(start, 0, size_t(m_count - scanned))) {
            const int end = int(static_cast<const char *>(zero) - m_buffer.get());
            const QString text = decodeString(QByteArray(readPointer(), end - (m_position - 1)));
            // Skips the string and its terminator: with m_position 1 and the zero byte at offset
            // 5, the text is offsets 0 to 4 and m_position becomes 7.
            m_position = end + 2;
            if (ConnectionLog::isEnabled())
                log(QStringLiteral("odczytałem String(") + QString::number(m_lastReadBytes) + QStringLiteral("): ")
                    + ConnectionLog::masked(text));
            return text;
        }
        scanned = m_count;
        // The buffer is not compacted here; a full buffer with no terminator ends the read.
        if (bufferFull()) {
            fail(QStringLiteral("Przekroczenie wielkości komunikatu"));
            return {};
        }
        if (!readMore(kGetStringTexts))
            return {};
    }
}

// Reads one zero-terminated line of an answer, which may be longer than the buffer, and counts it
// against the request's longestAnswer limit.
QString LMSocket::GetLong()
{
    if (m_broken)
        return {};
    log(QStringLiteral("będę czytać Long..."));
    // collected holds the part of the line that has already been moved out of a full buffer.
    QByteArray collected;
    int scanned = m_position - 1;
    for (;;) {
        const char *start = m_buffer.get() + scanned;
        if (const void *zero = std::memchr(start, 0, size_t(m_count - scanned))) {
            const int end = int(static_cast<const char *>(zero) - m_buffer.get());
            collected.append(readPointer(), end - (m_position - 1));
            m_position = end + 2;
            // The count includes the terminator, so an empty line adds 1 byte.
            m_answerBytes += collected.size() + 1;
            if (m_answerBytes > m_limits.longestAnswer) {
                fail(QStringLiteral("Przekroczenie wielkości komunikatu (ponad ") + QString::number(m_limits.longestAnswer)
                     + QStringLiteral(" bajtów)"));
                return {};
            }
            const QString text = decodeString(std::move(collected));
            if (ConnectionLog::isEnabled())
                log(QStringLiteral("odczytałem Long: ") + ConnectionLog::masked(text));
            return text;
        }
        // This check also covers a line whose terminator has not arrived yet, so an oversized line
        // fails before it has been read in full.
        if (m_answerBytes + collected.size() + available() > m_limits.longestAnswer) {
            fail(QStringLiteral("Przekroczenie wielkości komunikatu (ponad ") + QString::number(m_limits.longestAnswer)
                 + QStringLiteral(" bajtów)"));
            return {};
        }
        // Because the line so far has been copied into collected, resetting the buffer loses
        // nothing and lets readMore fill it from offset 0.
        if (bufferFull()) {
            // Longer than the buffer: keep what came so far and read on into an empty buffer.
            collected.append(readPointer(), available());
            m_count = 0;
            m_position = 1;
        }
        scanned = m_count;
        if (!readMore(kGetLongTexts))
            return {};
    }
}

// --- answers --------------------------------------------------------------------------------

void LMSocket::report(FailureReport how)
{
    // Without an owner the error text stays only in m_errorText; Silent leaves it there as well.
    if (!m_owner)
        return;
    switch (how) {
    case FailureReport::Error:
        m_owner->reportError(m_errorText);
        break;
    case FailureReport::Message:
        m_owner->reportMessage(m_errorText);
        break;
    case FailureReport::Silent:
        break;
    }
}

// A count of -2 announces a progress line; the loop hands each one to the owner and reads the next
// count, so callers never see -2.
qint32 LMSocket::readAnswerCount()
{
    qint32 count = GetInteger();
    while (!m_broken && count == -2) {
        const QString progress = GetLong();
        if (!m_broken && m_owner)
            m_owner->reportProgress(progress);
        count = GetInteger();
    }
    return count;
}

// On success answer.count is the line count; after any failure the answer is left empty and the
// failure is reported as how asks.
void LMSocket::ReadAnswer(TAnswer &answer, FailureReport how)
{
    answer.clear();
    const qint32 count = readAnswerCount();
    // Negative counts other than -2 are invalid here, and the upper bound keeps every index below
    // kMaxAnswerLines.
    if (!m_broken && (count < 0 || count > kMaxAnswerLines))
        fail(QStringLiteral("Zła postać odpowiedzi (") + QString::number(count) + u')');
    // Each line is read as a Long, so all lines share the request's longestAnswer limit.
    for (int i = 0; i < count && !m_broken; ++i)
        answer.lines[i] = GetLong();
    // When the failure came before this call, the error that was kept from the earlier failure is
    // reported again.
    if (m_broken) {
        answer.clear();
        report(how);
        return;
    }
    answer.count = count;
}

// Returns nullptr both for a failure and for a count of -1 or 0, which are accepted without an
// error; only the failure is reported.
std::unique_ptr<TVeskRecord> LMSocket::ReadRecord(int number, FailureReport how)
{
    const qint32 count = readAnswerCount();
    std::unique_ptr<TVeskRecord> record;
    if (!m_broken && (count < -2 || count > kMaxAnswerLines))
        fail(QStringLiteral("Zła postać odpowiedzi (") + QString::number(count) + u')');
    // The record is created only for one or more lines, so a null result with m_broken still false
    // means the answer had no record.
    if (!m_broken && count >= 1 && count <= kMaxAnswerLines) {
        record = std::make_unique<TVeskRecord>();
        record->number = number;
        record->count = count;
        for (int i = 0; i < count && !m_broken; ++i)
            record->lines[i] = GetLong();
    }
    if (m_broken) {
        report(how);
        return nullptr;
    }
    return record;
}

// --- block transfers --------------------------------------------------------------------------

void LMSocket::sendBlocks(qint64 total, const std::function<bool(char *, int)> &readChunk, const ProgressFn &progress)
{
    // Each block goes out as two integers, remaining and length, followed by the transformed
    // bytes; the block whose length equals remaining is the last, so an empty total sends one
    // header of 0 and 0.
    qint64 sent = 0;
    for (;;) {
        const qint64 remaining = total - sent;
        // The qint32 casts below rely on total fitting in qint32, which SendFileBlocks checks for
        // files.
        const int length = int(std::min<qint64>(remaining, kMaxBlockLength));
        if (progress)
            progress(sent, total);
        PutInteger(qint32(remaining));
        PutInteger(length);
        if (m_broken)
            return;
        // The block is read straight into the buffer after its header, so the buffer is sent first
        // when the two would not fit together.
        if (m_count + length > kBufferSize)
            Send();
        char *block = m_buffer.get() + m_count;
        if (!readChunk(block, length))
            return;
        // Each block is a run of its own, with the transform starting again at the key's third
        // byte.
        m_transform.encodeRun(block, length);
        m_count += length;
        Send();
        sent += length;
        // Every block is sent as soon as it is built, so at most one block is buffered at a time.
        if (m_broken || length == remaining)
            break;
    }
    // A final report of total out of total marks completion; on failure there is none.
    if (progress && !m_broken)
        progress(total, total);
}

void LMSocket::SendBlocks(const QByteArray &bytes, const ProgressFn &progress)
{
    qsizetype offset = 0;
    // offset advances with each chunk, so the blocks copy the array in order.
    sendBlocks(bytes.size(), [&](char *into, int length) {
        std::memcpy(into, bytes.constData() + offset, size_t(length));
        offset += length;
        return true;
    }, progress);
}

void LMSocket::SendTextBlocks(const QString &text, const ProgressFn &progress)
{
    // Each character keeps only its low byte; for example, U+0105 is sent as byte 5.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    SendBlocks(bytes, progress);
}

bool LMSocket::SendFileBlocks(const QString &path, const ProgressFn &progress)
{
    if (m_broken)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The buffer is reset so that the request bytes already put are dropped and never sent
        // after the failure.
        ResetBuffer();
        fail(QStringLiteral("Nie można otworzyć pliku ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    const qint64 size = file.size();
    // The remaining count travels as a qint32, so a larger file could not be announced.
    if (size > std::numeric_limits<qint32>::max()) {
        ResetBuffer();
        fail(QStringLiteral("Plik jest za duży do przesłania: ") + path);
        return false;
    }
    sendBlocks(size, [&](char *into, int length) {
        if (file.read(into, length) == length)
            return true;
        // The file changed under us: what was promised can no longer be sent.
        fail(QStringLiteral("Błąd odczytu pliku ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }, progress);
    return !m_broken;
}

// Reads blocks until the last one, decoding each and handing it to write; it returns false on a
// stream failure, when the server sends nothing, or after any write failed.
bool LMSocket::receiveBlocks(const std::function<bool(const char *, qsizetype)> &write, const ProgressFn &progress,
                             qint64 largestTotal)
{
    m_transferError.clear();
    m_nothingSent = false;
    // After a write fails, blocks are still read and decoded but no longer written, so the stream
    // stays in step with the server.
    bool written = true;
    qint64 received = 0;
    // For example, a first block announcing 100 with length 40 sets the next expected value to 60;
    // a second block that announces anything else fails.
    qint64 expectedRemaining = -1; // what the next block must announce; -1 before the first
    const auto badBlock = [this](qint32 remaining, qint32 length) {
        fail(QStringLiteral("Zła postać odpowiedzi (") + QString::number(remaining) + u'/' + QString::number(length) + u')');
    };
    while (!m_broken) {
        const qint32 remaining = GetInteger();
        if (m_broken)
            break;
        // -1 instead of a header means the server has nothing to send; the stream stays usable and
        // only m_transferError is set.
        if (remaining == -1) {
            m_nothingSent = true;
            m_transferError = QStringLiteral("Serwer nie przesłał danych");
            return false;
        }
        if (remaining == -2) {
            const QString text = GetLong();
            if (!m_broken && m_owner)
                m_owner->reportProgress(text);
            continue;
        }
        const qint32 length = GetInteger();
        if (m_broken)
            break;
        // A block that is not the last brings something, and each brings "remaining" down by
        // what the one before brought: the download ends after at most the announced bytes.
        if (remaining < 0 || length < 0 || length > remaining || (length == 0 && remaining != 0)
            || (expectedRemaining >= 0 && remaining != expectedRemaining)) {
            badBlock(remaining, length);
            break;
        }
        // Only the first header's total is compared with the limit; every later header is bound to
        // announce less.
        if (expectedRemaining < 0 && remaining > largestTotal) {
            fail(QStringLiteral("Przekroczenie wielkości komunikatu (ponad ") + QString::number(largestTotal)
                 + QStringLiteral(" bajtów)"));
            break;
        }
        expectedRemaining = qint64(remaining) - length;
        if (progress)
            progress(received + length, received + remaining);
        // The run outlives the read loop, so a block that arrives in several reads is decoded as
        // one run.
        KeyedTransform::Run run(m_transform);
        // Compacting first gives readMore as much room as possible for the block's bytes.
        CompactBuffer();
        qint32 left = length;
        while (left > 0) {
            // A failed read sets m_broken, which ends the block loop and then the whole transfer.
            if (available() == 0) {
                CompactBuffer();
                if (!readMore(kGetBlockTexts))
                    break;
            }
            const int take = std::min(available(), left);
            char *bytes = readPointer();
            run.decode(bytes, take);
            if (written)
                written = write(bytes, take);
            // Bytes are consumed whether or not they were written, so the next header is read from
            // the right place.
            consume(take);
            left -= take;
        }
        // Leaves any bytes already buffered after this block at the front of the buffer for the
        // next header.
        CompactBuffer();
        if (m_broken)
            break;
        received += length;
        // The last block's length equals what remains, so the transfer ends here with the result
        // of the writes.
        if (length == remaining)
            return written;
    }
    return false;
}

// The download is capped by largestDownloadInMemory because the whole of it is held in into.
bool LMSocket::ReceiveBlocks(QByteArray &into, const ProgressFn &progress)
{
    into.clear();
    return receiveBlocks([&](const char *bytes, qsizetype size) {
        into.append(bytes, size);
        return true;
    }, progress, m_limits.largestDownloadInMemory);
}

bool LMSocket::ReceiveBlocksToFile(const QString &path, const ProgressFn &progress)
{
    // An empty path sends the download to standard output, which is flushed even when the transfer
    // fails.
    if (path.isEmpty()) {
        const bool ok = receiveBlocks([](const char *bytes, qsizetype size) {
            return std::fwrite(bytes, 1, size_t(size), stdout) == size_t(size);
        }, progress, std::numeric_limits<qint32>::max());
        std::fflush(stdout);
        return ok;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // transfer leaves any existing file as it was.
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // When the file could not be opened, every write reports failure but the blocks are still read
    // to the end.
    const bool ok = receiveBlocks([&](const char *bytes, qsizetype size) {
        return opened && file.write(bytes, size) == size;
    }, progress, std::numeric_limits<qint32>::max());
    if (ok && file.commit())
        return true;
    // A stream failure or a server refusal keeps its own error; only a write or commit problem
    // gets the file error text.
    if (!m_broken && m_transferError.isEmpty())
        m_transferError = QStringLiteral("Nie można zapisać pliku ") + path + QStringLiteral(": ") + file.errorString();
    file.cancelWriting();
    return false;
}
