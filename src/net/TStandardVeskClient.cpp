/*
 * Runs the client operations over the framed LMSocket connection. Each operation is a VeskRequest
 * written item by item by put, sent, and read through run, which brackets the exchange with
 * BeginRequest and EndRequest and repeats it when the error callback reconnected and a retry is
 * allowed. The constructor connects and runs the handshake, a hello followed by the server
 * parameters. Reconnect reopens the socket and then logs in again or redoes a silent handshake. As
 * the socket's SocketOwner, the client answers keep-alive calls from the timer thread and forwards
 * reports to the callbacks, while m_alive lets deferred reports see that the client is gone.
 */
#include "net/TStandardVeskClient.h"

#include "net/MainThread.h"

namespace {

const QString kKeepAliveText = QStringLiteral("Podtrzymanie połączenia");

// A plain cast, so Report and FailureReport must share their numeric values.
LMSocket::FailureReport socketReport(int how)
{
    return static_cast<LMSocket::FailureReport>(how);
}

} // namespace

TStandardVeskClient::TStandardVeskClient(Setup setup)
    : VeskClientBase(setup.callbacks, setup.identification), m_setup(std::move(setup))
{
    // The socket calls back through this SocketOwner side of the client for keep-alive and
    // reports.
    SocketOwner *owner = this;
    m_socket = std::make_unique<LMSocket>(m_setup.address, owner, m_setup.port, m_setup.timing, m_setup.timerThread);
    if (!m_socket->isBroken())
        Handshake(false, false);
}

std::unique_ptr<TStandardVeskClient> TStandardVeskClient::CreateShort(Setup setup)
{
    // With an empty identification the hello carries only "UTF8|".
    setup.identification.clear();
    return std::make_unique<TStandardVeskClient>(std::move(setup));
}

TStandardVeskClient::~TStandardVeskClient()
{
    // The keep-alive calls back into this object: stop it (waiting for an exchange under way)
    // before anything goes.
    if (m_socket)
        m_socket->stopKeepAlive();
    // The socket is destroyed only after keep-alive is stopped, so the timer thread cannot call
    // keepAlive on a dying client.
    m_socket.reset();
}

bool TStandardVeskClient::IsBroken() const
{
    // After CloseConnection the socket is null, which counts as broken.
    return !m_socket || m_socket->isBroken();
}

QString TStandardVeskClient::GetErrorText() const
{
    return m_socket ? m_socket->errorText() : QStringLiteral("Połączenie z serwerem zostało zamknięte");
}

bool TStandardVeskClient::WasReconnected() const
{
    return m_socket && m_socket->wasReconnected();
}

bool TStandardVeskClient::IsUtf8() const
{
    return m_socket && m_socket->isUtf8();
}

void TStandardVeskClient::setTransferKey(const QByteArray &key)
{
    if (m_socket)
        m_socket->setTransferKey(key);
}

void TStandardVeskClient::markBroken(const QString &text)
{
    if (m_socket)
        m_socket->setErrorText(text);
}

// --- the carrier ---------------------------------------------------------------------------------

void TStandardVeskClient::put(const VeskRequest &request)
{
    for (const VeskRequest::Item &item : request.items()) {
        switch (item.kind) {
        case VeskRequest::ItemKind::Code:
            // Code items are sent as a single byte, so values above 255 are truncated.
            m_socket->PutByte(static_cast<unsigned char>(item.number));
            break;
        case VeskRequest::ItemKind::Integer:
            m_socket->PutInteger(item.number);
            break;
        case VeskRequest::ItemKind::String:
            m_socket->PutString(item.text);
            break;
        }
    }
}

template<typename Read>
void TStandardVeskClient::run(const VeskRequest &request, Exchange how, Read read)
{
    // The caller already holds the request token, so there is no BeginRequest or EndRequest and no
    // retry; the buffer is reset instead.
    if (how.tokenHeld) {
        if (IsBroken())
            return;
        m_socket->ResetBuffer();
        put(request);
        m_socket->Send();
        read();
        return;
    }
    // This loops again only while retry is allowed and the last attempt ended with a reconnect; a
    // broken fresh connection ends it at the check below.
    do {
        if (IsBroken())
            return;
        m_socket->BeginRequest();
        put(request);
        m_socket->Send();
        read();
        m_socket->EndRequest();
    } while (how.retry == Retry::Yes && WasReconnected());
}

void TStandardVeskClient::exchangeStandard(const VeskRequest &request, TAnswer &answer, Exchange how)
{
    // The answer is cleared first, so a broken connection leaves it empty.
    answer.clear();
    run(request, how, [&] { m_socket->ReadAnswer(answer, socketReport(int(how.report))); });
}

void TStandardVeskClient::exchangeUpload(const VeskRequest &request, const Upload &upload, TAnswer &answer, Exchange how)
{
    answer.clear();
    run(request, how, [&] {
        if (upload.kind == Upload::Kind::File)
            m_socket->SendFileBlocks(upload.path, upload.progress);
        else
            m_socket->SendBlocks(upload.bytes, upload.progress);
        m_socket->ReadAnswer(answer, socketReport(int(how.report)));
    });
}

