#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(ConnectionLog, FileNameAndLineFormat)
{
    CapturedLog log;
    ConnectionLog::write(QStringLiteral("pierwsza"));
    ConnectionLog::write(QStringLiteral("druga"));
    const QString name = QFileInfo(log.path()).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log_tcp_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.txt$"))
                    .match(name).hasMatch()) << name.toStdString();
    const QStringList lines = log.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3}  pierwsza$"))
                    .match(lines[0]).hasMatch()) << lines[0].toStdString();
}

TEST(ConnectionLog, NothingIsWrittenWhileOff)
{
    CapturedLog log;
    ConnectionLog::setEnabled(false);
    ConnectionLog::write(QStringLiteral("nic"));
    EXPECT_TRUE(log.path().isEmpty());
}

TEST(ConnectionLog, RecordsWritesAndReads)
{
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    CapturedLog log;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    socket.BeginRequest();
    socket.PutByte(254);
    socket.PutString(QStringLiteral("Ab"));
    socket.Send();
    peer.send(QByteArray::fromHex("01 2a000000 4f6b00 4c6f6e6700"));
    socket.GetByte();
    socket.GetInteger();
    socket.GetString();
    socket.GetLong();
    socket.EndRequest();
    const QStringList expected{
        QStringLiteral("otwarcie połączenia 127.0.0.1:%1").arg(peer.port()),
        QStringLiteral("wysłanie 4 bajtów: \u0163Ab.\r\ndziesiętnie: 254 65 98 0"), // 254 is "ţ" in Windows-1250
        QStringLiteral("będę czytać Byte..."),
        QStringLiteral("odczytałem Byte: 1"),
        QStringLiteral("będę czytać Integer..."),
        QStringLiteral("odczytałem Integer: 42"),
        QStringLiteral("będę czytać String..."),
    };
    const QStringList events = log.events();
    ASSERT_GE(events.size(), expected.size() + 3);
    EXPECT_EQ(events.mid(0, expected.size()), expected);
    EXPECT_TRUE(events[expected.size()].startsWith(QStringLiteral("odczytałem String(")));
    EXPECT_TRUE(events[expected.size()].endsWith(QStringLiteral("): Ok")));
    EXPECT_EQ(events[expected.size() + 1], QStringLiteral("będę czytać Long..."));
    EXPECT_EQ(events[expected.size() + 2], QStringLiteral("odczytałem Long: Long"));
}

// Passwords (the login's password step 129 and the password change 134) never reach the log.
TEST(ConnectionLog, MasksThePasswordRequests)
{
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    CapturedLog log;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    for (const unsigned char command : {129, 134}) {
        socket.BeginRequest();
        socket.PutByte(command);
        socket.PutString(QStringLiteral("tajne"));
        socket.Send();
        socket.EndRequest();
    }
    socket.BeginRequest();
    socket.PutByte(128);
    socket.PutString(QStringLiteral("jan"));
    socket.Send();
    socket.EndRequest();
    EXPECT_EQ(peer.take(17).mid(1, 5), QByteArray("tajne")); // the server still gets it
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral("tajne")));
    EXPECT_FALSE(text.contains(QStringLiteral("116 97 106 110 101")));
    EXPECT_TRUE(text.contains(QStringLiteral("wysłanie 7 bajtów: \u0081*****.")));
    EXPECT_TRUE(text.contains(QStringLiteral("dziesiętnie: 134 42 42 42 42 42 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("dziesiętnie: 128 106 97 110 0")));
}

// A circulation request carries the reader's password, and a new one, as pair values: those
// values are masked, the rest of the request stays readable.
TEST(ConnectionLog, MasksThePasswordValuesOfCirculationRequests)
{
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    CapturedLog log;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    socket.BeginRequest();
    socket.PutByte(38);
    socket.PutString(QStringLiteral("&op=H&nowe=sekret&karta=C1&haslo=tajne"));
    socket.Send();
    socket.EndRequest();
    EXPECT_EQ(peer.take(40).mid(1, 38), QByteArray("&op=H&nowe=sekret&karta=C1&haslo=tajne")); // the server still gets them
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral("tajne")));
    EXPECT_FALSE(text.contains(QStringLiteral("sekret")));
    EXPECT_TRUE(text.contains(QStringLiteral("wysłanie 40 bajtów: &&op=H&nowe=******&karta=C1&haslo=*****.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" 61 42 42 42 42 42 0"))) << text.toStdString();
}
