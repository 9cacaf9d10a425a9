#pragma once

#include "import/targets/SearchTarget.h"
#include "import/targets/SruHttp.h"

#include <map>

// An SRU server (searchRetrieve over HTTP or HTTPS, version 1.2): the criteria as CQL (SruQuery),
// the records as MARC XML, fetched in pages of startRecord and maximumRecords. The search itself
// brings the first page; a server that does not know the schema "marcxml" (diagnostic 66 or 67)
// is asked again by the schema's identifier. Waits are bounded by the entry's time-out, answers
// by a cap.
class SruTarget final : public SearchTarget
{
public:
    explicit SruTarget(const Z3950Server &server);

    bool open() override;
    std::optional<int> search(const QString &expression, const QList<Z3950Criterion> &criteria) override;
    bool fetch(int start, int count) override;
    int hitCount() const override { return m_hitCount; }
    TargetRecord record(int position) const override;
    void close() override {}
    void abort() override { m_http.abort(); }
    void resetAbort() override { m_http.resetAbort(); }
    QString errorString() const override { return m_error; }
    QString notice() const override { return m_notice; }

    // Records a request asks for at most (50 by default), and the first page of a search.
    void setPageSize(int records) { m_pageSize = std::max(records, 1); }
    // The largest answer accepted (4 MiB by default, as a Z39.50 message).
    void setMaxAnswer(qint64 bytes) { m_maxAnswer = std::max<qint64>(bytes, 1024); }
    // The query of the last search.
    const QString &lastQuery() const { return m_cql; }

private:
    // One searchRetrieve from the position; false with the error set.
    bool request(int start, int count);

    SruHttp m_http;
    QString m_cql;
    QString m_schema; // the name the server knows MARC XML by
    qint64 m_diagnostic = 0; // of the last answer
    std::map<int, QByteArray> m_records; // by position; empty for none sent
    int m_hitCount = 0;
    int m_pageSize = 50;
    qint64 m_maxAnswer = 4 * 1024 * 1024;
    QString m_error;
    QString m_notice;
};
