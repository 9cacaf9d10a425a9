/*
 * Runs each blob transfer of the client inside LongOperation's progress window, keeping the
 * request and its outcome in one shared instance. Every call resets that state with begin, then
 * runs a lambda that calls the client and stores the success flag and the message. The caller gets
 * them once runWithProgress has returned.
 */
#include "records/files/TBlobChange.h"

#include "net/TVeskClient.h"
#include "session/jobs/LongOperation.h"

namespace {

// The client's (done, total) as the progress window's 0..1000.
TVeskClient::ProgressFn gauge(const LongOperation::Report &report)
{
    // The lambda captures report by reference, so it may be used only while runWithProgress runs.
    // A transfer of 250 out of 1000 bytes reports 250, done past total is clamped to 1000, and an
    // unknown total of 0 reports 0.
    return [&report](qint64 done, qint64 total) {
        report(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0, 1000);
    };
}

} // namespace

TBlobChange &TBlobChange::instance()
{
    static TBlobChange change;
    return change;
}

void TBlobChange::begin(const QString &record, const QString &name, const QString &localFile, const QString &parameters)
{
    m_record = record;
    m_name = name;
    m_localFile = localFile;
    m_parameters = parameters;
    // The outcome is reset so that a call that fails early cannot return the previous transfer's
    // result.
    m_success = false;
    m_message.clear();
}

bool TBlobChange::fetch(TVeskClient &client, const QString &record, const QString &name, const QString &localFile)
{
    begin(record, name, localFile, {});
    LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
        m_success = client.BlobGet(m_record, m_name, m_localFile, gauge(report));
    });
    return m_success;
}

QString TBlobChange::fetchWithParameters(TVeskClient &client, const QString &record, const QString &name,
                                         const QString &localFile, const QString &parameters)
{
    begin(record, name, localFile, parameters);
    LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
        const TVeskClient::ProtectedBlob blob =
            client.BlobGetProtected(m_record, m_name, m_parameters, m_localFile, gauge(report));
        m_message = blob.text;
        // The fetch counts as a success only when the client reports ok and no text; any text is
        // passed back as the server's message.
        m_success = blob.ok && blob.text.isEmpty();
    });
    return m_message;
}

QString TBlobChange::add(TVeskClient &client, const QString &record, const QString &localFile)
{
    // BlobAdd receives no name, only the record and the local file.
    begin(record, {}, localFile, {});
    LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
        m_message = client.BlobAdd(m_record, m_localFile, gauge(report));
        // An empty message from the client counts as success, here and in replace.
        m_success = m_message.isEmpty();
    });
    return m_message;
}

QString TBlobChange::replace(TVeskClient &client, const QString &record, const QString &name, const QString &localFile)
{
    begin(record, name, localFile, {});
    LongOperation::instance().runWithProgress(QString(), [&](const LongOperation::Report &report) {
        m_message = client.BlobSaveAs(m_record, m_name, m_localFile, gauge(report));
        m_success = m_message.isEmpty();
    });
    return m_message;
}
