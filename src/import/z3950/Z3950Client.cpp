/*
 * Runs a Z39.50 session for a record browser. connect() opens the connection and runs the init
 * exchange, search() sends a query and keeps the hit count, and present() fetches records in
 * chunks into a sparse map keyed by position. The browser hooks turn those positions into keys and
 * display lines. Every request goes through exchange(), which reopens a session once for searches
 * and scans when the connection was found broken before any answer byte came. Failures leave their
 * text in m_error through fail(), and m_prefix counts the leading positions filled without a gap
 * so records() can hand them out as one vector.
 */
#include "import/z3950/Z3950Client.h"

#include "import/charset/SharedConverters.h"
#include "import/marcrecord/MarcRecord.h"
#include "import/marcrecord/MarcWriter.h"
#include "import/marc/Iso2709Record.h"
#include "import/z3950/QueryExpression.h"
#include "import/z3950/Z3950Answers.h"
#include "import/z3950/Z3950Connection.h"
#include "import/z3950/Z3950Requests.h"

#include <QFile>

#include <algorithm>

namespace {

// The subfields of a field's content ("^a…^b…") with the given codes, joined by blanks.
QString subfields(const QString &content, const QString &codes)
{
    // Splitting on '^' leaves any text before the first mark in pieces[0], which is skipped, and
    // each later piece starts with its code: "^aTitle ^bpart^cX" with codes "ab" gives "Title
    // part".
    QStringList parts;
    const QStringList pieces = content.split(u'^');
    for (qsizetype i = 1; i < pieces.size(); ++i)
        if (!pieces[i].isEmpty() && codes.contains(pieces[i].at(0)))
            parts << pieces[i].mid(1).trimmed();
    return parts.join(u' ');
}

// These two markers wrap the heading line built by displayLines() and are stripped again by
// displayText(); their bytes are passed on as they stand.
const QString kBold = QStringLiteral("\x1bSB\x1a");
const QString kPlain = QStringLiteral("\x1bS\x1a");

} // namespace

Z3950Client::Z3950Client() : m_connection(std::make_unique<Z3950Connection>()) {}

Z3950Client::~Z3950Client() = default;

bool Z3950Client::fail(const QString &text)
{
    // Returns false so callers can end with "return fail(...)".
    m_error = text;
    return false;
}

bool Z3950Client::isConnected() const
{
    return m_initialised && m_connection->isOpen();
}

void Z3950Client::abort()
{
    m_connection->abort();
}

void Z3950Client::resetAbort()
{
    m_connection->resetAbort();
}

void Z3950Client::setLogFile(const QString &path)
{
    m_logFile = path;
}

void Z3950Client::setMaxMessageSize(qint64 bytes)
{
    // Any value below 16 is raised to 16, so 0 or a negative size becomes 16.
    m_maxMessage = std::max<qint64>(bytes, 16);
}

void Z3950Client::setPresentChunk(int records)
{
    // At least one record per request, so present() always advances and ensureFetched() never
    // divides by zero.
    m_presentChunk = std::max(records, 1);
}

void Z3950Client::setSourceConverter(std::shared_ptr<const converter> source)
{
    m_source = std::move(source);
}

void Z3950Client::close()
{
    m_connection->close();
    m_initialised = false;
}

void Z3950Client::forgetRecords()
{
    m_records.clear();
    m_syntaxes.clear();
    m_prefix = 0;
    m_prefixView.clear();
    m_prefixViewStale = false;
}

void Z3950Client::store(int position, const QByteArray &bytes, const QString &syntax)
{
    // A position fetched again replaces its bytes.
    m_records[position] = bytes;
    // MARC 21 and an unnamed syntax are not kept, so recordSyntax() gives empty for both.
    if (syntax.isEmpty() || syntax == MarcRecords::marc21Syntax())
        m_syntaxes.erase(position);
    else
        m_syntaxes[position] = syntax;
    // A position inside the leading run changes bytes the cached view already copied, so only the
    // view is marked for rebuilding and the run length stays.
    if (position <= m_prefix) {
        m_prefixViewStale = true;
        return;
    }
    // Extends the run while the next stored key follows on: with m_prefix 3 and positions 4, 5 and
    // 7 stored it stops at 5, and 7 counts only once 6 arrives. The qint64 keeps m_prefix + 1 from
    // overflowing at INT_MAX.
    for (auto at = m_records.upper_bound(m_prefix); at != m_records.end() && qint64(at->first) == qint64(m_prefix) + 1; ++at)
        ++m_prefix;
}

