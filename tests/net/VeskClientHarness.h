#pragma once

#include "net/TStandardVeskClient.h"

#include "NetTestSupport.h"
#include "ScriptedPeer.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

// A TCP client talking to a scripted peer, past its handshake: the peer answered the hello
// without UTF-8 (strings travel as escaped ANSI) and sent the given server parameters.
class ClientHarness
{
public:
    // `beforeConnect` adds what the peer should expect after the handshake before the client
    // exists: a keep-alive may start right after it.
    explicit ClientHarness(const char *parameters = "VESK3&wersja=2024.01.15&message=",
                           SocketTiming timing = quickTiming(2), int timerTickMs = 50,
                           const std::function<void(ScriptedPeer &)> &beforeConnect = {})
        : timerThread(timerTickMs)
    {
        // KATALOG_TEST_LOG=folder writes the connection log of the test there, for diagnosis.
        if (qEnvironmentVariableIsSet("KATALOG_TEST_LOG")) {
            ConnectionLog::setDirectory(qEnvironmentVariable("KATALOG_TEST_LOG"));
            ConnectionLog::setEnabled(true);
        }
        peer.acceptInBackground();
        expectHandshake(wire::s(parameters).bytes);
        if (beforeConnect)
            beforeConnect(peer);
        TStandardVeskClient::Setup setup;
        setup.address = QStringLiteral("127.0.0.1");
        setup.port = peer.port();
        setup.identification = QStringLiteral("version=K1.2.3");
        setup.timing = timing;
        setup.timerThread = &timerThread;
        setup.callbacks.error = [this](const QString &text) {
            {
                const std::lock_guard lock(errorsLock);
                errors << text;
            }
            if (onError)
                onError(text);
        };
        setup.callbacks.message = [this](const QString &text) { messages << text; };
        setup.callbacks.progress = [this](const QString &text) { progress << text; };
        client = std::make_unique<TStandardVeskClient>(setup);
        EXPECT_TRUE(peer.waitAccepted());
        handshake = peer.take(int(handshakeBytes().size()));
        // Whatever came after the handshake (an early keep-alive) stays for the test to see.
        afterHandshake = handshake.mid(handshakeBytes().size());
        handshake.truncate(handshakeBytes().size());
    }

    // What the client sent after the handshake: early bytes and, waiting up to `timeoutMs`, more.
    QByteArray takeAfterHandshake(int size, int timeoutMs)
    {
        QByteArray bytes = afterHandshake;
        afterHandshake.clear();
        if (bytes.size() < size)
            bytes += peer.take(int(size - bytes.size()), timeoutMs);
        return bytes;
    }

    static QByteArray helloBytes()
    {
        using namespace wire;
        return bytes({b(253), s("UTF8|version=K1.2.3")});
    }
    static QByteArray handshakeBytes() { return helloBytes() + QByteArray(1, char(30)); }

    // The hello (answered without UTF-8) and the parameter request.
    void expectHandshake(const QByteArray &parameters = wire::s("VESK3&wersja=2024.01.15&message=").bytes)
    {
        peer.expect(helloBytes(), wire::answer({"serwer"}));
        peer.expect(QByteArray(1, char(30)), parameters);
    }
    void expect(const QByteArray &request, const QByteArray &answer) { peer.expect(request, answer); }

    TTimer timerThread;
    ScriptedPeer peer;
    std::unique_ptr<TStandardVeskClient> client;
    QByteArray handshake;
    QByteArray afterHandshake;
    // Errors may come from the keep-alive on the timer thread (tests have no event loop).
    QStringList errorList()
    {
        const std::lock_guard lock(errorsLock);
        return errors;
    }
    std::mutex errorsLock;
    QStringList errors;
    QStringList messages;
    QStringList progress;
    std::function<void(const QString &)> onError;
};
