#pragma once

#include "session/catalogue/CatalogueDescription.h"
#include "session/catalogue/RecordNumbers.h"

#include "net/ClientCallback.h"
#include "net/TVeskClient.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct TVeskRecord;

// One open catalogue: its server-access object (owned), its description and the conversions
// between the forms of its record numbers. Every window asks the current catalogue for these.
class vesk_files
{
public:
    // Where and how to connect.
    struct ClientTarget {
        QString address;
        int port = 0;
        ClientCallbacks callbacks;
        QString identification;
        QString caFile;         // HTTPS: a certificate authority to trust besides the system's
        bool verifyPeer = true; // HTTPS: off only when the catalogue's configuration says so
        // How long an answer may keep either carrier waiting without a byte arriving; 0: an hour.
        int answerWaitSeconds = 0;
    };
    // How the server-access object is made; the default picks the carrier from the address
    // ("HTTPS:" or "HTTP:" anywhere in it, in any case, means HTTPS).
    using ClientFactory = std::function<std::unique_ptr<TVeskClient>(const ClientTarget &target)>;

    struct OpenArguments {
        QString address;
        int port = 0;
        ClientCallbacks callbacks; // the error and message callbacks; no progress callback
        bool loadDescription = true;
        QString identification;
        ClientFactory factory; // empty: the default carriers
        QString caFile;
        bool verifyPeer = true;
        int answerWaitSeconds = 0;
        // Report servers the local configuration names for this catalogue: the user's credentials
        // go to them and to the catalogue's own host, never to another host the server names.
        QStringList reportHosts;
    };

    vesk_files() = default;
    ~vesk_files();
    vesk_files(const vesk_files &) = delete;
    vesk_files &operator=(const vesk_files &) = delete;

    // Opens the catalogue; ready() tells whether it worked, errorText() why not.
    void open(const OpenArguments &arguments);
    // Sends the closing command, forgets the description.
    void close();
    // After the user agreed to reconnect: the client reconnects, its error text becomes ours.
    void reconnect();

    bool ready() const { return m_ready; }
    const QString &errorText() const { return m_errorText; }
    const QString &address() const { return m_address; }
    int port() const { return m_port; }
    std::optional<int> edition() const { return m_edition; }
    const QString &reportAddress() const { return m_reportAddress; }
    int reportPort() const { return m_reportPort; }
    DatabaseType databaseType() const { return m_type; }
    TVeskClient *client() { return m_client.get(); }
    const CatalogueDescription &description() const { return m_description; }
    CatalogueDescription &description() { return m_description; }
    const RecordNumbers &numbers() const { return m_numbers; }
    qint32 selector() const { return m_selector; }
    qint32 remoteCollectionMode() const { return m_remoteCollectionMode; }
    void setRemoteCollectionMode(qint32 mode) { m_remoteCollectionMode = mode; }
    // How many records the server said a remote collection holds when a query made it; none
    // for a collection it did not say it of.
    void rememberCollectionSize(qint32 collection, qint64 records) { m_collectionSizes.insert(collection, records); }
    std::optional<qint64> collectionSize(qint32 collection) const
    {
        const auto found = m_collectionSizes.constFind(collection);
        return found == m_collectionSizes.cend() ? std::nullopt : std::optional<qint64>(*found);
    }

    // Reads the description again (as after opening); false with errorText() when it cannot be.
    bool loadDescription();

    // --- look-ups -----------------------------------------------------------------------------
    qint16 formatIdByType(const QString &type) const;
    const vesk_format *formatById(qint16 id) const;
    const vesk_report *reportByName(const QString &name) const;
    const vesk_programm *programByCallName(const QString &callName) const;
    QString footer() const;
    // The record an index entry belongs to: its key in index form, from the line the entry's
    // index code keeps it in; empty for entries of no record.
    QString keyFieldOfEntry(const TVeskRecord &entry) const;
    // The value of a field of a record, as the server's index 21 gives it.
    QString valueByRecordAndField(const QString &recordKey, const QString &field);

    // Stores the selector in every index cursor.
    void setSelector(qint32 selector);

    // The client reports go through: the catalogue's own when the report server is the catalogue
    // server, otherwise a clone connected to the report server. Release it with releaseReportClient.
    // The server names the report server ("raporty"), so a clone is made (and logged in with the
    // user's credentials) only for the catalogue's own host or one of OpenArguments::reportHosts;
    // otherwise there is none and errorText() says why (reportRefusal).
    TVeskClient *reportClient();
    void releaseReportClient(TVeskClient *client);

    // Whether the report server may be given the user's credentials: the catalogue's own host or
    // a host the configuration names (compared ignoring case).
    bool reportHostTrusted() const;
    static QString reportRefusal(const QString &host);

    // Fetches an icon file from the report server through the report "Pobierz ikonę"; false when
    // there is no such report or the transfer failed.
    bool fetchIcon(const QString &fileName);

private:
    // The host part of the catalogue's address (the address itself over TCP).
    QString ownHost() const;

    bool m_ready = false;
    QString m_errorText;
    QString m_address;
    int m_port = 0;
    std::optional<int> m_edition;
    QString m_reportAddress;
    int m_reportPort = 0;
    QStringList m_trustedReportHosts;
    DatabaseType m_type = DatabaseType::Vesk3;
    std::unique_ptr<TVeskClient> m_client;
    std::unique_ptr<TVeskClient> m_reportClient;
    CatalogueDescription m_description;
    RecordNumbers m_numbers;
    qint32 m_selector = 0;
    qint32 m_remoteCollectionMode = 0;
    QHash<qint32, qint64> m_collectionSizes;
};

// The default carrier choice of vesk_files: TCP, or HTTPS for an address naming it.
std::unique_ptr<TVeskClient> CreateVeskClient(const vesk_files::ClientTarget &target);
bool IsHttpsAddress(const QString &address);
QString KeyFieldOfEntry(const TVeskRecord &entry, DatabaseType type);