std::unique_ptr<TVeskRecord> TStandardVeskClient::exchangeRecord(const VeskRequest &request, int number, Exchange how)
{
    std::unique_ptr<TVeskRecord> record;
    run(request, how, [&] { record = m_socket->ReadRecord(number, socketReport(int(how.report))); });
    return record;
}

bool TStandardVeskClient::exchangeDownload(const VeskRequest &request, Download &download, Exchange how)
{
    bool ok = false;
    run(request, how, [&] {
        // Cleared inside the attempt so that a retried attempt does not append to the bytes of the
        // failed one.
        download.bytes.clear();
        if (download.leadingString)
            download.leading = m_socket->GetString();
        // If the connection is still healthy, a failed transfer is reported only when
        // nothingSent() is false, and an error is lowered to a message.
        ok = download.kind == Download::Kind::File ? m_socket->ReceiveBlocksToFile(download.path, download.progress)
                                                  : m_socket->ReceiveBlocks(download.bytes, download.progress);
        // A file the server does not have is the caller's to tell about ("Brak pliku …"): the
        // connection is fine, so it must not reach the error callback, which offers to connect anew.
        if (m_socket->isBroken())
            report(how.report, GetErrorText());
        else if (!ok && !m_socket->nothingSent())
            report(how.report == Report::Error ? Report::Message : how.report, m_socket->transferError());
    });
    // A true result from the transfer still counts as failure if the connection broke during it.
    return ok && !IsBroken();
}

// --- the session ------------------------------------------------------------------------------------

void TStandardVeskClient::hello(LMSocket::FailureReport report)
{
    // The hello and its answer always travel as escaped ANSI; the answer says whether the rest of
    // the conversation may use UTF-8.
    m_socket->setUtf8(false);
    // The hello is request "Hello" with code 253 and the string "UTF8|" plus the identification.
    put(VeskRequest(QStringLiteral("Hello")).code(253).string(QStringLiteral("UTF8|") + m_identification));
    m_socket->Send();
    TAnswer answer;
    m_socket->ReadAnswer(answer, report);
    // UTF-8 is used only when the answer has exactly one line containing "&UTF8=T"; any other
    // answer, a broken read included, keeps ANSI.
    m_socket->setUtf8(answer.count == 1 && answer.line(1).contains(QStringLiteral("&UTF8=T")));
}

void TStandardVeskClient::readParameters(bool silent)
{
    put(VeskRequest(QStringLiteral("Show Desc")).code(30));
    m_socket->Send();
    // The parameters are stored only after a successful read, so a failure keeps the previous
    // string.
    const QString parameters = m_socket->GetLong();
    if (m_socket->isBroken()) {
        if (!silent)
            m_callbacks.error(m_socket->errorText());
        return;
    }
    m_serverParameters = parameters;
}

void TStandardVeskClient::Handshake(bool reconnectMode, bool silent)
{
    if (IsBroken())
        return;
    // Reconnect mode resets the buffer instead of bracketing each step, reports the hello silently
    // and shows no server message.
    if (reconnectMode) {
        m_socket->ResetBuffer();
        hello(LMSocket::FailureReport::Silent);
        if (!m_socket->isBroken()) {
            m_socket->ResetBuffer();
            readParameters(true);
        }
        return;
    }
    const auto report = silent ? LMSocket::FailureReport::Silent : LMSocket::FailureReport::Error;
    // After a reconnect in either step, the whole handshake starts again from the hello.
    for (;;) {
        m_socket->BeginRequest();
        hello(report);
        m_socket->EndRequest();
        if (m_socket->wasReconnected())
            continue; // the error callback reconnected: start again from the hello
        if (m_socket->isBroken())
            return;
        m_socket->BeginRequest();
        readParameters(silent);
        m_socket->EndRequest();
        if (m_socket->wasReconnected())
            continue;
        break;
    }
    if (!m_socket->isBroken()) {
        // The server's "message" parameter, if any, is shown once the handshake has succeeded.
        const QString message = serverParameter(QStringLiteral("message"));
        if (!message.isEmpty())
            m_callbacks.message(message);
    }
}

void TStandardVeskClient::Reconnect()
{
    if (!m_socket)
        return;
    m_socket->Reconnect();
    // Login or handshake is tried only when reopening the socket produced no error text.
    if (m_socket->errorText().isEmpty()) {
        QString error;
        if (shouldLogInAgain()) {
            error = logInAgain();
        } else {
            Handshake(true, false);
            error = m_socket->errorText();
        }
        // The result of the login or handshake becomes the socket's error text.
        m_socket->setErrorText(error);
    }
    // The reconnected flag is set even when reopening failed, so loops in run and Handshake see
    // that a reconnect happened.
    m_socket->setReconnected();
}

void TStandardVeskClient::CloseConnection()
{
    if (!m_socket)
        return;
    // On a healthy connection a single zero byte is sent before closing.
    if (!m_socket->isBroken()) {
        m_socket->BeginRequest();
        m_socket->PutByte(0);
        m_socket->Send();
        m_socket->EndRequest();
    }
    m_socket->stopKeepAlive();
    m_socket.reset();
}