QByteArray Z3950Client::record(int position) const
{
    const auto at = m_records.find(position);
    return at == m_records.end() ? QByteArray() : at->second;
}

const std::vector<QByteArray> &Z3950Client::records() const
{
    // Rebuilt when a position inside the run was replaced or the run's length changed; otherwise
    // the vector from the last call is returned untouched.
    if (m_prefixViewStale || m_prefixView.size() != std::size_t(m_prefix)) {
        m_prefixView.clear();
        m_prefixView.reserve(std::size_t(m_prefix));
        // As m_prefix counts a gap-free run from position 1, index i of the vector holds position
        // i + 1.
        for (auto at = m_records.begin(); at != m_records.end() && at->first <= m_prefix; ++at)
            m_prefixView.push_back(at->second);
        m_prefixViewStale = false;
    }
    return m_prefixView;
}

std::optional<BerElement> Z3950Client::exchange(const QByteArray &request, OnBreak onBreak)
{
    bool untouched = false;
    std::optional<BerElement> answer = exchangeOnce(request, untouched);
    // The first try stands unless it broke before any answer byte came, reconnecting was asked
    // for, a session had been initialised and no abort is in force; only then is one new session
    // opened.
    if (answer || !untouched || onBreak != OnBreak::Reconnect || !m_initialised || m_connection->aborted())
        return answer;
    // Most likely the server dropped the connection while it stood idle: a new session, and the
    // request once more. If that fails too, the first failure is the one told.
    const QString first = m_error;
    if (!openSession()) {
        // An abort during the reconnect is reported as such; any other reconnect failure gives way
        // to the first error.
        m_error = m_connection->aborted() ? Z3950Text::aborted() : first;
        return std::nullopt;
    }
    // This second try cannot reconnect again, as exchangeOnce() has no retry of its own.
    return exchangeOnce(request, untouched);
}

std::optional<BerElement> Z3950Client::exchangeOnce(const QByteArray &request, bool &untouched)
{
    untouched = false;
    if (!m_connection->isOpen()) {
        fail(m_connection->aborted() ? Z3950Text::aborted() : Z3950Text::broken());
        return std::nullopt;
    }
    if (!m_connection->send(request)) {
        // A send that failed with the broken-connection text counts as untouched, since no answer
        // can have come; another send error, such as a time-out, does not.
        untouched = m_connection->errorText() == Z3950Text::broken();
        fail(m_connection->errorText());
        return std::nullopt;
    }
    Decodec decoder(*m_connection, m_maxMessage);
    std::optional<BerElement> answer = decoder.read();
    // Only whole decoded messages are logged; the file is reopened for each one, and a failure to
    // open it is ignored.
    if (answer && !m_logFile.isEmpty()) {
        QFile log(m_logFile);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(decoder.raw());
    }
    if (!answer) {
        // A message that cannot be read leaves the connection out of step: it is closed.
        m_connection->close();
        // Untouched only when the connection itself failed with the broken text and not one byte
        // of the message had arrived; a message cut off midway is not repeated.
        untouched = decoder.sourceFailed() && decoder.raw().isEmpty() && decoder.errorString() == Z3950Text::broken();
        fail(decoder.errorString());
    }
    return answer;
}

