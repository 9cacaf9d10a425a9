/*
 * Carries each server request as a JSON document posted over one reused libcurl handle, and keeps
 * the session alive between requests. Every exchange goes through run, which takes the keep-alive
 * timer's token in beginRequest, posts through post and Http::post, hands the answer to a reader,
 * and gives the token back in endRequest. Failures go through fail into m_broken and m_errorText,
 * and every later exchange checks these before talking to the server. The timer thread calls
 * keepAlive while already holding the token, so that exchange runs without beginRequest.
 */
#include "net/THTTPSVeskClient.h"

#include "net/CurlSupport.h"
#include "net/HttpGet.h"
#include "net/LMTimer.h"
#include "net/MainThread.h"
#include "net/WireText.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <thread>

namespace {

const QString kUnavailable = QStringLiteral("Funkcja niedostępna");
const QString kKeepAliveText = QStringLiteral("Podtrzymanie połączenia");
const QString kSessionLost = QStringLiteral("Serwer nie zna już sesji tego połączenia (mógł zostać uruchomiony ponownie); "
                                            "połączenie trzeba nawiązać i zalogować na nowo");

} // namespace

// The HTTP and TLS client: one libcurl handle, kept alive between requests.
class THTTPSVeskClient::Http
{
public:
    explicit Http(const Setup &setup) : m_setup(setup)
    {
        // libcurl's global setup must happen before the first handle; a null handle leaves
        // usable() false, which the client's post turns into a failure.
        CurlSupport::initialiseOnce();
        m_curl = curl_easy_init();
    }
    ~Http()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
    }
    Http(const Http &) = delete;
    Http &operator=(const Http &) = delete;

    bool usable() const { return m_curl != nullptr; }

    // Posts the document; on success `body` holds the answer (unpacked when it came as gzip).
    // A transport failure or a status other than 200 is an error text.
    bool post(const QByteArray &document, bool closing, QByteArray &body, QString &error)
    {
        body.clear();
        CurlSupport::BodyCollector collected;
        collected.limit = m_setup.largestAnswer;
        bool gzipped = false;
        const QByteArray url = HttpsProtocol::encodeUrl(m_setup.url);
        curl_slist *headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Accept-Encoding: identity");
        headers = curl_slist_append(headers, closing ? "Connection: close" : "Connection: keep-alive");
        // An empty "Expect:" header keeps libcurl from sending Expect: 100-continue on large
        // posts, so the body goes out without waiting for an interim answer.
        headers = curl_slist_append(headers, "Expect:");
        // curl_easy_reset clears the previous request's options but keeps the handle's open
        // connections, so the kept-alive connection is reused.
        curl_easy_reset(m_curl);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        // CURLOPT_POSTFIELDS does not copy the data, so document must stay alive until
        // curl_easy_perform returns.
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, document.constData());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, long(document.size()));
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, CurlSupport::appendBody);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &collected);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, CurlSupport::noteGzip);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &gzipped);
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_setup.connectTimeoutMs));
        // The handle is also used from the keep-alive timer thread, where libcurl's signal-based
        // time-outs cannot be used.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        // The documents go to the configured address only, in the configured scheme.
        curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "https,http");
        CurlSupport::applyAnswerWait(m_curl, m_setup.answerWaitMs);
        const QByteArray caFile = m_setup.caFile.toLocal8Bit();
        CurlSupport::applyTls(m_curl, caFile, m_setup.verifyPeer);
        const CURLcode result = curl_easy_perform(m_curl);
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        // The header list is freed only after the transfer, since libcurl reads it during
        // curl_easy_perform.
        curl_slist_free_all(headers);
        // Checked before the transfer result, so an answer cut off at the limit is reported by its
        // size rather than by whatever transfer error the cut causes.
        if (collected.overflowed) {
            error = QStringLiteral("Błąd połączenia (") + CurlSupport::tooLargeText(m_setup.largestAnswer) + u')';
            return false;
        }
        if (result != CURLE_OK) {
            error = QStringLiteral("Błąd połączenia (") + CurlSupport::failureText(result) + u')';
            return false;
        }
        if (status != 200) {
            error = QStringLiteral("Błąd połączenia (") + QString::number(status) + u')';
            return false;
        }
        body = std::move(collected.body);
        // gzipped is set only through the header callback; the size limit applies to the unpacked
        // bytes too, so a small gzip answer cannot grow past largestAnswer.
        if (gzipped) {
            bool tooLarge = false;
            const auto unpacked = Gunzip(body, m_setup.largestAnswer, &tooLarge);
            if (!unpacked) {
                error = QStringLiteral("Błąd połączenia (")
                        + (tooLarge ? CurlSupport::tooLargeText(m_setup.largestAnswer) : QStringLiteral("gzip")) + u')';
                return false;
            }
            body = *unpacked;
        }
        return true;
    }

