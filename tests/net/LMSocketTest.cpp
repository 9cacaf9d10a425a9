/*
 * Exercises LMSocket against a ScriptedPeer on loopback: each test builds a connected socket
 * through the fixture, brackets its puts and gets with BeginRequest and EndRequest, and checks
 * either the bytes the peer received through take or what the gets returned. The cases cover the
 * wire form of bytes, little-endian integers and zero-terminated strings, the transfer key and
 * UTF-8 mode, the buffer and answer-size limits, waiting and time-outs, and how a broken
 * connection and Reconnect behave. CapturedLog lets some tests count the connection log lines that
 * a wait or a write produces.
 */
#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

class LMSocketTest : public testing::Test
{
protected:
    // The socket connects in its constructor, so it is checked before acceptClient, which only
    // takes the connection already queued on the listener.
    std::unique_ptr<LMSocket> connect(SocketTiming timing = quickTiming())
    {
        auto socket = std::make_unique<LMSocket>(QStringLiteral("127.0.0.1"), &owner, peer.port(), timing, &timerThread);
        EXPECT_FALSE(socket->isBroken()) << socket->errorText().toStdString();
        EXPECT_TRUE(peer.acceptClient());
        return socket;
    }

    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
};

} // namespace

TEST_F(LMSocketTest, PutsWriteLittleEndianIntegersAndTerminatedStrings)
{
    auto socket = connect();
    socket->BeginRequest();
    socket->PutByte(253);
    socket->PutInteger(-2);
    socket->PutInteger(0x01020304);
    socket->PutString(QStringLiteral("Łódź"));
    socket->PutString(QString());
    socket->Send();
    socket->EndRequest();
    // 15 bytes are 1 for the byte, 4 each for the integers (-2 is fe ff ff ff), 5 for the
    // four-letter string with its terminator, and 1 for the empty string, which is a lone
    // terminator.
    EXPECT_EQ(peer.take(15).toHex(' '), hex("fd feffffff 04030201 a3f3649f00 00").toHex(' '));
}

TEST_F(LMSocketTest, StringsGoAsUtf8FormInUtf8Mode)
{
    auto socket = connect();
    socket->setUtf8(true);
    socket->BeginRequest();
    socket->PutString(QStringLiteral("Łódź\u0416"));
    socket->Send();
    socket->EndRequest();
    // Nine UTF-8 bytes for the five characters plus the terminator make the 10 bytes taken.
    EXPECT_EQ(peer.take(10).toHex(' '), hex("c581 c3b3 64 c5ba d096 00").toHex(' '));
}

TEST_F(LMSocketTest, StringsAreTransformedWithTheTransferKeyButNotTheirTerminator)
{
    auto socket = connect();
    socket->setTransferKey(hex("aabb0102"));
    socket->BeginRequest();
    socket->PutByte(50);
    socket->PutInteger(1);
    socket->PutString(QStringLiteral("AA"));
    socket->PutString(QStringLiteral("A"));
    socket->Send();
    socket->EndRequest();
    // Command bytes and integers travel plain; each string is one run starting at key byte 3.
    EXPECT_EQ(peer.take(10).toHex(' '), hex("32 01000000 4344 00 43 00").toHex(' '));
}

TEST_F(LMSocketTest, GetsReadWhatThePeerSent)
{
    auto socket = connect();
    // The peer sends before the request begins; the bytes wait on the connection until the gets
    // read them in order.
    peer.send(hex("07 ffffffff 2a000000 5a61bff3b3e6 00 78 00"));
    socket->BeginRequest();
    EXPECT_EQ(socket->GetByte(), 7);
    EXPECT_EQ(socket->GetInteger(), -1);
    EXPECT_EQ(socket->GetInteger(), 42);
    EXPECT_EQ(socket->GetString(), QStringLiteral("Zażółć"));
    EXPECT_EQ(socket->GetLong(), QStringLiteral("x"));
    socket->EndRequest();
    EXPECT_FALSE(socket->isBroken());
}