bool Z3950Client::openSession()
{
    // Cleared first so that a failed open leaves the client uninitialised, and so the init
    // exchange below can never trigger a reconnect of its own.
    m_initialised = false;
    // timeoutSeconds is turned into milliseconds for the connection's waits.
    if (!m_connection->open(m_server.host, m_server.port, m_server.timeoutSeconds * 1000))
        return fail(m_connection->errorText());
    const std::optional<BerElement> answer = exchange(Z3950Requests::initialize(m_server));
    if (!answer)
        return false;
    const Z3950Answers::InitResult init = Z3950Answers::readInit(*answer);
    if (!init.error.isEmpty()) {
        // A refused init is closed here, so the next operation finds no open connection.
        m_connection->close();
        return fail(init.error);
    }
    // Whether scan() may send anything at all is fixed by the init answer.
    m_scanOffered = init.scan;
    m_initialised = true;
    return true;
}

bool Z3950Client::connect(const Z3950Server &server)
{
    // The old connection is closed and the per-server state reset, so no hits, notice or syntax of
    // the previous server carries into the new session.
    close();
    m_server = server;
    m_syntax = server.syntax;
    m_notice.clear();
    forgetRecords();
    m_hitCount = 0;
    m_scanOffered = false;
    m_error.clear();
    m_report.clear();
    return openSession();
}

std::optional<int> Z3950Client::search(const QString &expression, const QList<Z3950Criterion> &criteria)
{
    m_error.clear();
    m_report.clear();
    QString error;
    const QueryTree parsed = QueryExpression::parse(expression, &error);
    if (!parsed) {
        fail(error);
        return std::nullopt;
    }
    // Criterion numbers are 1-based (n = 2 reads criteria[1]); a number outside the list or one
    // with a blank term is pruned, and only the rest is sent.
    const QueryTree tree = QueryExpression::prune(parsed, [&criteria](int n) {
        return n >= 1 && n <= criteria.size() && !criteria.at(n - 1).term.trimmed().isEmpty();
    });
    // Pruning removed every criterion, so there is nothing to send.
    if (!tree) {
        fail(QStringLiteral("Niekompletne wyrażenie wyszukiwawcze"));
        return std::nullopt;
    }
    // Forgotten before the request, so a failed search leaves no hits of the previous one.
    forgetRecords();
    m_hitCount = 0;
    const std::optional<BerElement> answer = exchange(Z3950Requests::search(m_server, tree, criteria), OnBreak::Reconnect);
    if (!answer) {
        // Only the broken-connection text is replaced by the shorter wording; a time-out keeps its
        // own.
        if (m_error == Z3950Text::broken())
            m_error = QStringLiteral("Przerwane połączenie");
        return std::nullopt;
    }
    const Z3950Answers::SearchResult result = Z3950Answers::readSearch(*answer);
    if (!result.error.isEmpty()) {
        fail(result.error);
        return std::nullopt;
    }
    // Clamped because positions are int.
    m_hitCount = int(std::min<qint64>(result.count, INT_MAX));
    m_report = QStringLiteral("Znaleziono %1 elementów.").arg(m_hitCount);
    return m_hitCount;
}