std::unique_ptr<TVeskClient> TStandardVeskClient::CloneConnection(const QString &address, int port)
{
    Setup setup = m_setup;
    setup.address = address;
    setup.port = port;
    // The callbacks are taken from m_callbacks because the base constructor may have replaced a
    // missing error callback with the message callback.
    setup.callbacks = m_callbacks;
    auto clone = std::make_unique<TStandardVeskClient>(std::move(setup));
    if (!clone->IsBroken() && m_loggedIn) {
        LMSocket *socket = clone->m_socket.get();
        socket->BeginRequest();
        // The clone logs in with the stored credentials in reconnect mode, and the login result
        // becomes the clone's error text.
        const QString error = clone->Login(m_userName, m_password, m_requiredRight, true);
        socket->EndRequest();
        socket->setErrorText(error);
    }
    return clone;
}

QString TStandardVeskClient::Booking(const QString &query)
{
    if (IsBroken())
        return QStringLiteral("err=") + GetErrorText();
    QString result;
    // Booking is never retried; on failure the caller gets "err=" followed by the error text
    // instead of the result.
    run(VeskRequest(QStringLiteral("BOOKING")).code(38).string(QStringLiteral("&client=VESK_TCP") + query),
        {Retry::No, Report::Error, false}, [&] {
            result = m_socket->GetString();
            if (m_socket->isBroken())
                report(Report::Error, GetErrorText());
        });
    return IsBroken() ? QStringLiteral("err=") + GetErrorText() : result;
}

// --- keep-alive and the connection's reports ------------------------------------------------------

std::function<void()> TStandardVeskClient::keepAlive()
{
    // The timer thread holds the idle token: no request is under way.
    if (!m_socket || m_socket->isBroken())
        return {};
    const QString type = databaseType();
    const QString version = serverParameter(QStringLiteral("wersja"));
    // The versions are compared as strings, for example "2006.01.01" >= "2005.12.12"; for VESK3,
    // "2013.05" passes and "2011.9" does not.
    const bool echo = (type == QStringLiteral("VESK1") && version >= QStringLiteral("2005.12.12"))
                      || (type == QStringLiteral("VESK2") && version >= QStringLiteral("2006.04.25"))
                      || (type == QStringLiteral("VESK3") && version >= QStringLiteral("2012"));
    QString report;
    // The timer thread holds the idle token, so the buffer is reset instead of calling
    // BeginRequest.
    m_socket->ResetBuffer();
    if (echo) {
        m_socket->PutByte(254);
        m_socket->PutString(kKeepAliveText);
        m_socket->Send();
        const qint32 count = m_socket->GetInteger();
        // A count outside 0..kMaxAnswerLines breaks the connection. Every line is read so the
        // answer is drained, but only the first is kept.
        if (!m_socket->isBroken() && (count < 0 || count > LMSocket::kMaxAnswerLines))
            m_socket->setErrorText(QStringLiteral("PING: Zła postać odpowiedzi (") + QString::number(count) + u')');
        QString line;
        for (int i = 0; i < count && !m_socket->isBroken(); ++i) {
            const QString read = m_socket->GetLong();
            if (i == 0)
                line = read;
        }
        // A healthy echo is exactly one line equal to the text that was sent.
        if (count != 1)
            report = m_socket->isBroken() ? m_socket->errorText() : QStringLiteral("PING: Zła wielkość odpowiedzi");
        else if (line != kKeepAliveText)
            report = QStringLiteral("PING: Błąd komunikacji");
    } else {
        // Servers without the echo get the parameter request with code 30, and the answer is
        // discarded.
        m_socket->PutByte(30);
        m_socket->Send();
        m_socket->GetLong();
        if (m_socket->isBroken())
            report = m_socket->errorText();
    }
    // An empty function tells the caller there is nothing to report.
    if (report.isEmpty())
        return {};
    // Handed to the main thread once the token is back (the main thread may be waiting for it).
    // There the report holds the token like any failed request, as the error callback may
    // reconnect; the client may be gone by then.
    return [this, alive = std::weak_ptr<int>(m_alive), report] {
        MainThread::post([this, alive, report] {
            // Checked on the main thread because the client or its socket may be gone by the time
            // the task runs.
            if (alive.expired() || !m_socket)
                return;
            m_socket->BeginRequest();
            m_callbacks.error(report);
            // The error callback may destroy the client or close the connection, so both are
            // checked again before EndRequest.
            if (!alive.expired() && m_socket)
                m_socket->EndRequest();
        });
    };
}

// The three report methods pass the socket's texts straight to the matching callbacks.
void TStandardVeskClient::reportProgress(const QString &text)
{
    m_callbacks.progress(text);
}

void TStandardVeskClient::reportError(const QString &text)
{
    m_callbacks.error(text);
}

void TStandardVeskClient::reportMessage(const QString &text)
{
    m_callbacks.message(text);
}
