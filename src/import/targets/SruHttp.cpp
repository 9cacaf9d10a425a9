/*
 * Runs one SRU GET through a libcurl multi handle so that the wait can be broken from another
 * thread. get() publishes its multi handle in m_multi under the mutex while the transfer runs, and
 * abort() sets the flag and wakes that handle. The body grows through the write callback until its
 * cap would be passed.
 */
#include "import/targets/SruHttp.h"

#include "import/z3950/Z3950Connection.h"
#include "net/CurlSupport.h"

namespace {

struct Body {
    QByteArray bytes;
    qint64 max = 0;
    bool capped = false;
};

size_t collect(char *data, size_t size, size_t count, void *userdata)
{
    auto *body = static_cast<Body *>(userdata);
    const qint64 n = qint64(size * count);
    // The check comes before appending, so the body never exceeds max. For example, with max 100
    // and 90 bytes held, a 20-byte chunk is refused and capped is set.
    if (body->bytes.size() + n > body->max) {
        body->capped = true;
        return 0; // libcurl ends the transfer with a write error
    }
    body->bytes.append(data, qsizetype(n));
    return size * count;
}

} // namespace

QString SruHttp::tooLarge(qint64 maxBytes)
{
    return QStringLiteral("Odpowiedź serwera SRU przekracza %1 bajtów").arg(maxBytes);
}

void SruHttp::abort()
{
    // The flag is set before the lock, so get() sees it when it next tests its loop condition
    // after curl_multi_poll wakes. The lock keeps m_multi from being cleaned up while it is being
    // woken.
    m_aborted = true;
    const std::lock_guard lock(m_mutex);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM *>(m_multi));
}

std::optional<SruHttp::Answer> SruHttp::get(const QString &url, int timeoutMs, qint64 maxBytes, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // An abort still in force refuses a new request before any handle is made.
    if (m_aborted)
        return fail(Z3950Text::aborted());
    CurlSupport::initialiseOnce();
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return fail(Z3950Text::cannotConnect());
    }
    Body body;
    body.max = maxBytes;
    const QByteArray address = url.toUtf8();
    // The stall limit is in whole seconds, at least one: 500 ms gives 1 s and 15000 ms gives 15 s.
    // The whole transfer may take ten time-outs.
    const long seconds = std::max(1L, long(timeoutMs / 1000));
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // No byte for the time-out: the server is not answering.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeoutMs) * 10);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "katalog SRU");
    CurlSupport::applyTls(easy, QByteArray(), true);
    curl_multi_add_handle(multi, easy);
    {
        const std::lock_guard lock(m_mutex);
        m_multi = multi;
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && !m_aborted) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        // Each poll waits at most a second, so the abort flag is tested again even if no wakeup
        // comes. When nothing is running and no DONE message came, the loop ends.
        if (!done && running > 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        else if (!done)
            done = true;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_multi = nullptr;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    // Aborted is checked first and the cap before libcurl's code, because a capped body ends the
    // transfer with a write error whose text would hide the cause.
    if (m_aborted)
        return fail(Z3950Text::aborted());
    if (body.capped)
        return fail(tooLarge(maxBytes));
    switch (result) {
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        return fail(Z3950Text::timedOut());
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return fail(Z3950Text::cannotConnect());
    default:
        return fail(QStringLiteral("Błąd połączenia z serwerem SRU: ") + CurlSupport::failureText(result));
    }
    // Any HTTP status comes back with the body; the caller decides what a non-200 answer means.
    return Answer{status, body.bytes};
}