bool Z3950Client::present(int start, int count)
{
    m_error.clear();
    if (start < 1)
        start = 1;
    // With start 1, count 120 and 100 hits, end is 101, giving requests for 1–50 and 51–100 when
    // chunks hold 50. A negative count counts as 0 and sends nothing.
    const qint64 end = std::min<qint64>(qint64(start) + std::max(count, 0), qint64(m_hitCount) + 1); // one past the last
    for (qint64 from = start; from < end;) {
        const int chunk = int(std::min<qint64>(m_presentChunk, end - from));
        const std::optional<BerElement> answer = exchange(Z3950Requests::present(m_server, int(from), chunk, m_syntax));
        if (!answer)
            return false;
        const Z3950Answers::PresentResult result = Z3950Answers::readPresent(*answer);
        // A server that does not give MARC XML refuses the present or sends a diagnostic in place
        // of every record: the rest of the session asks for MARC 21.
        const bool noneCame = std::all_of(result.records.begin(), result.records.end(),
                                          [](const QByteArray &record) { return record == Z3950Answers::kMissing; });
        // An answer with no records at all also counts as none came, all_of being true on an empty
        // list. The fallback happens at most once: m_syntax is then MARC 21, so asking for the
        // same chunk again on continue cannot take this branch a second time.
        if (m_syntax == MarcRecords::xmlSyntax() && (!result.error.isEmpty() || noneCame)) {
            const QString why = !result.error.isEmpty() ? result.error : result.firstDiagnostic;
            m_notice = QStringLiteral("Serwer nie przysłał rekordów w MARC XML") + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')')
                       + QStringLiteral("; pobrano je w MARC 21");
            m_syntax = MarcRecords::marc21Syntax();
            continue;
        }
        if (!result.error.isEmpty())
            return fail(result.error);
        // A server may send fewer records than asked for (to keep within the message size): the
        // rest is asked for again. An answer with none leaves the chunk missing.
        const int got = int(std::min<std::size_t>(result.records.size(), std::size_t(chunk)));
        // With a chunk of 50, got 30 stores 30 and moves from on by 30; got 0 stores missing
        // markers for all 50, so the loop still ends.
        const int placed = got > 0 ? got : chunk;
        for (int i = 0; i < placed; ++i) {
            if (i >= got) {
                store(int(from + i), Z3950Answers::kMissing);
                continue;
            }
            const QByteArray &octets = result.records[std::size_t(i)];
            const QString syntax = i < int(result.syntaxes.size()) ? result.syntaxes[std::size_t(i)] : QString();
            if (Z3950Answers::isXmlRecord(octets)) {
                // MARC XML is kept as the ISO 2709 record it stands for, in UTF-8, so that every
                // reader of the hits reads one form.
                const auto read = MarcRecords::fromMarcXml(octets);
                const MarcWriter::Written written =
                    read && !read->empty() ? MarcWriter::iso2709(read->front(), MarcEncoding::Utf8) : MarcWriter::Written{};
                // A record the XML reader could not turn into a non-empty ISO 2709 record is
                // stored as missing, with the XML syntax still named.
                store(int(from + i), written.bytes.isEmpty() ? Z3950Answers::kMissing : written.bytes, MarcRecords::xmlSyntax());
            } else {
                store(int(from + i), octets, syntax);
            }
        }
        from += placed;
    }
    return true;
}

std::optional<QStringList> Z3950Client::scan(const Z3950Criterion &criterion, int count)
{
    m_error.clear();
    m_lastScan.clear();
    // No request is sent when the init answer did not offer scan.
    if (!m_scanOffered) {
        fail(QStringLiteral("Serwer nie realizuje usługi SCAN"));
        return std::nullopt;
    }
    const std::optional<BerElement> answer = exchange(Z3950Requests::scan(m_server, criterion, std::max(count, 1)), OnBreak::Reconnect);
    if (!answer)
        return std::nullopt;
    // A close message, or an answer under another tag, means no scan came; the close text is
    // preferred as the error when there is one.
    if (!Z3950Answers::closeText(*answer).isEmpty() || !answer->is(Ber::Context, 36)) {
        // The server answered something else than a scan: it does not do them.
        const QString closed = Z3950Answers::closeText(*answer);
        fail(closed.isEmpty() ? QStringLiteral("Serwer nie realizuje usługi SCAN") : closed);
        return std::nullopt;
    }
    Z3950Answers::ScanResult result = Z3950Answers::readScan(*answer);
    if (!result.error.isEmpty()) {
        fail(result.error);
        return std::nullopt;
    }
    // The terms with their counts stay in m_lastScan; the caller gets only the term strings.
    m_lastScan = result.terms;
    QStringList terms;
    for (const Z3950ScanTerm &term : m_lastScan)
        terms << term.term;
    return terms;
}

bool Z3950Client::hasRecord(int position) const
{
    const auto at = m_records.find(position);
    // A fetched position that holds the missing marker is not a record.
    return at != m_records.end() && Z3950Answers::isWholeRecord(at->second);
}

