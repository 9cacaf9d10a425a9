/*
 * Implements the libcurl helpers shared by the HTTPS carrier and plain GETs, the GET itself, and a
 * gzip inflater with a size cap. HttpGet makes one easy handle per call. During curl_easy_perform,
 * the write and header callbacks fill a BodyCollector and a gzip flag on HttpGet's stack. After
 * the transfer, the size overflow is checked before libcurl's result, and a gzip body is unpacked
 * under the same byte limit. initialiseOnce must run before the first easy handle is made, and
 * HttpGet calls it itself.
 */
#include "net/HttpGet.h"

#include "net/CurlSupport.h"

#include <zlib.h>

#include <mutex>

namespace CurlSupport {

void initialiseOnce()
{
    // call_once runs libcurl's global set-up a single time, even when several threads start their
    // first transfer together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char *data, size_t size, size_t count, void *collector)
{
    auto *into = static_cast<BodyCollector *>(collector);
    // size * count is the chunk's length in bytes. The test is "greater than", so a body of
    // exactly `limit` bytes is kept: with a limit of 10, chunks of 6 and 4 pass, and one more byte
    // overflows. Returning a count other than the chunk's stops the transfer, and the overflowed
    // flag lets HttpGet report the size instead of the write error.
    const qint64 bytes = qint64(size * count);
    if (into->body.size() + bytes > into->limit) {
        into->overflowed = true;
        return 0; // libcurl ends the transfer with a write error
    }
    into->body.append(data, qsizetype(bytes));
    return size * count;
}

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("Odpowiedź jest za duża (ponad ") + QString::number(limit) + QStringLiteral(" bajtów)");
}

void applyAnswerWait(CURL *curl, int answerWaitMs)
{
    if (answerWaitMs <= 0)
        return;
    // (answerWaitMs + 999) / 1000 rounds up to whole seconds, the unit of CURLOPT_LOW_SPEED_TIME:
    // 1500 ms gives 2 s and 1 ms gives 1 s, so a positive wait never rounds down to 0 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((answerWaitMs + 999) / 1000));
}

QString plainFailure(CURLcode result)
{
    // Several codes share one text, for example a failed name look-up of the host or of the proxy.
    // Any code not listed falls through to the general HTTPS connection error below.
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Przekroczony czas oczekiwania");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("nie znaleziono serwera o podanej nazwie");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("nie można nawiązać połączenia z serwerem");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("niepoprawny adres serwera");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("nie udało się nawiązać bezpiecznego połączenia");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("certyfikat serwera nie został potwierdzony");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("nie można odczytać pliku certyfikatu");
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("błędny certyfikat");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("serwer zakończył połączenie bez odpowiedzi");
    case CURLE_SEND_ERROR:
        return QStringLiteral("błąd wysyłania danych");
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("błąd odbierania danych");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("błąd zapisu odebranych danych");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("brak pamięci");
    default:
        break;
    }
    return QStringLiteral("błąd połączenia HTTPS");
}

QString failureText(CURLcode result)
{
    // A time-out gets only the plain words. Every other code also gets curl_easy_strerror's
    // English text after "; szczegóły: ".
    if (result == CURLE_OPERATION_TIMEDOUT)
        return plainFailure(result);
    return plainFailure(result) + QStringLiteral("; szczegóły: ") + QString::fromUtf8(curl_easy_strerror(result));
}

size_t noteGzip(char *data, size_t size, size_t count, void *flag)
{
    // Each header line arrives with its CR LF. Trimming and lower-casing let "Content-Encoding:
    // GZIP" match too. Nothing ever clears the flag once any such line has set it, and the full
    // count is returned so libcurl goes on.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed().toLower();
    if (line.startsWith("content-encoding:") && line.contains("gzip"))
        *static_cast<bool *>(flag) = true;
    return size * count;
}

void applyTls(CURL *curl, const QByteArray &caFile, bool verifyPeer)
{
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // VERIFYHOST 2 makes libcurl check that the certificate names the host. When verifyPeer is
    // false, both the chain check and the name check are off.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
}

} // namespace CurlSupport

std::optional<QByteArray> Gunzip(const QByteArray &packed, qint64 maximum, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer instead of a zlib wrapper, with
    // the largest window.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    // Output is made in 64 KiB steps, and each step's size is checked before it is appended, so
    // `out` never holds more than `maximum` bytes: with a maximum of 100000, the second full step
    // of 65536 bytes fails.
    char chunk[65536];
    int status = Z_OK;
    // inflate returns Z_OK while it makes progress and Z_STREAM_END after the gzip trailer. Data
    // and memory errors also end the loop and fail the check after it.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof chunk - stream.avail_out);
        if (out.size() + produced > maximum) {
            inflateEnd(&stream);
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        out.append(chunk, qsizetype(produced));
        // Input left but nothing produced and nothing consumed would loop for ever.
        if (status == Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    // Only a stream that reached its trailer counts; zlib has checked the trailer's checksum and
    // length by then. A truncated body ends with Z_BUF_ERROR and gives nothing. Bytes after the
    // first gzip member are not read.
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::optional<HttpGetAnswer> HttpGet(const HttpGetRequest &request, QString *errorText)
{
    CurlSupport::initialiseOnce();
    CURL *curl = curl_easy_init();
    // When no handle can be made, the result is empty and errorText is left untouched.
    if (!curl)
        return std::nullopt;
    CurlSupport::BodyCollector collected;
    collected.limit = request.maximumBodyBytes;
    bool gzipped = false;
    curl_slist *headers = nullptr;
    // Each header goes out as "name: value". The list, like the url and caFile byte arrays, must
    // stay alive until curl_easy_perform returns, so it is freed only afterwards.
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlSupport::appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CurlSupport::noteGzip);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &gzipped);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    // The whole transfer may take ten times the connect limit: the default 5000 ms gives 50 s.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.connectTimeoutMs) * 10);
    // NOSIGNAL stops libcurl from using signals for its time-outs, which it needs when transfers
    // run outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only what was asked for: no redirection to another address or scheme.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    CurlSupport::applyTls(curl, caFile, request.verifyPeer);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // The response code must be read before curl_easy_cleanup frees the handle. It stays 0 when no
    // answer came, and it is used only on success.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const auto failed = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return std::nullopt;
    };
    // An overflowed transfer always ends with CURLE_WRITE_ERROR, so the overflow is checked first.
    // Otherwise it would be reported as a write failure.
    if (collected.overflowed)
        return failed(CurlSupport::tooLargeText(request.maximumBodyBytes));
    if (result != CURLE_OK)
        return failed(CurlSupport::failureText(result));
    HttpGetAnswer answer;
    answer.status = int(status);
    answer.body = std::move(collected.body);
    // Any HTTP status, 404 included, is still an answer for the caller to judge. A gzip failure
    // that is not about size reports just "gzip".
    if (gzipped) {
        bool tooLarge = false;
        const auto unpacked = Gunzip(answer.body, request.maximumBodyBytes, &tooLarge);
        if (!unpacked)
            return failed(tooLarge ? CurlSupport::tooLargeText(request.maximumBodyBytes) : QStringLiteral("gzip"));
        answer.body = *unpacked;
    }
    return answer;
}
