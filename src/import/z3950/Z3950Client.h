#pragma once

#include "browse/LMserwer.h"
#include "import/z3950/Ber.h"
#include "import/z3950/Z3950Server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class converter;
class Z3950Connection;

// One term of a scan answer, with the number of records under it when the server tells it.
struct Z3950ScanTerm {
    QString term;
    std::optional<int> count;
};

// A Z39.50 client over one blocking TCP connection: connect and initialise, search, fetch records
// (ISO 2709, as the server sent them), scan an index. Nothing throws: an operation that fails
// gives false or none and leaves its text in errorString(). A failure of the connection itself
// (time-out, the server closing it, an answer that cannot be read) closes it; connect again.
//
// A server may drop a connection that stood idle. When a search or a scan finds the connection
// broken before any byte of its answer came, the client connects and initialises again and
// repeats the request once. A present is not repeated: the new session has no result set.
//
// As a browser's data source the keys are the hit positions "1" … hitCount(); an entry's lines
// are its record, fetched on demand, shown with the record-source converter.
//
// All operations belong to one thread, except abort(), which any thread may call. An abort stays
// in force until resetAbort(): the caller resets it before starting a job that may be aborted
// (on the thread that aborts), so an abort that comes before the job gets under way is kept.
class Z3950Client : public LMserwer
{
public:
    Z3950Client();
    ~Z3950Client() override;
    Z3950Client(const Z3950Client &) = delete;
    Z3950Client &operator=(const Z3950Client &) = delete;

    // Opens the connection and initialises it; false with the error text on failure. A connection
    // open before is closed first.
    bool connect(const Z3950Server &server);
    void close();
    // Open, initialised and not aborted.
    bool isConnected() const;
    const Z3950Server &server() const { return m_server; }

    // Searches with the criteria (index 0 is criterion 1) combined by the expression ("*" and,
    // "+" or, "/" and-not, parentheses; empty means all six joined by "*"). Criteria with an empty
    // term are left out of the expression. Gives the hit count; the records fetched before are
    // forgotten. A connection that breaks gives "Przerwane połączenie"; a time-out "Brak
    // odpowiedzi w zadanym czasie".
    std::optional<int> search(const QString &expression, const QList<Z3950Criterion> &criteria);
    // After a search that succeeded, "Znaleziono " + count + " elementów."; else empty.
    QString lastReport() const { return m_report; }
    // Fetches the records start … start + count − 1 (1-based, cut at the hit count), in requests of
    // presentChunk() records each. A position the server gives no record for holds "00000".
    bool present(int start, int count);
    // Terms of the criterion's index from its term on (count of them). The counts are in
    // lastScan().
    std::optional<QStringList> scan(const Z3950Criterion &criterion, int count);
    const QList<Z3950ScanTerm> &lastScan() const { return m_lastScan; }

    QString errorString() const { return m_error; }
    int hitCount() const { return m_hitCount; }
    // The record at the position (1 … hitCount()): an empty array when it is not fetched yet,
    // "00000" when the server had no (whole) record for it, else the record's bytes as received.
    // Only what was fetched is kept, wherever in the hits it lies.
    QByteArray record(int position) const;
    // How many leading positions 1 … n are fetched (each a record or "00000").
    int fetchedPrefix() const { return m_prefix; }
    // The fetched leading positions, by position − 1: record(1) … record(fetchedPrefix()). Built
    // when first asked for after a fetch; record() needs no copy.
    const std::vector<QByteArray> &records() const;
    // Whether the position holds a whole ISO 2709 record.
    bool hasRecord(int position) const;
    // The record syntax the server named for the record at the position (empty when it named
    // none). A record that came as MARC XML is held as ISO 2709 in UTF-8, with the XML syntax
    // named here.
    QString recordSyntax(int position) const;
    // Whether the record at the position is UNIMARC, by the server's word or by its fields: such a
    // record is not to be read as MARC 21.
    bool isUnimarc(int position) const;
    // What the client did on its own that the cataloguer should know, such as asking for MARC 21
    // when the server did not give MARC XML; empty when nothing.
    QString lastNotice() const { return m_notice; }

    // Any thread: stops the operation under way (a blocked read returns at once, with the
    // connection closed: isConnected() is false from then on) and every one after it, connect
    // included, until resetAbort().
    void abort();
    // Lets operations run again after abort(). Call it before starting each job that may be
    // aborted, not from inside the job.
    void resetAbort();

    // Every whole message received is appended to this file byte for byte; empty: none.
    void setLogFile(const QString &path);
    // The largest message accepted (4 MiB by default); a record is capped by it too.
    void setMaxMessageSize(qint64 bytes);
    void setPresentChunk(int records);
    int presentChunk() const { return m_presentChunk; }

    // How records are turned into text for display: the window's presentation choice. Null or
    // never set: the shared record-source converter at the time of display.
    void setSourceConverter(std::shared_ptr<const converter> source);

    // The record at the position as display lines (fetched first when missing): the title
    // (245 $a $b) and the author (100 $a) in bold, then one line per variable as marc-dump
    // writes them. None for a position outside 1 … hitCount() or a fetch that failed.
    std::optional<QStringList> displayLines(int position);
    // The same lines as plain text joined by "\n" (no markup); empty when there are none.
    QString displayText(int position);

    // Called with the position on action "*" (double-click).
    std::function<void(int position)> onChosen;

    // --- LMserwer ----------------------------------------------------------------------------
    std::optional<QString> first() override;
    std::optional<QString> last() override;
    std::optional<QString> next(const QString &key) override;
    std::optional<QString> previous(const QString &key) override;
    std::optional<QStringList> lines(const QString &key) override;
    void action(const QString &key, const QString &action) override;

private:
    bool fail(const QString &text);
    // Opens the connection to m_server and initialises it.
    bool openSession();
    enum class OnBreak { Fail, Reconnect };
    // Sends a request and reads the answer; none (connection closed, error set) on failure. With
    // Reconnect, a connection found broken before any byte of the answer came is opened and
    // initialised again and the request sent once more.
    std::optional<BerElement> exchange(const QByteArray &request, OnBreak onBreak = OnBreak::Fail);
    // One try; `untouched` tells whether it failed on a broken connection before any byte of the
    // answer came.
    std::optional<BerElement> exchangeOnce(const QByteArray &request, bool &untouched);
    bool ensureFetched(int position);
    std::optional<int> positionOf(const QString &key) const;

    Z3950Server m_server;
    std::unique_ptr<Z3950Connection> m_connection;
    std::shared_ptr<const converter> m_source;
    void forgetRecords();
    void store(int position, const QByteArray &bytes, const QString &syntax = {});

    // By position: sparse, as a server's hit count may run into the billions.
    std::map<int, QByteArray> m_records;
    std::map<int, QString> m_syntaxes; // only those that are not MARC 21
    // The record syntax asked for in this session: the server's, until it refuses XML.
    QString m_syntax;
    QString m_notice;
    int m_prefix = 0;
    mutable std::vector<QByteArray> m_prefixView;
    mutable bool m_prefixViewStale = false;
    QList<Z3950ScanTerm> m_lastScan;
    QString m_error;
    QString m_logFile;
    QString m_report;
    qint64 m_maxMessage = Decodec::kDefaultMaxMessage;
    int m_presentChunk = 50;
    int m_hitCount = 0;
    bool m_scanOffered = false;
    bool m_initialised = false;
};
