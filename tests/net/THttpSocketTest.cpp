/*
 * Tests THttpSocket against a ScriptedPeer: a request text goes out through PutString and Send,
 * and the answer is read line by line with ReadLn and as a body of given size with ReadSize,
 * including failure on a connection closed mid-body and on a line longer than the buffer.
 */
#include "net/THttpSocket.h"

#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

TEST(THttpSocket, ReadsHeaderLinesAndASizedBody)
{
    TTimer timerThread{50};
    ScriptedPeer peer;
    THttpSocket http(QStringLiteral("127.0.0.1"), peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());

    http.BeginRequest();
    http.PutString(QStringLiteral("GET /release/client/version.json HTTP/1.0\r\n\r\n"));
    http.Send();
    // The request text is 45 characters; with PutString's terminator that makes 46 bytes.
    const QByteArray request = peer.take(46);
    EXPECT_TRUE(request.startsWith("GET /release/client/version.json HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(request.back(), '\0'); // PutString terminates the request text

    const QByteArray body(60000, 'b');
    peer.send("HTTP/1.0 200 OK\r\nContent-Length: 60000\r\nX: \xb1\r\n\r\n" + body);
    EXPECT_EQ(http.ReadLn(), QStringLiteral("HTTP/1.0 200 OK"));
    EXPECT_EQ(http.ReadLn(), QStringLiteral("Content-Length: 60000"));
    EXPECT_EQ(http.ReadLn(), QStringLiteral("X: \u00b1")); // each byte one character
    EXPECT_EQ(http.ReadLn(), QString());
    // A 60,000-byte body comes back whole from one ReadSize call.
    EXPECT_EQ(http.ReadSize(60000), QString::fromLatin1(body));
    http.EndRequest();
    EXPECT_FALSE(http.isBroken());
}

TEST(THttpSocket, ConnectionClosedInTheBody)
{
    TTimer timerThread{50};
    ScriptedPeer peer;
    THttpSocket http(QStringLiteral("127.0.0.1"), peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    peer.send("abc");
    peer.closeClient();
    // Only 3 of the 10 bytes arrive before the hang-up, so ReadSize gives empty text and the
    // connection is broken.
    EXPECT_EQ(http.ReadSize(10), QString());
    EXPECT_TRUE(http.isBroken());
}

TEST(THttpSocket, LineLongerThanTheBufferFails)
{
    TTimer timerThread{50};
    ScriptedPeer peer;
    THttpSocket http(QStringLiteral("127.0.0.1"), peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    // kBufferSize + 10 bytes with no line end do not fit the buffer, so ReadLn fails with the size
    // error.
    peer.send(QByteArray(LMSocket::kBufferSize + 10, 'x'));
    EXPECT_EQ(http.ReadLn(), QString());
    EXPECT_EQ(http.errorText(), QStringLiteral("Przekroczenie wielkości komunikatu"));
}