TEST_F(LMSocketTest, GetsUndoTheTransferKeyAndReadUtf8Form)
{
    auto socket = connect();
    socket->setTransferKey(hex("aabb0102"));
    socket->setUtf8(true);
    // "ą" is c4 85 in the UTF-8 form; transformed alternately by 1 and 2: c6 88.
    peer.send(hex("c688 00"));
    socket->BeginRequest();
    EXPECT_EQ(socket->GetString(), QStringLiteral("ą"));
    socket->EndRequest();
}

// 60,000 bytes do not fit in the buffer: they go out in two writes, 49,998 bytes first.
TEST_F(LMSocketTest, LongStringIsSentInTwoWritesAndReadBackWithGetLong)
{
    CapturedLog log;
    auto socket = connect();
    const QString text(60000, u'x');
    socket->BeginRequest();
    socket->PutString(text);
    socket->Send();
    socket->EndRequest();
    // take returns once all 60,001 bytes (string plus terminator) have arrived.
    const QByteArray sent = peer.take(60001);
    ASSERT_EQ(sent.size(), 60001);
    EXPECT_EQ(sent.back(), '\0');
    QStringList writes;
    for (const QString &event : log.events())
        if (event.startsWith(QStringLiteral("wysłanie ")))
            writes << event.section(u' ', 1, 1);
    // 49,998 + 10,003 = 60,001: the first write carries what the buffer held, the second the rest
    // with the terminator.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("49998"), QStringLiteral("10003")}));

    // Sending the same bytes back lets GetLong read a string longer than the buffer.
    peer.send(sent);
    socket->BeginRequest();
    EXPECT_EQ(socket->GetLong(), text);
    socket->EndRequest();
    EXPECT_FALSE(socket->isBroken());
}

TEST_F(LMSocketTest, GetStringOfMoreThanTheBufferFails)
{
    auto socket = connect();
    // 60,001 bytes without an earlier terminator do not fit the buffer, so GetString gives empty
    // text and breaks the connection.
    peer.send(QByteArray(60000, 'x') + '\0');
    socket->BeginRequest();
    EXPECT_EQ(socket->GetString(), QString());
    socket->EndRequest();
    EXPECT_TRUE(socket->isBroken());
    EXPECT_EQ(socket->errorText(), QStringLiteral("Przekroczenie wielkości komunikatu"));
}

// The first failure sticks: puts do nothing, gets give 0 or empty text, nothing is sent.
TEST_F(LMSocketTest, BrokenConnectionIgnoresPutsAndGets)
{
    auto socket = connect();
    // Only two bytes arrive before the hang-up, so GetInteger, which needs four, fails.
    peer.send(hex("0100"));
    peer.closeClient();
    socket->BeginRequest();
    EXPECT_EQ(socket->GetInteger(), 0);
    EXPECT_TRUE(socket->isBroken());
    const QString firstError = socket->errorText();
    socket->PutByte(1);
    socket->PutString(QStringLiteral("abc"));
    socket->Send();
    EXPECT_EQ(socket->GetByte(), 0);
    EXPECT_EQ(socket->GetString(), QString());
    socket->EndRequest();
    // Later failed calls leave the first error text in place.
    EXPECT_EQ(socket->errorText(), firstError);
}

TEST_F(LMSocketTest, PeerHangingUpIsABrokenConnection)
{
    CapturedLog log;
    auto socket = connect();
    peer.closeClient();
    socket->BeginRequest();
    socket->GetByte();
    socket->EndRequest();
    EXPECT_EQ(socket->errorText(), QStringLiteral("Zerwane połączenie"));
    // The wait logs its waiting line once before the hang-up is seen.
    EXPECT_EQ(log.count(QStringLiteral("Brak odpowiedzi...")), 1);
}

// Wait limit 360: the 3,601st one-second step without data ends the wait.
TEST_F(LMSocketTest, SilentServerTimesOutAfterWaitLimitTimesTenSteps)
{
    CapturedLog log;
    SocketTiming timing = quickTiming();
    // A step of 0 ms lets the 3,601 steps run without sleeping.
    timing.waitStepMs = 0;
    auto socket = connect(timing);
    EXPECT_EQ(socket->waitLimit(), 360);
    socket->BeginRequest();
    socket->GetInteger();
    socket->EndRequest();
    EXPECT_EQ(socket->errorText(), QStringLiteral("Przekroczony czas oczekiwania"));
    // 360 × 10 = 3,600 steps pass without data; the next one ends the wait.
    EXPECT_EQ(log.count(QStringLiteral("Brak odpowiedzi...")), 3601);
}

