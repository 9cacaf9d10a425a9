#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

// The one HTTP request an SRU search needs: a GET over HTTP or HTTPS through libcurl, with the TLS
// rules of the catalogue connections (TLS 1.2 or newer, the certificate verified), bounded as the
// Z39.50 connection is: connecting and every wait for the next bytes end after the time-out, the
// whole answer after ten of them, and an answer larger than the cap is refused. Redirects are
// followed (at most three, to HTTP or HTTPS only). No compression is asked for.
//
// abort() from any thread ends a request under way at once; as with Z3950Connection it stays in
// force until resetAbort().
class SruHttp
{
public:
    struct Answer {
        long status = 0;
        QByteArray body;
    };

    SruHttp() = default;
    SruHttp(const SruHttp &) = delete;
    SruHttp &operator=(const SruHttp &) = delete;

    // None on failure, with *error: Z3950Text::cannotConnect(), timedOut(), aborted(), the cap's
    // text or libcurl's.
    std::optional<Answer> get(const QString &url, int timeoutMs, qint64 maxBytes, QString *error);

    void abort();
    void resetAbort() { m_aborted = false; }
    bool aborted() const { return m_aborted.load(); }

    // "Odpowiedź serwera SRU przekracza N bajtów".
    static QString tooLarge(qint64 maxBytes);

private:
    std::atomic<bool> m_aborted{false};
    std::mutex m_mutex; // guards m_multi against abort() from another thread
    void *m_multi = nullptr;
};
