#pragma once

#include "session/UpdateCheck.h"

// Fetches the update service's version document over HTTP or HTTPS.
class HttpVersionFetcher : public VersionDocumentFetcher
{
public:
    // `caFile`: a certificate authority to trust for the service besides the system's.
    explicit HttpVersionFetcher(QString caFile = {}) : m_caFile(std::move(caFile)) {}
    std::optional<VersionDocumentAnswer> fetch(const VersionDocumentRequest &request) override;
    const QString &lastError() const { return m_lastError; }

private:
    QString m_caFile;
    QString m_lastError;
};
