#pragma once

#include <QString>

#include <curl/curl.h>

// What the two users of libcurl (the HTTPS carrier and plain GETs) share: one-time set-up, the
// callbacks that collect an answer, and the TLS rules.
namespace CurlSupport {

void initialiseOnce();
// CURLOPT_WRITEFUNCTION appending to the QByteArray given as CURLOPT_WRITEDATA.
size_t appendBody(char *data, size_t size, size_t count, void *byteArray);
// CURLOPT_HEADERFUNCTION setting the bool given as CURLOPT_HEADERDATA when the answer is gzip.
size_t noteGzip(char *data, size_t size, size_t count, void *flag);
// TLS 1.2 or newer, the server's certificate verified unless switched off; `caFile` trusted besides
// the system's authorities. The text must outlive the transfer.
void applyTls(CURL *curl, const QByteArray &caFile, bool verifyPeer);

} // namespace CurlSupport
