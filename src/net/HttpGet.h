#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A plain GET over HTTP or HTTPS (the update service's documents), with the same TLS rules as the
// catalogue connections: TLS 1.2 or newer, the server's certificate verified.
struct HttpGetRequest {
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    int connectTimeoutMs = 5000;
    QString caFile;
    bool verifyPeer = true;
    // The largest body taken, as sent and unpacked alike: past it the transfer stops and the answer
    // is an error. The documents of the update service are small.
    qint64 maximumBodyBytes = qint64(16) * 1024 * 1024;
};

struct HttpGetAnswer {
    int status = 0;
    QByteArray body; // unpacked when it came as gzip
};

// Nothing when the server cannot be reached (errorText says why).
std::optional<HttpGetAnswer> HttpGet(const HttpGetRequest &request, QString *errorText = nullptr);

// A gzip body, unpacked; nothing when it is not valid gzip or when unpacked it would be larger
// than `maximum` bytes (then *tooLarge is set). Inflation stops there: a small body cannot make the
// program take gigabytes.
std::optional<QByteArray> Gunzip(const QByteArray &packed, qint64 maximum, bool *tooLarge = nullptr);