private:
    Setup m_setup;
    CURL *m_curl = nullptr;
};

THTTPSVeskClient::THTTPSVeskClient(Setup setup)
    : VeskClientBase(setup.callbacks, setup.identification), m_setup(std::move(setup)),
      m_http(std::make_unique<Http>(m_setup)),
      m_timerThread(m_setup.timerThread ? m_setup.timerThread : &TTimer::instance())
{
    // The timer is made even for a refused client so the destructor always has one to remove; the
    // interval truncates to whole seconds, 30000 ms giving 30 and anything under 1000 ms giving 0.
    m_timer = std::make_shared<LMTimer>(m_setup.keepAliveIntervalMs / 1000, [this] { return keepAlive(); });
    // A refused client gets no HTTP client and no timer registration, and stays broken with the
    // refusal text.
    if (!m_setup.refusal.isEmpty()) {
        m_http.reset();
        fail(m_setup.refusal);
        return;
    }
    warnIfUnverified();
    // From here on the timer thread may call keepAlive, so everything it uses must already be set
    // up.
    m_timerThread->add(m_timer);
    Handshake(false, m_setup.silentHandshake);
}

THTTPSVeskClient::~THTTPSVeskClient()
{
    // Waits for a keep-alive under way, whose callback uses this object, before the members are
    // destroyed.
    m_timerThread->remove(m_timer);
}

void THTTPSVeskClient::fail(const QString &text)
{
    // The first error wins: later failures, often consequences of it, do not overwrite its text.
    if (m_broken)
        return;
    m_broken = true;
    m_errorText = text;
}

// Unlike fail, this overwrites any earlier error, and an empty text clears the broken state;
// callers pass a login result, where empty means success.
void THTTPSVeskClient::markBroken(const QString &text)
{
    m_errorText = text;
    m_broken = !text.isEmpty();
}

void THTTPSVeskClient::beginRequest()
{
    // Polls every tokenRetryMs until the keep-alive exchange gives the token back; a caller that
    // already holds the token would wait here forever.
    while (!m_timer->tryTakeToken())
        std::this_thread::sleep_for(std::chrono::milliseconds(m_setup.tokenRetryMs));
    m_inRequest = true;
    // Cleared per request so that run can tell whether Reconnect ran during this pass.
    m_reconnected = false;
}

void THTTPSVeskClient::endRequest()
{
    m_inRequest = false;
    // Giving the token back restarts the countdown, so a ping comes a full interval after the last
    // request.
    m_timer->giveToken();
}

bool THTTPSVeskClient::post(const VeskRequest &request, const std::optional<QByteArray> &upload,
                            HttpsProtocol::Answer &answer, bool closing)
{
    if (!m_http || !m_http->usable()) {
        fail(QStringLiteral("Błąd połączenia (brak klienta HTTP)"));
        return false;
    }
    QByteArray body;
    QString error;
    if (!m_http->post(HttpsProtocol::requestDocument(m_connectionId, request, upload), closing, body, error)) {
        fail(error);
        return false;
    }
    // A closing post ends the session, so its answer is not read.
    if (closing)
        return true;
    if (!answer.read(WireUtf8::decode(body))) {
        fail(answer.errorText());
        return false;
    }
    // Example: holding id A while logged in, an answer carrying B means the session was lost;
    // before a login, or when no id is held yet, any id is simply adopted.
    const bool sessionLost = !m_connectionId.isEmpty() && answer.connectionId() != m_connectionId && m_loggedIn;
    // The new id is kept even when the session was lost, so later requests go to the server's new
    // session.
    m_connectionId = answer.connectionId();
    if (sessionLost) {
        // The server answered under a session of its own making: it no longer knows ours (it was
        // restarted, say), and the request ran without the login. A failure like any broken
        // connection; reconnecting logs in again, in the new session.
        m_loggedIn = false;
        m_loginLost = true;
        fail(kSessionLost);
        return false;
    }
    return true;
}