TEST_F(LMSocketTest, DataArrivingLateIsWaitedFor)
{
    // 2 × 10 + 1 = 21 steps of 5 ms, about 105 ms, which covers data sent after 40 ms.
    auto socket = connect(quickTiming(2)); // 21 steps of 5 ms
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        peer.send(hex("05000000"));
    });
    socket->BeginRequest();
    EXPECT_EQ(socket->GetInteger(), 5);
    socket->EndRequest();
    late.join();
    EXPECT_FALSE(socket->isBroken());
}

TEST_F(LMSocketTest, FailedConnectLeavesABrokenUsableObject)
{
    const int port = peer.port();
    peer.stopListening();
    CapturedLog log;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, port, quickTiming(), &timerThread);
    EXPECT_TRUE(socket.isBroken());
    EXPECT_EQ(socket.errorText(), QStringLiteral("Brak połączenia z serwerem 127.0.0.1/%1").arg(port));
    EXPECT_TRUE(log.events().contains(QStringLiteral("otwarcie połączenia 127.0.0.1:%1").arg(port)));
    socket.BeginRequest(); // returns at once: there is no timer to wait for
    socket.PutByte(1);
    socket.Send();
    EXPECT_EQ(socket.GetInteger(), 0);
    socket.EndRequest();
}

// Digits and dots only is an address; anything else is a host name to resolve, and the closing
// line of the log names the numeric address only when one was given.
TEST_F(LMSocketTest, HostNamesAreResolved)
{
    CapturedLog log;
    {
        LMSocket socket(QStringLiteral("localhost"), &owner, peer.port(), quickTiming(), &timerThread);
        ASSERT_FALSE(socket.isBroken()) << socket.errorText().toStdString();
        ASSERT_TRUE(peer.acceptClient());
    }
    {
        LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(), &timerThread);
        ASSERT_TRUE(peer.acceptClient());
    }
    const QStringList events = log.events();
    const QString port = QString::number(peer.port());
    EXPECT_TRUE(events.contains(QStringLiteral("otwarcie połączenia localhost:") + port));
    // For a host name the closing line has nothing before the colon.
    EXPECT_TRUE(events.contains(QStringLiteral("zamknięcie połączenia :") + port));
    EXPECT_TRUE(events.contains(QStringLiteral("zamknięcie połączenia 127.0.0.1:") + port));
}

TEST_F(LMSocketTest, ReconnectOpensAFreshConnectionAndForgetsKeyAndEncoding)
{
    auto socket = connect(quickTiming(2));
    socket->setTransferKey(QByteArray("abcd"));
    socket->setUtf8(true);
    // Reconnect sets the wait limit back to the timing's value of 2, not the 1 set here.
    socket->setWaitLimit(1);
    peer.closeClient();
    socket->BeginRequest();
    socket->GetByte();
    ASSERT_TRUE(socket->isBroken());
    socket->Reconnect();
    ASSERT_TRUE(peer.acceptClient());
    EXPECT_FALSE(socket->isBroken());
    EXPECT_TRUE(socket->errorText().isEmpty());
    EXPECT_TRUE(socket->wasReconnected());
    EXPECT_TRUE(socket->transferKey().isEmpty());
    EXPECT_FALSE(socket->isUtf8());
    EXPECT_EQ(socket->waitLimit(), 2);
    // The request begun before Reconnect is still open: the puts go into it and EndRequest closes
    // it.
    socket->ResetBuffer();
    socket->PutByte(30);
    socket->Send();
    socket->EndRequest();
    EXPECT_EQ(peer.take(1).toHex(), QByteArray("1e"));

    socket->BeginRequest();
    EXPECT_FALSE(socket->wasReconnected()); // cleared when a request begins
    socket->EndRequest();
}

