/*
 * Tests the connection log: its file name and line format, its on/off switch, what an LMSocket
 * records as it talks to a ScriptedPeer, and how passwords are masked. Each test builds a
 * CapturedLog, which supplies the log's path, full text and event list for the checks. The socket
 * tests connect to the peer, write and send requests, and may script replies before reading.
 * Masking is checked three ways: fixed masks for password commands, pair values in circulation
 * requests, and secrets registered for a span of time, which are masked in characters, in byte
 * decimals and in replies.
 */
#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include "net/WireText.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The file name carries the date and the time down to milliseconds. Each line is a timestamp with
// milliseconds after a comma, two spaces, then the message.
TEST(ConnectionLog, FileNameAndLineFormat)
{
    CapturedLog log;
    ConnectionLog::write(QStringLiteral("pierwsza"));
    ConnectionLog::write(QStringLiteral("druga"));
    const QString name = QFileInfo(log.path()).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log_tcp_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.txt$"))
                    .match(name).hasMatch()) << name.toStdString();
    // Lines end in CRLF, so SkipEmptyParts drops the empty piece after the final terminator,
    // leaving exactly the two entries.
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
    // An empty path shows that no log file was created at all while logging was off.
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
    // The request is 4 bytes: 254, 'A' (65), 'b' (98) and the string's 0 terminator. The log shows
    // the 0 as '.', and 254 as its Windows-1250 character.
    socket.PutByte(254);
    socket.PutString(QStringLiteral("Ab"));
    socket.Send();
    // The reply is byte 1, the little-endian integer 42, and the zero-terminated strings "Ok" and
    // "Long", read back in that order below.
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
    // Three more events follow the fixed ones. The string event's parenthesised part is not pinned
    // down, so only its start and end are checked.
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
    // Each of these requests is 7 bytes: the command, the five letters and 0. The log keeps the
    // true byte count but shows a fixed "***", and 42 is the decimal of '*'.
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
    // Bytes 1 to 5 of the first request are the password exactly as it went out.
    EXPECT_EQ(peer.take(17).mid(1, 5), QByteArray("tajne")); // the server still gets it
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral("tajne")));
    // These are the decimals of "tajne", so the byte dump is masked as well as the characters.
    EXPECT_FALSE(text.contains(QStringLiteral("116 97 106 110 101")));
    // A fixed mask: the length is not told either.
    EXPECT_TRUE(text.contains(QStringLiteral("wysłanie 7 bajtów: \u0081***.")));
    EXPECT_TRUE(text.contains(QStringLiteral("dziesiętnie: 134 42 42 42 0")));
    // The login name request 128 is logged in full: 106 97 110 are "jan".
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
    // 40 bytes: command 38, the 38 characters and 0. Command 38 is '&', so the logged text begins
    // "&&".
    EXPECT_EQ(peer.take(40).mid(1, 38), QByteArray("&op=H&nowe=sekret&karta=C1&haslo=tajne")); // the server still gets them
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QStringLiteral("tajne")));
    EXPECT_FALSE(text.contains(QStringLiteral("sekret")));
    EXPECT_TRUE(text.contains(QStringLiteral("wysłanie 40 bajtów: &&op=H&nowe=***&karta=C1&haslo=***.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" 61 42 42 42 0"))) << text.toStdString();
}

// An account program carries the reader's password inside its values text (request 201 "X"):
// while the password is registered it is masked wherever it stands, in the characters and in the
// decimals of the bytes as they go out, and in what the server sends back; afterwards it is not.
TEST(ConnectionLog, MasksRegisteredSecretsInEveryRequest)
{
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    CapturedLog log;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    const QString password = QStringLiteral("Żółw7");
    const QString values = QStringLiteral("KARTA|C0001|HASLO|Żółw7|EMAIL|Żółw7@example.org|");
    const auto sendProgram = [&] {
        socket.BeginRequest();
        socket.PutByte(201);
        socket.PutByte('X');
        socket.PutString(QStringLiteral("5"));
        socket.PutString(values);
        socket.PutString(QString());
        socket.Send();
        peer.send(EscapedAnsi::encode(QStringLiteral("Złe hasło: Żółw7")) + QByteArray(1, '\0'));
        socket.GetString();
        socket.EndRequest();
    };
    {
        // The Secret registers the password for as long as it exists. Once it goes out of scope,
        // the list is empty again.
        const ConnectionLog::Secret secret({password});
        EXPECT_EQ(ConnectionLog::secrets(), QStringList{password});
        sendProgram();
    }
    EXPECT_TRUE(ConnectionLog::secrets().isEmpty());
    // The length is the two command bytes, "5" and its 0, the values and their 0, and one byte for
    // the empty string. Each Polish letter is a single Windows-1250 byte, so values.size() matches
    // the byte count.
    const QByteArray sent = peer.take(2 + 2 + values.size() + 1 + 1);
    EXPECT_TRUE(sent.contains(QByteArray::fromHex("7c af f3 b3 77 37 7c"))); // the server still gets it, in Windows-1250
    QString text = log.text();
    EXPECT_FALSE(text.contains(password)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" 175 243 179 119 55"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("X5.KARTA|C0001|HASLO|***|EMAIL|***@example.org|..")))
        << text.toStdString();
    // 124 is '|': the password's bytes are replaced by three 42s in the decimals.
    EXPECT_TRUE(text.contains(QStringLiteral(" 124 42 42 42 124 "))) << text.toStdString();
    // The server's reply is masked too.
    EXPECT_TRUE(text.contains(QStringLiteral("): Złe hasło: ***"))) << text.toStdString();

    // Once the window has let the password go, the log shows the request as it is.
    sendProgram();
    text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("HASLO|Żółw7|EMAIL"))) << text.toStdString();
}

// "ab" is added twice, so it stays masked after one removal. The empty string is not kept as a
// secret. "abcd" becomes "***" rather than "***cd", which shows longer secrets are masked first.
TEST(ConnectionLog, SecretsAreCountedAndMaskedLongestFirst)
{
    ConnectionLog::addSecret(QStringLiteral("ab"));
    ConnectionLog::addSecret(QStringLiteral("abcd"));
    ConnectionLog::addSecret(QStringLiteral("ab"));
    ConnectionLog::addSecret(QString());
    EXPECT_EQ(ConnectionLog::masked(QStringLiteral("x abcd ab y")), QStringLiteral("x *** *** y"));
    ConnectionLog::removeSecret(QStringLiteral("ab"));
    EXPECT_EQ(ConnectionLog::masked(QStringLiteral("ab")), QStringLiteral("***"));
    ConnectionLog::removeSecret(QStringLiteral("ab"));
    ConnectionLog::removeSecret(QStringLiteral("abcd"));
    EXPECT_EQ(ConnectionLog::masked(QStringLiteral("x abcd ab y")), QStringLiteral("x abcd ab y"));
    EXPECT_TRUE(ConnectionLog::secrets().isEmpty());
}
