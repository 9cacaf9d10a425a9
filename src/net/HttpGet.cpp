#include "net/HttpGet.h"

#include "net/CurlSupport.h"

#include <zlib.h>

#include <mutex>

namespace CurlSupport {

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char *data, size_t size, size_t count, void *byteArray)
{
    static_cast<QByteArray *>(byteArray)->append(data, qsizetype(size * count));
    return size * count;
}

size_t noteGzip(char *data, size_t size, size_t count, void *flag)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed().toLower();
    if (line.startsWith("content-encoding:") && line.contains("gzip"))
        *static_cast<bool *>(flag) = true;
    return size * count;
}

void applyTls(CURL *curl, const QByteArray &caFile, bool verifyPeer)
{
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
}

} // namespace CurlSupport

std::optional<QByteArray> Gunzip(const QByteArray &packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    char chunk[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::optional<HttpGetAnswer> HttpGet(const HttpGetRequest &request, QString *errorText)
{
    CurlSupport::initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        return std::nullopt;
    HttpGetAnswer answer;
    bool gzipped = false;
    curl_slist *headers = nullptr;
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlSupport::appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CurlSupport::noteGzip);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &gzipped);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.connectTimeoutMs) * 10);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CurlSupport::applyTls(curl, caFile, request.verifyPeer);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        if (errorText)
            *errorText = QString::fromUtf8(curl_easy_strerror(result));
        return std::nullopt;
    }
    answer.status = int(status);
    if (gzipped) {
        const auto unpacked = Gunzip(answer.body);
        if (!unpacked) {
            if (errorText)
                *errorText = QStringLiteral("gzip");
            return std::nullopt;
        }
        answer.body = *unpacked;
    }
    return answer;
}
