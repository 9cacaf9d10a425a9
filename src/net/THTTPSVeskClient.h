#pragma once

#include "net/HttpsProtocol.h"
#include "net/VeskClientBase.h"

#include <memory>

class LMTimer;
class TTimer;

// The server-access interface over HTTPS: every request of the TCP protocol wrapped in a JSON
// document posted to the catalogue's address, every answer a JSON array of lines. The session
// lives on the server under a connection id that each answer hands back.
//
// The connection is verified: TLS 1.2 or newer and the server's certificate checked (against the
// system's authorities, or a CA file configured for the catalogue). Switching the check off is
// possible for a catalogue, and warned about each time it connects.
class THTTPSVeskClient : public VeskClientBase
{
public:
    struct Setup {
        QString url;
        ClientCallbacks callbacks;
        QString identification;
        QString caFile;          // a certificate authority to trust besides the system's
        bool verifyPeer = true;  // off only by explicit configuration
        int connectTimeoutMs = 5000;
        // How long an answer may keep the connection waiting without a byte arriving: the TCP
        // connection's wait (ClientTimeouts), so a server that stalls after the handshake cannot
        // freeze the program.
        int answerWaitMs = 3600 * 1000;
        // The largest answer taken, as sent and unpacked alike (files travel inside answers).
        qint64 largestAnswer = qint64(256) * 1024 * 1024;
        int keepAliveIntervalMs = 30000;
        int tokenRetryMs = 100;
        TTimer *timerThread = nullptr; // the process-wide keep-alive thread when not given
        bool silentHandshake = true;   // the handshake at creation reports only through the state
        // Not empty: the client is not to connect at all (a clone to an address that was refused);
        // it is created broken with this text.
        QString refusal;
    };

    explicit THTTPSVeskClient(Setup setup);
    ~THTTPSVeskClient() override;

    void CloseConnection() override;
    void Reconnect() override;
    void Handshake(bool reconnectMode, bool silent) override;
    std::unique_ptr<TVeskClient> CloneConnection(const QString &address, int port) override;
    QString Booking(const QString &query) override;

    // No HTTPS form: they say "Funkcja niedostępna" to the user, and give nothing.
    QString SetFilters(const QString &switches) override;
    QString GetFilters(QString &switches) override;
    bool GetPictureFile(const QString &name, const QString &targetFile, const ProgressFn &progress = {}) override;
    bool carriesPictures() const override { return false; }
    QString PictureText(const QString &name) override;
    bool PutPictureFile(const QString &sourceFile, const QString &name, const ProgressFn &progress = {}) override;
    void SortComponents(const QString &number, const QString &sortKey, TAnswer &answer) override;
    void Circulation23(TAnswer &answer) override;
    void Circulation32(const QString &a, const QString &b, const QString &c, const QString &d, TAnswer &answer) override;
    std::unique_ptr<TVeskRecord> StatusQuery130() override;
    std::unique_ptr<TVeskRecord> StatusQuery131() override;
    std::unique_ptr<TVeskRecord> StatusQuery132() override;
    QString Command136(const QString &text, QString &second) override;

    bool IsBroken() const override { return m_broken; }
    QString GetErrorText() const override { return m_errorText; }
    bool WasReconnected() const override { return m_reconnected; }
    bool IsUtf8() const override { return false; }

    const QString &connectionId() const { return m_connectionId; }

protected:
    void exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange how) override;
    void exchangeUpload(const VeskRequest &request, const Upload &upload, TAnswer &answer, Exchange how) override;
    std::unique_ptr<TVeskRecord> exchangeRecord(const VeskRequest &request, int number, Exchange how) override;
    bool exchangeDownload(const VeskRequest &request, Download &download, Exchange how) override;
    void setTransferKey(const QByteArray &) override {} // strings travel as JSON text
    void markBroken(const QString &text) override;

private:
    class Http;

    // Posts one request under the connection's token and reads the answer document; repeats on a
    // fresh connection while the error callback reconnected and the request may be repeated.
    template<typename Read>
    void run(const VeskRequest &request, const std::optional<QByteArray> &upload, Exchange how, Read read);
    bool post(const VeskRequest &request, const std::optional<QByteArray> &upload, HttpsProtocol::Answer &answer,
              bool closing = false);
    bool readStandard(HttpsProtocol::Answer &answer, TAnswer &into);
    void fail(const QString &text);
    void warnIfUnverified() const;
    void beginRequest();
    void endRequest();
    void unavailable();
    std::function<void()> keepAlive();

    Setup m_setup;
    std::unique_ptr<Http> m_http;
    QString m_connectionId;
    bool m_broken = false;
    bool m_reconnected = false;
    QString m_errorText;
    TTimer *m_timerThread;
    std::shared_ptr<LMTimer> m_timer;
    bool m_inRequest = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