template<typename Read>
void THTTPSVeskClient::run(const VeskRequest &request, const std::optional<QByteArray> &upload, Exchange how, Read read)
{
    // The keep-alive's own exchange holds the token and reports nothing itself.
    const auto once = [&] {
        HttpsProtocol::Answer answer;
        if (post(request, upload, answer))
            read(answer);
        if (m_broken && !how.tokenHeld)
            report(how.report, m_errorText);
    };
    // Under a held token the exchange runs once and reports nothing; the failure stays in
    // m_errorText for the caller.
    if (how.tokenHeld) {
        if (!m_broken)
            once();
        return;
    }
    // Each pass checks m_broken first; the loop repeats only when retrying is allowed and
    // m_reconnected, cleared in beginRequest and set only by Reconnect, became true during the
    // pass.
    do {
        if (m_broken)
            return;
        beginRequest();
        once();
        endRequest();
    } while (how.retry == Retry::Yes && m_reconnected);
}

bool THTTPSVeskClient::readStandard(HttpsProtocol::Answer &answer, TAnswer &into)
{
    // Emptied first so that a failed read leaves no partial lines behind.
    into.clear();
    const std::optional<int> count = answer.count();
    // A missing count becomes -1, which fails the range check and shows as -1 in the error text.
    const int n = count.value_or(-1);
    // A results array shorter than its count is as wrong as a count out of range.
    if (!count || n < 0 || n > TAnswer::kMaxLines || answer.results().count() < n + 1) {
        fail(QStringLiteral("Zła wielkość odpowiedzi (") + QString::number(n) + u')');
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        if (!answer.line(i, into.lines[i - 1])) {
            fail(answer.errorText());
            into.clear();
            return false;
        }
    }
    // count is set only after every line was read, so a failed read reports no lines.
    into.count = n;
    return true;
}

void THTTPSVeskClient::exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange how)
{
    answer.clear();
    // Cleared before run, so a broken connection, which skips the exchange, yields an empty
    // answer.
    run(request, std::nullopt, how, [&](HttpsProtocol::Answer &document) { readStandard(document, answer); });
}

void THTTPSVeskClient::exchangeUpload(const VeskRequest &request, const Upload &upload, TAnswer &answer, Exchange how)
{
    answer.clear();
    QByteArray bytes = upload.bytes;
    // The whole file is read into memory, since it travels inside the one document; an open
    // failure is reported without touching the connection.
    if (upload.kind == Upload::Kind::File) {
        QFile file(upload.path);
        if (!file.open(QIODevice::ReadOnly)) {
            report(how.report, QStringLiteral("Nie można otworzyć pliku ") + upload.path + QStringLiteral(": ") + file.errorString());
            return;
        }
        bytes = file.readAll();
    }
    // Progress reports only the two ends, 0 before the post and the full size after a successful
    // one, since the upload goes as one block.
    if (upload.progress)
        upload.progress(0, bytes.size());
    run(request, bytes, how, [&](HttpsProtocol::Answer &document) { readStandard(document, answer); });
    if (upload.progress && !m_broken)
        upload.progress(bytes.size(), bytes.size());
}

std::unique_ptr<TVeskRecord> THTTPSVeskClient::exchangeRecord(const VeskRequest &request, int number, Exchange how)
{
    std::unique_ptr<TVeskRecord> record;
    run(request, std::nullopt, how, [&](HttpsProtocol::Answer &document) {
        // A missing count or one outside 1..kMaxLines gives a null record without failing the
        // connection.
        const int n = document.count().value_or(0);
        if (n < 1 || n > TAnswer::kMaxLines)
            return;
        auto made = std::make_unique<TVeskRecord>();
        made->number = number;
        made->count = n;
        for (int i = 1; i <= n; ++i) {
            if (!document.line(i, made->lines[i - 1])) {
                fail(document.errorText());
                return;
            }
        }
        // The record is handed out only after all lines were read, so a failed line returns null.
        record = std::move(made);
    });
    return record;
}

