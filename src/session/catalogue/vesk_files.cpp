/*
 * Manages one open catalogue. open makes a TCP or HTTPS client through the factory, reads the
 * database type into RecordNumbers, loads the description and parses the report-server parameter.
 * The object is ready only when every step succeeds. Reports may need a second connection:
 * reportClient returns the main client or a clone to a trusted host, and releaseReportClient
 * closes that clone. close runs from the destructor and at the start of open, and drops both
 * clients and the description.
 */
#include "session/catalogue/vesk_files.h"

#include "net/Answers.h"
#include "net/THTTPSVeskClient.h"
#include "net/TStandardVeskClient.h"
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/ServerIndexes.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// Any occurrence in any case counts, so an "HTTP:" address also gets the HTTPS carrier.
bool IsHttpsAddress(const QString &address)
{
    const QString upper = address.toUpper();
    return upper.contains(QStringLiteral("HTTPS:")) || upper.contains(QStringLiteral("HTTP:"));
}

// A wait of zero or less keeps the carrier's own default.
std::unique_ptr<TVeskClient> CreateVeskClient(const vesk_files::ClientTarget &target)
{
    if (IsHttpsAddress(target.address)) {
        THTTPSVeskClient::Setup setup;
        setup.url = target.address;
        setup.callbacks.error = target.callbacks.error;
        setup.callbacks.message = target.callbacks.message;
        setup.identification = target.identification;
        setup.caFile = target.caFile;
        setup.verifyPeer = target.verifyPeer;
        if (target.answerWaitSeconds > 0)
            setup.answerWaitMs = target.answerWaitSeconds * 1000;
        return std::make_unique<THTTPSVeskClient>(std::move(setup));
    }
    TStandardVeskClient::Setup setup;
    setup.address = target.address;
    setup.port = target.port;
    setup.callbacks.error = target.callbacks.error;
    setup.callbacks.message = target.callbacks.message;
    setup.identification = target.identification;
    if (target.answerWaitSeconds > 0)
        setup.timing.answerWaitMs = target.answerWaitSeconds * 1000;
    return std::make_unique<TStandardVeskClient>(std::move(setup));
}

vesk_files::~vesk_files()
{
    close();
}

void vesk_files::open(const OpenArguments &arguments)
{
    // Closing first means a repeated open leaves no earlier client or description behind. The
    // report server starts as the catalogue's own until "raporty" says otherwise.
    close();
    m_errorText.clear();
    m_address = arguments.address;
    m_port = arguments.port;
    m_reportAddress = m_address;
    m_reportPort = m_port;
    m_trustedReportHosts = arguments.reportHosts;
    m_edition.reset();

    ClientCallbacks callbacks = arguments.callbacks;
    callbacks.progress = {};
    const ClientFactory &factory = arguments.factory ? arguments.factory : ClientFactory(CreateVeskClient);
    m_client = factory({m_address, m_port, callbacks, arguments.identification, arguments.caFile, arguments.verifyPeer,
                        arguments.answerWaitSeconds});
    // On each failure open returns early with m_ready false and errorText set. A broken client
    // stays until the next close.
    if (!m_client || m_client->IsBroken()) {
        m_errorText = m_client ? m_client->GetErrorText() : QStringLiteral("Brak połączenia z serwerem");
        return;
    }
    const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(*m_client);
    if (!numbers) {
        m_errorText = QStringLiteral("Nieznany typ bazy VESK");
        return;
    }
    m_numbers = *numbers;
    m_type = m_numbers.type();
    // loadDescription has already set errorText when it fails.
    if (arguments.loadDescription && !loadDescription())
        return;

    bool ok = false;
    const int edition = m_client->serverParameter(QStringLiteral("edycja")).toInt(&ok);
    // A missing or non-numeric "edycja" leaves the edition empty.
    if (ok)
        m_edition = edition;
    const QString reports = m_client->serverParameter(QStringLiteral("raporty"));
    // The parameter reads host[:port], so "h:7000" gives host h and port 7000. A blank host means
    // the catalogue's own host, and a non-numeric port becomes 0.
    if (!reports.isEmpty()) {
        const qsizetype colon = reports.indexOf(u':');
        const QString host = (colon < 0 ? reports : reports.left(colon)).trimmed();
        // An empty host is the catalogue's own (over HTTPS its address is a URL, not a host).
        m_reportAddress = !host.isEmpty() ? host : IsHttpsAddress(m_address) ? ownHost() : m_address;
        if (colon >= 0)
            m_reportPort = reports.mid(colon + 1).trimmed().toInt();
        else if (IsHttpsAddress(m_address))
            m_reportPort = 0; // the catalogue address's own port
    }
    m_ready = true;
}

// Applying the selector again makes the newly loaded index cursors carry the current one.
bool vesk_files::loadDescription()
{
    DescriptionLoader loader(*m_client, m_type);
    if (!loader.load(m_description)) {
        m_errorText = loader.errorString();
        return false;
    }
    setSelector(m_selector);
    return true;
}

// The report clone closes before the main client. The address, numbers and error text are kept.
void vesk_files::close()
{
    if (m_reportClient) {
        m_reportClient->CloseConnection();
        m_reportClient.reset();
    }
    if (m_client) {
        m_client->CloseConnection();
        m_client.reset();
    }
    m_ready = false;
    m_description.clear();
}

void vesk_files::reconnect()
{
    if (!m_client)
        return;
    m_client->Reconnect();
    m_errorText = m_client->IsBroken() ? m_client->GetErrorText() : QString();
}

