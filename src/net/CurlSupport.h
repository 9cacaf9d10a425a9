#pragma once

#include <QString>

#include <curl/curl.h>

// What the two users of libcurl (the HTTPS carrier and plain GETs) share: one-time set-up, the
// callbacks that collect an answer, and the TLS rules.
namespace CurlSupport {

void initialiseOnce();

// An answer's body as it comes, up to a limit: the other side decides how much it sends, so the
// collector stops the transfer (libcurl reports a write error) once the body would pass it.
struct BodyCollector {
    QByteArray body;
    qint64 limit = 0;
    bool overflowed = false;
};
// CURLOPT_WRITEFUNCTION appending to the BodyCollector given as CURLOPT_WRITEDATA.
size_t appendBody(char *data, size_t size, size_t count, void *collector);
// "… (ponad N bajtów)": what a body or an unpacked body past its limit is reported as.
QString tooLargeText(qint64 limit);
// A wait limit: the transfer ends when no byte has come for this long (libcurl's low-speed rule
// with one byte a second), like the TCP connection's wait for data. Zero or less: no limit.
void applyAnswerWait(CURL *curl, int answerWaitMs);
// The text of a failed transfer, in Polish: what went wrong in the user's words, then libcurl's own
// text as the technical detail ("nie można nawiązać połączenia z serwerem; szczegóły: Couldn't
// connect to server"); a time-out reads as the TCP connection's "Przekroczony czas oczekiwania".
QString failureText(CURLcode result);
// The user's words for a failure, without the detail.
QString plainFailure(CURLcode result);
// CURLOPT_HEADERFUNCTION setting the bool given as CURLOPT_HEADERDATA when the answer is gzip.
size_t noteGzip(char *data, size_t size, size_t count, void *flag);
// TLS 1.2 or newer, the server's certificate verified unless switched off; `caFile` trusted besides
// the system's authorities. The text must outlive the transfer.
void applyTls(CURL *curl, const QByteArray &caFile, bool verifyPeer);

} // namespace CurlSupport