QString Z3950Client::recordSyntax(int position) const
{
    const auto at = m_syntaxes.find(position);
    return at == m_syntaxes.end() ? QString() : at->second;
}

bool Z3950Client::isUnimarc(int position) const
{
    // The format is judged from the record bytes together with the syntax the server named.
    return hasRecord(position) && MarcRecords::formatOf(record(position), recordSyntax(position)) == MarcFormat::Unimarc;
}

bool Z3950Client::ensureFetched(int position)
{
    if (position < 1 || position > m_hitCount)
        return false;
    // Any stored entry counts as fetched, missing marker included, so a position without a record
    // is not asked for again.
    if (m_records.count(position) != 0)
        return true;
    // The chunk the position falls in.
    const int start = (position - 1) / m_presentChunk * m_presentChunk + 1;
    return present(start, m_presentChunk);
}

std::optional<QStringList> Z3950Client::displayLines(int position)
{
    if (!ensureFetched(position))
        return std::nullopt;
    // A successful fetch may still leave only the missing marker here.
    if (!hasRecord(position))
        return QStringList{kBold + QStringLiteral("Brak rekordu") + kPlain};
    if (isUnimarc(position))
        return QStringList{kBold + MarcRecords::unimarcNotice() + kPlain};
    // The window's converter wins; without one, the shared converter is looked up at each display.
    const std::shared_ptr<const converter> source = m_source ? m_source : SharedConverters::record_source();
    const my_record record = parse_iso2709_string(m_records.at(position), *source, true, ReaderMessages{});
    // Title (245 $a $b) and author (100 $a) form one bold heading "title / author", with the slash
    // only when both are there.
    const QString title = subfields(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("ab"));
    const QString author = subfields(record.get_value(QStringLiteral("100Z.1.1.1.1")), QStringLiteral("a"));
    QStringList lines;
    QString head = title;
    if (!author.isEmpty())
        head += (head.isEmpty() ? QString() : QStringLiteral(" / ")) + author;
    lines << kBold + head + kPlain;
    // Then every field of the record, one name=value line each.
    for (const auto &field : record.fields())
        lines << field->name() + u'=' + field->value();
    return lines;
}

QString Z3950Client::displayText(int position)
{
    const std::optional<QStringList> lines = displayLines(position);
    if (!lines)
        return {};
    QString text = lines->join(u'\n');
    text.remove(kBold);
    text.remove(kPlain);
    return text;
}

std::optional<int> Z3950Client::positionOf(const QString &key) const
{
    bool ok = false;
    const int position = key.toInt(&ok);
    // A key must be a whole number within 1 … hitCount; anything else has no entry.
    if (!ok || position < 1 || position > m_hitCount)
        return std::nullopt;
    return position;
}

std::optional<QString> Z3950Client::first()
{
    // Keys are positions as decimal strings, and with no hits there is no first or last key.
    return m_hitCount > 0 ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

std::optional<QString> Z3950Client::last()
{
    return m_hitCount > 0 ? std::optional<QString>(QString::number(m_hitCount)) : std::nullopt;
}

std::optional<QString> Z3950Client::next(const QString &key)
{
    const std::optional<int> position = positionOf(key);
    // next() stops at the last hit, previous() at position 1.
    if (!position || *position >= m_hitCount)
        return std::nullopt;
    return QString::number(*position + 1);
}

std::optional<QString> Z3950Client::previous(const QString &key)
{
    const std::optional<int> position = positionOf(key);
    if (!position || *position <= 1)
        return std::nullopt;
    return QString::number(*position - 1);
}

std::optional<QStringList> Z3950Client::lines(const QString &key)
{
    const std::optional<int> position = positionOf(key);
    if (!position)
        return std::nullopt;
    return displayLines(*position);
}

void Z3950Client::action(const QString &key, const QString &action)
{
    const std::optional<int> position = positionOf(key);
    // Only action "*" calls onChosen, and only with a handler set and a key that is a valid
    // position.
    if (position && action == QStringLiteral("*") && onChosen)
        onChosen(*position);
}
