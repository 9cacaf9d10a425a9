/*
 * Searches an SRU server page by page, keeping the records received in m_records by position.
 * search() parses and prunes the expression, builds the CQL once and sends the first page through
 * request(), trying the MARC XML schema names in turn. fetch() then asks only for positions not
 * yet held. open() checks the address and makes no connection.
 */
#include "import/targets/SruTarget.h"

#include "import/targets/SruQuery.h"
#include "import/z3950/Z3950Connection.h"

#include <QUrl>

#include <climits>

SruTarget::SruTarget(const Z3950Server &server) : SearchTarget(server) {}

bool SruTarget::open()
{
    m_error.clear();
    const QUrl url(server().host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        m_error = QStringLiteral("Błędny adres serwera SRU: ") + server().host;
        return false;
    }
    return true;
}

std::optional<int> SruTarget::search(const QString &expression, const QList<Z3950Criterion> &criteria)
{
    m_error.clear();
    m_notice.clear();
    m_records.clear();
    m_hitCount = 0;
    QString error;
    const QueryTree parsed = QueryExpression::parse(expression, &error);
    if (!parsed) {
        m_error = error;
        return std::nullopt;
    }
    // Criteria with a blank term or a number outside the list drop out of the tree. If nothing is
    // left, no search is sent.
    const QueryTree tree = QueryExpression::prune(parsed, [&criteria](int n) {
        return n >= 1 && n <= criteria.size() && !criteria.at(n - 1).term.trimmed().isEmpty();
    });
    if (!tree) {
        m_error = QStringLiteral("Niekompletne wyrażenie wyszukiwawcze");
        return std::nullopt;
    }
    m_cql = SruQuery::cql(tree, criteria);
    for (const QString &schema : SruQuery::marcXmlSchemas()) {
        m_schema = schema;
        if (request(1, m_pageSize))
            return m_hitCount;
        // Only diagnostics 66 and 67 lead to trying the next schema name. Any other failure,
        // including an HTTP failure with no diagnostic, ends the search.
        if (m_diagnostic != 66 && m_diagnostic != 67)
            break;
    }
    return std::nullopt;
}

bool SruTarget::request(int start, int count)
{
    QString error;
    // This is reset before each request so that an earlier request's diagnostic cannot send
    // search() on to another schema.
    m_diagnostic = 0;
    const std::optional<SruHttp::Answer> answer =
        m_http.get(SruQuery::searchUrl(server().host, m_cql, start, count, m_schema), server().timeoutSeconds * 1000, m_maxAnswer, &error);
    if (!answer) {
        m_error = error;
        return false;
    }
    SruQuery::Answer read = SruQuery::read(answer->body, start);
    m_diagnostic = read.diagnostic;
    if (!read.error.isEmpty()) {
        // A server that refuses with an HTTP error and no SRU answer says so by its status.
        m_error = answer->status != 200 && read.error.startsWith(QStringLiteral("Błędna odpowiedź serwera SRU"))
                      ? QStringLiteral("Serwer SRU odpowiedział kodem HTTP %1").arg(answer->status)
                      : read.error;
        return false;
    }
    m_hitCount = int(std::min<qint64>(read.count, INT_MAX));
    if (!read.notice.isEmpty())
        m_notice = read.notice;
    // Records outside the page asked for, or past the hit count, are dropped.
    for (const SruQuery::Record &record : read.records)
        if (record.position >= start && record.position < start + count && record.position <= m_hitCount)
            m_records[record.position] = record.xml;
    // Positions asked for and not sent are none: never asked for again.
    const int last = std::min(start + count - 1, m_hitCount);
    if (read.records.empty())
        for (int position = start; position <= last; ++position)
            m_records.emplace(position, QByteArray());
    return true;
}

bool SruTarget::fetch(int start, int count)
{
    m_error.clear();
    // The end is computed in 64 bits so that a large start plus count cannot overflow. For
    // example, 25 hits with start 21 and count 10 give end 26, that is positions 21 to 25.
    const qint64 end = std::min<qint64>(qint64(std::max(start, 1)) + std::max(count, 0), qint64(m_hitCount) + 1);
    for (qint64 position = std::max(start, 1); position < end;) {
        if (m_records.count(int(position))) {
            ++position;
            continue;
        }
        // Each pass asks for at most one page, starting at the first position not held. Marking
        // that position afterwards makes the loop move on even when the server sends only later
        // records.
        const int page = int(std::min<qint64>(m_pageSize, end - position));
        if (!request(int(position), page))
            return false;
        // A server that sends fewer than asked: what it left out is asked for from there on;
        // one that sends none of them leaves them missing (request() marks them).
        if (!m_records.count(int(position)))
            m_records.emplace(int(position), QByteArray());
    }
    return true;
}

TargetRecord SruTarget::record(int position) const
{
    TargetRecord record;
    const auto at = m_records.find(position);
    // A position never fetched and one marked as none both give Missing.
    if (at == m_records.end() || at->second.isEmpty())
        return record;
    record.form = TargetRecord::Form::MarcXml;
    record.bytes = at->second;
    return record;
}
