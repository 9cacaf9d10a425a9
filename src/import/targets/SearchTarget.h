#pragma once

#include "import/z3950/Z3950Server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Z3950Client;

// One record of a target's hits, as it came.
struct TargetRecord {
    enum class Form {
        Missing, // the server sent none for the position (or it is not fetched yet)
        Iso2709, // ISO 2709, in the set its leader declares (Z39.50; MARC XML over Z39.50 is kept so)
        MarcXml, // one MARC record as an XML document (SRU)
    };
    Form form = Form::Missing;
    QByteArray bytes;
    QString syntax; // the Z39.50 record syntax the server named for it; empty when none

    bool isUnimarc() const;
};

// The record at a position of a Z39.50 client's hits: ISO 2709 with the syntax the server named,
// or Missing when the position holds no whole record.
TargetRecord targetRecordOf(const Z3950Client &client, int position);

// A server searched for copy cataloguing: Z39.50 (Z3950Client) or SRU (SruTarget), behind one
// face so that several can be searched alike. Every operation belongs to one thread at a time,
// except abort(), which any thread may call; an abort stays in force until resetAbort(), which
// the caller gives before starting a job (see Z3950Client).
class SearchTarget
{
public:
    virtual ~SearchTarget();

    // The kind by the entry: an "http://" or "https://" host is SRU, anything else Z39.50.
    static std::unique_ptr<SearchTarget> forServer(const Z3950Server &server);

    const Z3950Server &server() const { return m_server; }

    // Connects (Z39.50) or checks the address (SRU); false with errorString().
    virtual bool open() = 0;
    // Searches (the criteria combined as the Z39.50 window combines them); the hit count, or
    // none with errorString(). The records fetched before are forgotten.
    virtual std::optional<int> search(const QString &expression, const QList<Z3950Criterion> &criteria) = 0;
    // Fetches the records start … start + count − 1 (1-based, cut at the hit count).
    virtual bool fetch(int start, int count) = 0;
    virtual int hitCount() const = 0;
    virtual TargetRecord record(int position) const = 0;
    virtual void close() = 0;

    virtual void abort() = 0;
    virtual void resetAbort() = 0;

    virtual QString errorString() const = 0;
    // What the cataloguer should know of the last operation besides its result; empty if nothing.
    virtual QString notice() const = 0;

protected:
    explicit SearchTarget(Z3950Server server) : m_server(std::move(server)) {}

private:
    Z3950Server m_server;
};