bool THTTPSVeskClient::exchangeDownload(const VeskRequest &request, Download &download, Exchange how)
{
    bool ok = false;
    run(request, std::nullopt, how, [&](HttpsProtocol::Answer &document) {
        // A text the server sends before the file comes as a text pair ahead of the block.
        int blockIndex = 0;
        // With a leading string asked for and more than one result, result 0 is that text and the
        // block is result 1; a single result is taken as the block.
        if (download.leadingString && document.results().count() > 1) {
            document.line(0, download.leading);
            blockIndex = 1;
        }
        const std::optional<QByteArray> bytes = document.block(blockIndex);
        if (!bytes) {
            fail(QStringLiteral("Spodziewane [3,blob]"));
            return;
        }
        if (download.progress)
            download.progress(bytes->size(), bytes->size());
        if (download.kind == Download::Kind::Bytes) {
            download.bytes = *bytes;
            ok = true;
            return;
        }
        // An empty path sends the file to standard output; ok holds only when every byte was
        // written.
        if (download.path.isEmpty()) {
            ok = std::fwrite(bytes->constData(), 1, size_t(bytes->size()), stdout) == size_t(bytes->size());
            std::fflush(stdout);
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile file(download.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
            report(how.report, QStringLiteral("Nie można utworzyć pliku ") + download.path);
            return;
        }
        ok = true;
    });
    return ok && !m_broken;
}

// --- the session ---------------------------------------------------------------------------------

void THTTPSVeskClient::Handshake(bool reconnectMode, bool silent)
{
    if (m_broken)
        return;
    // reconnectMode fills the same third field that keepAlive sets for its own exchange, so in
    // reconnect mode the exchanges run under a token already held and report nothing.
    const Exchange how{Retry::Yes, silent || reconnectMode ? Report::Silent : Report::Error, reconnectMode};
    for (;;) {
        TAnswer answer;
        exchangeStandard(VeskRequest(QStringLiteral("Hello")).code(253).string(QStringLiteral("JSON|") + m_identification),
                         answer, how);
        if (m_broken)
            return;
        exchangeStandard(VeskRequest(QStringLiteral("Show Desc")).code(30), answer, how);
        if (m_broken)
            return;
        if (answer.count >= 1)
            m_serverParameters = answer.line(1);
        // A reconnect during a normal handshake may mean a new session, so the whole handshake
        // starts over; in reconnect mode it runs once.
        if (!reconnectMode && m_reconnected)
            continue;
        break;
    }
    // The server's message is shown at the first handshake only, not after each reconnect.
    if (!reconnectMode) {
        const QString message = serverParameter(QStringLiteral("message"));
        if (!message.isEmpty())
            m_callbacks.message(message);
    }
}

void THTTPSVeskClient::Reconnect()
{
    // A refused client stays broken yet counts as reconnected, so run's loop makes another pass
    // and stops there at m_broken.
    if (!m_setup.refusal.isEmpty()) { // a refused address stays refused
        m_reconnected = true;
        return;
    }
    // The session stays on the server under its connection id; only the HTTP client is new.
    m_http = std::make_unique<Http>(m_setup);
    if (m_http->usable()) {
        m_broken = false;
        m_errorText.clear();
    } else {
        m_broken = true;
        m_errorText = QStringLiteral("Błąd połączenia (brak klienta HTTP)");
    }
    warnIfUnverified();
    // A server that was restarted knows the session no more: it is logged in again with the
    // remembered credentials (as the TCP carrier does), so that what is open can still be saved.
    // The login also makes sure that the server answers at all.
    if (!m_broken && shouldLogInAgain()) {
        // Reconnect may run inside a request that already holds the token, where beginRequest
        // would wait forever, so the token is taken only outside a request.
        const bool outsideRequest = !m_inRequest;
        if (outsideRequest)
            beginRequest();
        markBroken(logInAgain());
        if (outsideRequest)
            endRequest();
    }
    // Set last so that run repeats the interrupted request on the new client.
    m_reconnected = true;
}

// Said at every connection for as long as the catalogue's configuration switches the check off.
void THTTPSVeskClient::warnIfUnverified() const
{
    if (!m_setup.verifyPeer)
        m_callbacks.message(QStringLiteral("Połączenie z ") + m_setup.url
                            + QStringLiteral(" bez sprawdzania certyfikatu serwera: ktoś po drodze może czytać i zmieniać przesyłane dane."));
}

void THTTPSVeskClient::CloseConnection()
{
    // The close request goes only over a working client, with Connection: close, and its answer is
    // not read.
    if (!m_broken && m_http) {
        beginRequest();
        HttpsProtocol::Answer answer;
        post(VeskRequest(QStringLiteral("Close connection")).code(0), std::nullopt, answer, true);
        endRequest();
    }
    // Removing the timer waits for a keep-alive under way, so none runs against the client reset
    // next.
    m_timerThread->remove(m_timer);
    m_http.reset();
    // After closing, every exchange sees a broken connection carrying the closing text, unless an
    // earlier error is kept.
    if (!m_broken)
        fail(QStringLiteral("Połączenie z serwerem zostało zamknięte"));
}

std::unique_ptr<TVeskClient> THTTPSVeskClient::CloneConnection(const QString &address, int port)
{
    // The same scheme, certificate checks, time-outs and limits as this connection; only the host
    // (and the port, when given) change.
    Setup setup = m_setup;
    // Cleared, then possibly set by sameCatalogueAddress for an address that is not allowed, in
    // which case the clone is created broken and never connects.
    setup.refusal.clear();
    setup.url = HttpsProtocol::sameCatalogueAddress(m_setup.url, address, port, &setup.refusal);
    setup.callbacks = m_callbacks;
    auto clone = std::make_unique<THTTPSVeskClient>(std::move(setup));
    // The clone logs in under its own token with this connection's credentials, and markBroken
    // turns a non-empty login error into a broken clone.
    if (!clone->IsBroken() && m_loggedIn) {
        clone->beginRequest();
        const QString error = clone->Login(m_userName, m_password, m_requiredRight, true);
        clone->endRequest();
        clone->markBroken(error);
    }
    return clone;
}

QString THTTPSVeskClient::Booking(const QString &query)
{
    TAnswer answer;
    exchangeStandard(VeskRequest(QStringLiteral("BOOKING")).code(38).string(QStringLiteral("&client=VESK_TCP") + query), answer,
                     {Retry::No, Report::Error, false});
    // Example: one line is the booking result; two or more fail the connection; none, as after a
    // failed exchange, gives "err=" followed by the error text.
    if (answer.count == 1)
        return answer.line(1);
    if (answer.count > 1)
        fail(QStringLiteral("Wystąpił błąd systemowy"));
    return QStringLiteral("err=") + m_errorText;
}

std::function<void()> THTTPSVeskClient::keepAlive()
{
    // A broken connection is not pinged until Reconnect clears m_broken.
    if (m_broken)
        return {};
    TAnswer answer;
    // The ping sends a fixed text and must get back exactly one line equal to it; a wrong count
    // reports the stored error or a size complaint, a different line a communication complaint.
    exchangeStandard(VeskRequest(QStringLiteral("Ping")).code(254).string(kKeepAliveText), answer,
                     {Retry::No, Report::Silent, true});
    QString text;
    if (answer.count != 1)
        text = m_broken ? m_errorText : QStringLiteral("PING: Zła wielkość odpowiedzi");
    else if (answer.line(1) != kKeepAliveText)
        text = QStringLiteral("PING: Błąd komunikacji");
    // Success needs no follow-up; a problem is handed on only as a follow-up, which runs once the
    // token is back.
    if (text.isEmpty())
        return {};
    // The follow-up posts to the main thread instead of calling the error callback on the timer
    // thread; the weak pointer to m_alive tells whether this object was destroyed in between.
    return [this, alive = std::weak_ptr<int>(m_alive), text] {
        MainThread::post([this, alive, text] {
            if (alive.expired())
                return;
            // The error is shown under the token, as one inside a request would be, and the token
            // is given back only if the callback left the client alive.
            beginRequest();
            m_callbacks.error(text);
            if (!alive.expired())
                endRequest();
        });
    };
}

// --- operations without an HTTPS form ---------------------------------------------------------------

void THTTPSVeskClient::unavailable()
{
    m_callbacks.message(kUnavailable);
}

QString THTTPSVeskClient::SetFilters(const QString &)
{
    return kUnavailable;
}

QString THTTPSVeskClient::GetFilters(QString &switches)
{
    switches.clear();
    return kUnavailable;
}

bool THTTPSVeskClient::GetPictureFile(const QString &, const QString &, const ProgressFn &)
{
    unavailable();
    return false;
}

// Gives an empty text without telling the user, unlike the picture transfers.
QString THTTPSVeskClient::PictureText(const QString &)
{
    return {};
}

bool THTTPSVeskClient::PutPictureFile(const QString &, const QString &, const ProgressFn &)
{
    unavailable();
    return false;
}

void THTTPSVeskClient::SortComponents(const QString &, const QString &, TAnswer &answer)
{
    answer.clear();
    unavailable();
}

void THTTPSVeskClient::Circulation23(TAnswer &answer)
{
    answer.clear();
    unavailable();
}

void THTTPSVeskClient::Circulation32(const QString &, const QString &, const QString &, const QString &, TAnswer &answer)
{
    answer.clear();
    unavailable();
}

namespace {
// The status queries answer with a one-line record holding the unavailable text rather than a null
// record.
std::unique_ptr<TVeskRecord> unavailableRecord()
{
    auto record = std::make_unique<TVeskRecord>();
    record->count = 1;
    record->lines[0] = kUnavailable;
    return record;
}
} // namespace

std::unique_ptr<TVeskRecord> THTTPSVeskClient::StatusQuery130()
{
    return unavailableRecord();
}

std::unique_ptr<TVeskRecord> THTTPSVeskClient::StatusQuery131()
{
    return unavailableRecord();
}

std::unique_ptr<TVeskRecord> THTTPSVeskClient::StatusQuery132()
{
    return unavailableRecord();
}

QString THTTPSVeskClient::Command136(const QString &, QString &second)
{
    second.clear();
    return kUnavailable;
}
