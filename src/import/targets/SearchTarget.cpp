/*
 * Puts the Z39.50 client behind the SearchTarget face, turns a client's record into a
 * TargetRecord, and picks the kind of target for a server entry. SRU entries go to SruTarget
 * instead.
 */
#include "import/targets/SearchTarget.h"

#include "import/marcrecord/MarcRecord.h"
#include "import/targets/SruTarget.h"
#include "import/z3950/Z3950Client.h"

namespace {

// A Z39.50 server through the client of the Z39.50 window.
class Z3950Target final : public SearchTarget
{
public:
    explicit Z3950Target(const Z3950Server &server) : SearchTarget(server) {}

    // Every operation passes straight to the one client this target owns, so the client's own
    // rules for threads and aborts hold unchanged.
    bool open() override { return m_client.connect(server()); }
    std::optional<int> search(const QString &expression, const QList<Z3950Criterion> &criteria) override
    {
        return m_client.search(expression, criteria);
    }
    bool fetch(int start, int count) override { return m_client.present(start, count); }
    int hitCount() const override { return m_client.hitCount(); }
    TargetRecord record(int position) const override { return targetRecordOf(m_client, position); }
    void close() override { m_client.close(); }
    void abort() override { m_client.abort(); }
    void resetAbort() override { m_client.resetAbort(); }
    QString errorString() const override { return m_client.errorString(); }
    QString notice() const override { return m_client.lastNotice(); }

private:
    Z3950Client m_client;
};

} // namespace

TargetRecord targetRecordOf(const Z3950Client &client, int position)
{
    TargetRecord record;
    // A position without a whole record gives the default record: form Missing, no bytes and no
    // syntax.
    if (!client.hasRecord(position))
        return record;
    record.form = TargetRecord::Form::Iso2709;
    record.bytes = client.record(position);
    record.syntax = client.recordSyntax(position);
    return record;
}

bool TargetRecord::isUnimarc() const
{
    // ISO 2709 is judged from the bytes together with the syntax the server named. MARC XML is
    // parsed and only its first record decides, so an unreadable or empty document counts as not
    // UNIMARC. A Missing record also gives false.
    if (form == Form::Iso2709)
        return MarcRecords::formatOf(bytes, syntax) == MarcFormat::Unimarc;
    if (form == Form::MarcXml) {
        const auto records = MarcRecords::fromMarcXml(bytes);
        return records && !records->empty() && MarcRecords::formatOf(records->front()) == MarcFormat::Unimarc;
    }
    return false;
}

SearchTarget::~SearchTarget() = default;

std::unique_ptr<SearchTarget> SearchTarget::forServer(const Z3950Server &server)
{
    if (server.isSru())
        return std::make_unique<SruTarget>(server);
    return std::make_unique<Z3950Target>(server);
}