qint16 vesk_files::formatIdByType(const QString &type) const
{
    for (const vesk_format &format : m_description.formats)
        if (format.type == type)
            return format.id;
    return 0;
}

const vesk_format *vesk_files::formatById(qint16 id) const
{
    for (const vesk_format &format : m_description.formats)
        if (format.id == id)
            return &format;
    return nullptr;
}

const vesk_report *vesk_files::reportByName(const QString &name) const
{
    for (const vesk_report &report : m_description.reports)
        if (report.name.compare(name, Qt::CaseInsensitive) == 0)
            return &report;
    return nullptr;
}

// A call name listing alternatives separated by "|" is found by its first one: "X" matches "X|Y"
// but not "Y|X".
const vesk_programm *vesk_files::programByCallName(const QString &callName) const
{
    for (const vesk_programm &program : m_description.programs)
        if (program.callName == callName || program.callName.startsWith(callName + u'|'))
            return &program;
    return nullptr;
}

QString vesk_files::footer() const
{
    return m_client ? m_client->serverParameter(QStringLiteral("stopka")) : QString();
}

QString KeyFieldOfEntry(const TVeskRecord &entry, DatabaseType type)
{
    const auto line = [&entry](int number) { return number <= entry.count ? entry.line(number) : QString(); };
    switch (entry.number % 128) {
    case 1: case 2: case 3: case 4: case 18: case 40: case 41: case 42: case 50: case 51: case 52: case 53:
    case 70: case 80: case 81: case 82:
        return line(2);
    case 6: case 7: case 13:
        return line(2).left(10);
    case 15:
        return line(3);
    case 16:
        return line(4);
    case 17:
        return line(1);
    case 21:
        return line(2) + line(3);
    case 99:
        // Only a key of the length its database type writes counts.
        if (type == DatabaseType::Vesk1)
            return line(2).size() == 10 ? line(2) : QString();
        if (type == DatabaseType::Vesk2)
            return line(2).size() == 6 ? line(2) : QString();
        return line(2);
    default:
        return {};
    }
}

QString vesk_files::keyFieldOfEntry(const TVeskRecord &entry) const
{
    return KeyFieldOfEntry(entry, m_type);
}

// The value is the answer's sixth line. No entry, or fewer than six lines, gives an empty text.
QString vesk_files::valueByRecordAndField(const QString &recordKey, const QString &field)
{
    if (!m_client)
        return {};
    const QString restriction = m_numbers.fieldRestriction(recordKey, field);
    const auto entry = m_client->GetFirstEntry(ServerIndex::kRecords, 0, ServerIndex::kFieldValue, restriction);
    return entry && entry->count >= 6 ? entry->line(6) : QString();
}

void vesk_files::setSelector(qint32 selector)
{
    m_selector = selector;
    for (vesk_order &order : m_description.indexes)
        order.selector = selector;
}

QString vesk_files::ownHost() const
{
    return IsHttpsAddress(m_address) ? QUrl(m_address.trimmed()).host() : m_address;
}

QString vesk_files::reportRefusal(const QString &host)
{
    return QStringLiteral("Serwer zestawień \"") + host
           + QStringLiteral("\" nie jest wymieniony w konfiguracji katalogu: dane logowania nie zostaną mu przekazane");
}

// Blank configured names never match, so an empty list trusts only the catalogue's own host.
bool vesk_files::reportHostTrusted() const
{
    const QString host = m_reportAddress.trimmed();
    if (host.compare(ownHost(), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(m_trustedReportHosts.begin(), m_trustedReportHosts.end(), [&](const QString &named) {
        return !named.trimmed().isEmpty() && named.trimmed().compare(host, Qt::CaseInsensitive) == 0;
    });
}

// The main client is reused when the report server has the same address and port. Over HTTPS it is
// also reused when the report server is the URL's host with port 0 or the URL's port (443 when the
// URL names none). Otherwise a trusted host gets a new clone that replaces any earlier one. A
// broken clone is still returned, with errorText holding its error.
TVeskClient *vesk_files::reportClient()
{
    if (!m_client)
        return nullptr;
    if (m_reportAddress == m_address && m_reportPort == m_port)
        return m_client.get();
    if (IsHttpsAddress(m_address) && m_reportAddress.compare(ownHost(), Qt::CaseInsensitive) == 0
        && (m_reportPort == 0 || m_reportPort == QUrl(m_address.trimmed()).port(443)))
        return m_client.get();
    if (!reportHostTrusted()) {
        m_errorText = reportRefusal(m_reportAddress);
        return nullptr;
    }
    m_reportClient = m_client->CloneConnection(m_reportAddress, m_reportPort);
    if (m_reportClient->IsBroken())
        m_errorText = m_reportClient->GetErrorText();
    return m_reportClient.get();
}

// Only the clone is closed; passing the main client back leaves it open.
void vesk_files::releaseReportClient(TVeskClient *client)
{
    if (client && client == m_reportClient.get()) {
        m_reportClient->CloseConnection();
        m_reportClient.reset();
    }
}

// The report gets "BMP|", the bare file name and "|", and writes to the full path. The client is
// released whatever the result.
bool vesk_files::fetchIcon(const QString &fileName)
{
    const vesk_report *report = reportByName(QStringLiteral("Pobierz ikonę"));
    if (!report)
        return false;
    TVeskClient *client = reportClient();
    if (!client)
        return false;
    const bool ok = client->ReportProcedure(report->id, QStringLiteral("BMP|") + QFileInfo(fileName).fileName() + u'|', fileName);
    releaseReportClient(client);
    return ok;
}
