#pragma once

#include "net/LMSocket.h"
#include "net/SocketOwner.h"
#include "net/VeskClientBase.h"

// The server-access interface over the framed TCP connection.
class TStandardVeskClient : public VeskClientBase, private SocketOwner
{
public:
    struct Setup {
        QString address;
        int port = 0;
        ClientCallbacks callbacks;
        QString identification; // "version=K" + the program's version, as the main window sends it
        SocketTiming timing;
        TTimer *timerThread = nullptr; // the process-wide keep-alive thread when not given
    };

    // Connects and, when the connection is healthy, runs the handshake.
    explicit TStandardVeskClient(Setup setup);
    // The same with an empty client identification.
    static std::unique_ptr<TStandardVeskClient> CreateShort(Setup setup);
    ~TStandardVeskClient() override;

    void CloseConnection() override;
    void Reconnect() override;
    void Handshake(bool reconnectMode, bool silent) override;
    std::unique_ptr<TVeskClient> CloneConnection(const QString &address, int port) override;
    QString Booking(const QString &query) override;

    bool IsBroken() const override;
    QString GetErrorText() const override;
    bool WasReconnected() const override;
    bool IsUtf8() const override;

    // The connection itself, for the keep-alive tests and the connection log's users.
    LMSocket *connection() { return m_socket.get(); }

protected:
    void exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange how) override;
    void exchangeUpload(const VeskRequest &request, const Upload &upload, TAnswer &answer, Exchange how) override;
    std::unique_ptr<TVeskRecord> exchangeRecord(const VeskRequest &request, int number, Exchange how) override;
    bool exchangeDownload(const VeskRequest &request, Download &download, Exchange how) override;
    void setTransferKey(const QByteArray &key) override;
    void markBroken(const QString &text) override;

private:
    // One request under the discipline of every operation: nothing on a broken connection;
    // begin, put, send, read, end; once more on the fresh connection when the error callback
    // reconnected meanwhile and the operation may be repeated.
    template<typename Read>
    void run(const VeskRequest &request, Exchange how, Read read);
    void put(const VeskRequest &request);
    void hello(LMSocket::FailureReport report);
    void readParameters(bool silent);

    // SocketOwner
    std::function<void()> keepAlive() override;
    void reportProgress(const QString &text) override;
    void reportError(const QString &text) override;
    void reportMessage(const QString &text) override;

    Setup m_setup;
    std::unique_ptr<LMSocket> m_socket;
    // Expires with the client: reports handed to the main thread check it before they run.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