TEST_F(LMSocketTest, ReconnectThatFailsSaysSo)
{
    auto socket = connect();
    const int port = peer.port();
    peer.closeClient();
    peer.stopListening();
    socket->BeginRequest();
    socket->Reconnect();
    socket->EndRequest();
    EXPECT_TRUE(socket->isBroken());
    EXPECT_FALSE(socket->wasReconnected());
    EXPECT_EQ(socket->errorText(), QStringLiteral("Brak połączenia z serwerem 127.0.0.1/%1").arg(port));
}

// An integer straddling the end of a full buffer is still read whole.
TEST_F(LMSocketTest, IntegerStraddlingAFullBufferIsReadWhole)
{
    auto socket = connect();
    // kBufferSize − 2 bytes ending in the terminator give a string of kBufferSize − 3 characters;
    // the four integer bytes follow, so the total is kBufferSize + 2 and the integer's last two
    // bytes lie past a full buffer.
    QByteArray bytes(LMSocket::kBufferSize - 2, 'x');
    bytes[bytes.size() - 1] = '\0';
    peer.send(bytes + hex("2a000000"));
    socket->BeginRequest();
    EXPECT_EQ(socket->GetString().size(), LMSocket::kBufferSize - 3);
    EXPECT_EQ(socket->GetInteger(), 42);
    socket->EndRequest();
    EXPECT_FALSE(socket->isBroken());
}

// GetLong takes strings longer than the buffer, but not without end: the strings of one answer
// together stay under the limit, checked while they arrive.
TEST_F(LMSocketTest, GetLongStopsAtTheAnswerLimit)
{
    auto socket = connect();
    SocketLimits limits;
    limits.longestAnswer = 100000;
    socket->setLimits(limits);
    // One endless string: the limit ends it before any terminator comes.
    peer.send(QByteArray(150000, 'x'));
    socket->BeginRequest();
    // 150,000 bytes with no terminator pass the 100,000 limit, so GetLong gives empty text and
    // breaks the connection.
    EXPECT_EQ(socket->GetLong(), QString());
    socket->EndRequest();
    EXPECT_TRUE(socket->isBroken());
    EXPECT_EQ(socket->errorText(), QStringLiteral("Przekroczenie wielkości komunikatu (ponad 100000 bajtów)"));
}

TEST_F(LMSocketTest, GetLongLimitCountsEveryStringOfTheAnswer)
{
    auto socket = connect();
    SocketLimits limits;
    limits.longestAnswer = 100000;
    socket->setLimits(limits);
    // Each request starts counting afresh.
    for (const char letter : {'a', 'b'}) {
        peer.send(QByteArray(60000, letter) + '\0');
        socket->BeginRequest();
        EXPECT_EQ(socket->GetLong(), QString(60000, QChar(letter)));
        socket->EndRequest();
    }
    EXPECT_FALSE(socket->isBroken());
    // Two such strings in one answer are too much.
    peer.send(QByteArray(60000, 'c') + '\0' + QByteArray(60000, 'd') + '\0');
    socket->BeginRequest();
    // The first 60,000 bytes fit; the second string would bring the answer to 120,000, over the
    // limit.
    EXPECT_EQ(socket->GetLong().size(), 60000);
    EXPECT_EQ(socket->GetLong(), QString());
    socket->EndRequest();
    EXPECT_TRUE(socket->isBroken());
}

// The configured wait (katalog-tool --timeout, the catalogue's "czekaj") replaces waitLimit × 10.
TEST_F(LMSocketTest, ConfiguredAnswerWaitEndsTheWait)
{
    CapturedLog log;
    SocketTiming timing = quickTiming();
    timing.waitStepMs = 5;
    timing.answerWaitMs = 50;
    auto socket = connect(timing);
    socket->BeginRequest();
    socket->GetInteger();
    socket->EndRequest();
    EXPECT_EQ(socket->errorText(), QStringLiteral("Przekroczony czas oczekiwania"));
    // 50 ms in steps of 5 ms make 10 waiting lines before the time-out.
    EXPECT_EQ(log.count(QStringLiteral("Brak odpowiedzi...")), 10);
}
