// Talks to the development server that the ctest fixture started, the way a client opens a
// session: the hello, the server parameters and a ping.
#include "NetTestSupport.h"

#include <QDir>
#include <QFile>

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
