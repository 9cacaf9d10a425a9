/*
 * Hands a VersionDocumentRequest to HttpGet: the address without trailing slashes joined to the
 * path, its headers and timeout, plus the configured certificate authority.
 */
#include "session/HttpVersionFetcher.h"

#include "net/HttpGet.h"

std::optional<VersionDocumentAnswer> HttpVersionFetcher::fetch(const VersionDocumentRequest &request)
{
    QString address = request.serviceAddress;
    while (address.endsWith(u'/'))
        address.chop(1);
    HttpGetRequest get;
    get.url = address + request.path;
    get.headers = request.headers;
    get.connectTimeoutMs = request.connectTimeoutMs;
    get.caFile = m_caFile;
    // Cleared first, so lastError describes only this call's failure.
    m_lastError.clear();
    const std::optional<HttpGetAnswer> answer = HttpGet(get, &m_lastError);
    if (!answer)
        return std::nullopt;
    return VersionDocumentAnswer{answer->status, answer->body};
}
