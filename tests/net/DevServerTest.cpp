// Talks to the development server that the ctest fixture started, the way a client opens a
// session: the hello, the server parameters and a ping.
#include "net/TStandardVeskClient.h"

#include "NetTestSupport.h"
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int devServerPort()
{
    QFile file(QDir(qEnvironmentVariable("KATALOG_DEVSERVER_DIR")).filePath(QStringLiteral("port")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

class DevServer : public testing::Test
{
protected:
    void SetUp() override
    {
        const int port = devServerPort();
        ASSERT_NE(port, 0) << "the development server fixture did not start";
        socket = std::make_unique<LMSocket>(QStringLiteral("127.0.0.1"), &owner, port, quickTiming(), &timerThread);
        ASSERT_FALSE(socket->isBroken()) << socket->errorText().toStdString();
    }

    void TearDown() override
    {
        if (socket && !socket->isBroken()) {
            socket->BeginRequest();
            socket->PutByte(0);
            socket->Send();
            socket->EndRequest();
        }
    }

    TAnswer hello(const QString &text)
    {
        TAnswer answer;
        socket->BeginRequest();
        socket->PutByte(253);
        socket->PutString(text);
        socket->Send();
        socket->ReadAnswer(answer);
        socket->EndRequest();
        return answer;
    }

    QString parameters()
    {
        socket->BeginRequest();
        socket->PutByte(30);
        socket->Send();
        const QString text = socket->GetLong();
        socket->EndRequest();
        return text;
    }

    TAnswer ping(const QString &text)
    {
        TAnswer answer;
        socket->BeginRequest();
        socket->PutByte(254);
        socket->PutString(text);
        socket->Send();
        socket->ReadAnswer(answer);
        socket->EndRequest();
        return answer;
    }

    TTimer timerThread{50};
    RecordingOwner owner;
    std::unique_ptr<LMSocket> socket;
};

} // namespace

TEST_F(DevServer, HelloParametersAndPingInUtf8)
{
    const TAnswer answer = hello(QStringLiteral("UTF8|version=K0.1.0"));
    ASSERT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.line(1).contains(QStringLiteral("&UTF8=T")));
    socket->setUtf8(true);

    const QString params = parameters();
    EXPECT_TRUE(params.startsWith(QStringLiteral("VESK"))) << params.toStdString();
    EXPECT_TRUE(params.contains(QStringLiteral("&wersja="))) << params.toStdString();

    const QString text = QStringLiteral("Zażółć gęślą jaźń \u0416 \U0001F600");
    const TAnswer echo = ping(text);
    ASSERT_EQ(echo.count, 1);
    EXPECT_EQ(echo.line(1), text);
    EXPECT_FALSE(socket->isBroken()) << socket->errorText().toStdString();
}

TEST_F(DevServer, EscapedAnsiWithoutUtf8)
{
    const TAnswer answer = hello(QStringLiteral("version=K0.1.0"));
    ASSERT_EQ(answer.count, 1);
    EXPECT_FALSE(answer.line(1).contains(QStringLiteral("&UTF8=T")));
    const QString text = QStringLiteral("Podtrzymanie połączenia \u0416");
    const TAnswer echo = ping(text);
    ASSERT_EQ(echo.count, 1);
    EXPECT_EQ(echo.line(1), text);
}

// A save cut off in the middle of its answer: the client reports the broken connection and the user
// reconnects, but the save is not sent again on the new connection (the server might have stored
// it): the answer stays empty and the client says it was reconnected, so that the caller can tell
// the user that the outcome is unknown. The connection is logged in again and goes on working.
TEST(DevServerFaults, SaveCutOffIsNotRepeatedAfterReconnecting)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--fault"), QStringLiteral("drop-mid-save")});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    TTimer timerThread{50};
    QStringList errors;
    std::unique_ptr<TStandardVeskClient> client;
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server.port();
    setup.timing = quickTiming();
    setup.timerThread = &timerThread;
    setup.callbacks.error = [&](const QString &text) {
        errors << text;
        client->Reconnect(); // the user agrees every time
    };
    client = std::make_unique<TStandardVeskClient>(setup);
    ASSERT_EQ(client->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QStringLiteral("modyfikowanie")), QString());
    TAnswer answer;
    client->OpenRecord(QStringLiteral("2"), answer);
    ASSERT_EQ(answer.line(1), QString());

    client->SaveRecord(QStringLiteral("2"), QStringLiteral("500Z.1.1.1.1=^aUwaga\r"), answer);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(answer.count, 0);
    EXPECT_TRUE(client->WasReconnected());
    EXPECT_FALSE(client->IsBroken());
    EXPECT_TRUE(client->isLoggedIn());
    client->OpenRecord(QStringLiteral("3"), answer);
    EXPECT_EQ(answer.line(1), QString()) << answer.line(1).toStdString();
    client.reset();

    setup.callbacks = {};
    TStandardVeskClient reader(setup);
    ASSERT_EQ(reader.Login(QStringLiteral("admin"), QStringLiteral("admin"), QString()), QString());
    reader.OpenRecord(QStringLiteral("2"), answer);
    ASSERT_EQ(answer.line(1), QString()) << answer.line(1).toStdString(); // the lock went with the connection
    EXPECT_FALSE(answer.line(2).contains(QStringLiteral("^aUwaga")));
}

// A picture or file the server does not have ("nothing to send") is the caller's to tell about:
// the connection is fine, so the error callback, which offers to connect anew, hears nothing.
TEST(DevServerFiles, AMissingPictureIsNoConnectionFailure)
{
    DevServerProcess server(QStringLiteral(KATALOG_SOURCE_DIR));
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    QTemporaryDir folder;
    TTimer timerThread{50};
    QStringList errors;
    TStandardVeskClient::Setup setup;
    setup.address = QStringLiteral("127.0.0.1");
    setup.port = server.port();
    setup.timing = quickTiming();
    setup.timerThread = &timerThread;
    setup.callbacks.error = [&](const QString &text) { errors << text; };
    setup.callbacks.message = [&](const QString &text) { errors << text; };
    TStandardVeskClient client(setup);
    ASSERT_EQ(client.Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QStringLiteral("modyfikowanie")), QString());
    EXPECT_FALSE(client.GetPictureFile(QStringLiteral("nie-ma-takiej.jpg"), folder.filePath(QStringLiteral("a.jpg"))));
    EXPECT_FALSE(client.BlobGet(QStringLiteral("U8"), QStringLiteral("nie ma"), folder.filePath(QStringLiteral("b"))));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(client.IsBroken());
    EXPECT_TRUE(client.carriesPictures());
    // The connection goes on.
    TAnswer answer;
    client.OpenRecord(QStringLiteral("2"), answer);
    EXPECT_EQ(answer.line(1), QString());
}
