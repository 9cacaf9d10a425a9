/*
 * Tests how LMSocket reads answers that a ScriptedPeer sends on a local connection: a 32-bit
 * count, lowest byte first, followed by that many NUL-terminated lines, with progress texts
 * allowed before the count. StandardAnswer covers counts 0–50, progress messages, and counts out
 * of range or a line cut off by a hang-up. AnswerReporting checks where a failure is reported.
 * RecordAnswer reads through ReadRecord, where 0 and −1 mean no record. RecordAnswerFailure checks
 * that a count out of range breaks the connection, so the bytes after it are never read as later
 * answers.
 */
#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

namespace {

// Lets the wire bytes be written as they travel, for example a count of 51 as "33000000".
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Appends the NUL that ends each line on the wire; str("") is a lone NUL, which is an empty line.
QByteArray str(const char *text)
{
    return QByteArray(text) + '\0';
}

// One row of the StandardAnswer table; an empty error means the read must succeed and leave the
// socket usable.
struct AnswerCase {
    const char *name;
    QByteArray bytes;       // what the server sends
    bool closeAfter;        // the server hangs up after sending them
    int count;              // lines the caller gets
    QStringList lines;
    QStringList progress;   // texts handed to the progress callback
    QString error;          // the failure reported through the error callback
};

// gtest prints only the case name for a failing parameter, instead of dumping its bytes.
void PrintTo(const AnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandardAnswer : public testing::TestWithParam<AnswerCase>
{
protected:
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
};

} // namespace

TEST_P(StandardAnswer, IsReadAsSpecified)
{
    const AnswerCase &c = GetParam();
    // The socket connects in its constructor, and acceptClient then picks up that connection on
    // the peer's side.
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    peer.send(c.bytes);
    // Hanging up makes the read, which still needs the rest of a line, see the end of the
    // connection.
    if (c.closeAfter)
        peer.closeClient();

    TAnswer answer;
    // Every request in these tests is bracketed by BeginRequest and EndRequest.
    socket.BeginRequest();
    socket.ReadAnswer(answer);
    socket.EndRequest();

    EXPECT_EQ(answer.count, c.count);
    // Lines are numbered from 1; fifty_lines lists no expected lines, so only its count is
    // checked.
    for (int i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(answer.line(i + 1), c.lines[i]);
    EXPECT_EQ(QStringList(owner.progress.begin(), owner.progress.end()), c.progress);
    if (c.error.isEmpty()) {
        EXPECT_TRUE(owner.errors.empty());
        EXPECT_FALSE(socket.isBroken());
    } else {
        // The error goes once to the error callback, and the same text is kept as errorText.
        EXPECT_EQ(QStringList(owner.errors.begin(), owner.errors.end()), QStringList{c.error});
        EXPECT_EQ(socket.errorText(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardAnswer, testing::Values(
    AnswerCase{"no_lines", hex("00000000"), false, 0, {}, {}, {}},
    AnswerCase{"two_lines", hex("02000000") + str("") + str("Ala"), false, 2, {"", "Ala"}, {}, {}},
    AnswerCase{"fifty_lines", hex("32000000") + QByteArray(50, '\0'), false, 50, {}, {}, {}},
    AnswerCase{"count_51", hex("33000000"), false, 0, {}, {}, QStringLiteral("Zła postać odpowiedzi (51)")},
    AnswerCase{"count_minus_3", hex("fdffffff"), false, 0, {}, {}, QStringLiteral("Zła postać odpowiedzi (-3)")},
    AnswerCase{"progress_then_one_line", hex("feffffff") + str("Szukam...") + hex("01000000") + str("wynik"),
               false, 1, {"wynik"}, {"Szukam..."}, {}},
    AnswerCase{"two_progress_messages", hex("feffffff") + str("a") + hex("feffffff") + str("b") + hex("00000000"),
               false, 0, {}, {"a", "b"}, {}},
    AnswerCase{"cut_off_in_a_line", hex("02000000") + str("one") + QByteArray("tw"), true, 0, {}, {},
               QStringLiteral("Zerwane połączenie")}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

class AnswerReporting : public testing::Test
{
protected:
    // The peer closes at once, so any read from the returned socket finds the connection gone.
    std::unique_ptr<LMSocket> connectAndHangUp()
    {
        auto socket = std::make_unique<LMSocket>(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(1), &timerThread);
        EXPECT_TRUE(peer.acceptClient());
        peer.closeClient();
        return socket;
    }
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
};

TEST_F(AnswerReporting, FailureGoesToTheMessageCallbackOrNowhere)
{
    TAnswer answer;
    auto socket = connectAndHangUp();
    // Message mode sends the failure text to the message callback and not to the error callback.
    socket->ReadAnswer(answer, LMSocket::FailureReport::Message);
    EXPECT_EQ(owner.messages, std::vector<QString>{QStringLiteral("Zerwane połączenie")});
    EXPECT_TRUE(owner.errors.empty());

    owner.messages.clear();
    socket = connectAndHangUp();
    // Silent mode reports nothing, yet still marks the socket broken.
    socket->ReadAnswer(answer, LMSocket::FailureReport::Silent);
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_TRUE(owner.errors.empty());
    EXPECT_TRUE(socket->isBroken());
}

struct RecordCase {
    const char *name;
    QByteArray bytes;
    bool hasRecord;
    QStringList lines;
};

void PrintTo(const RecordCase &c, std::ostream *out)
{
    *out << c.name;
}

class RecordAnswer : public testing::TestWithParam<RecordCase>
{
protected:
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
};

TEST_P(RecordAnswer, IsReadAsSpecified)
{
    const RecordCase &c = GetParam();
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    peer.send(c.bytes);
    socket.BeginRequest();
    // 17 is the record number handed in; the result must carry it back as number.
    const auto record = socket.ReadRecord(17);
    socket.EndRequest();
    ASSERT_EQ(record != nullptr, c.hasRecord);
    // A "no record" answer is an ordinary reply: the connection stays usable and nothing is
    // reported.
    EXPECT_FALSE(socket.isBroken());
    EXPECT_TRUE(owner.errors.empty());
    if (record) {
        EXPECT_EQ(record->number, 17);
        EXPECT_EQ(record->count, c.lines.size());
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(record->line(i + 1), c.lines[i]);
    }
}

// Counts of 0 and -1 mean "no such record", not a failure.
INSTANTIATE_TEST_SUITE_P(Cases, RecordAnswer, testing::Values(
    RecordCase{"one_line", hex("01000000") + str("klucz"), true, {"klucz"}},
    RecordCase{"progress_then_two_lines", hex("feffffff") + str("p") + hex("02000000") + str("a") + str("b"), true, {"a", "b"}},
    RecordCase{"zero_is_no_record", hex("00000000"), false, {}},
    RecordCase{"minus_one_is_no_record", hex("ffffffff"), false, {}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A hostile or broken server announces a count no record answer may have and follows it with its
// lines. Read as "no record", those lines would be taken for the next answers; the connection
// breaks instead, as on other framing errors, and nothing after it is misread.
TEST(RecordAnswerFailure, ACountOutsideTheFramingBreaksTheConnection)
{
    const struct {
        const char *name;
        QByteArray count;
        const char *text;
    } cases[] = {
        {"51", hex("33000000"), "Zła postać odpowiedzi (51)"},
        {"minus_3", hex("fdffffff"), "Zła postać odpowiedzi (-3)"},
        {"largest", hex("ffffff7f"), "Zła postać odpowiedzi (2147483647)"},
        {"smallest", hex("00000080"), "Zła postać odpowiedzi (-2147483648)"},
    };
    for (const auto &c : cases) {
        TTimer timerThread{50};
        RecordingOwner owner;
        ScriptedPeer peer;
        LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(1), &timerThread);
        ASSERT_TRUE(peer.acceptClient());
        // The lines the count would have brought, then what looks like the next record answer.
        QByteArray lines;
        // Fifty-one lines cover the largest count here that could still be read line by line.
        for (int i = 0; i < 51; ++i)
            lines += str("wstrzyknięta linia");
        // Ends with a complete one-line answer, which a misread stream would hand to the next
        // request.
        peer.send(c.count + lines + hex("01000000") + str("U1"));
        socket.BeginRequest();
        EXPECT_EQ(socket.ReadRecord(17), nullptr) << c.name;
        socket.EndRequest();
        EXPECT_TRUE(socket.isBroken()) << c.name;
        EXPECT_EQ(socket.errorText(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(owner.errors, std::vector<QString>{QString::fromUtf8(c.text)}) << c.name;
        // The next request reads nothing of what followed.
        socket.BeginRequest();
        // The socket is broken, so this read returns nothing, instead of the "U1" answer queued
        // behind.
        EXPECT_EQ(socket.ReadRecord(18), nullptr) << c.name;
        socket.EndRequest();
    }
}

TEST(RecordAnswerFailure, IsReportedAndYieldsNoRecord)
{
    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    LMSocket socket(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(1), &timerThread);
    ASSERT_TRUE(peer.acceptClient());
    // Two lines are announced but only one arrives before the hang-up; this read runs without
    // BeginRequest and EndRequest.
    peer.send(hex("02000000") + str("a"));
    peer.closeClient();
    EXPECT_EQ(socket.ReadRecord(1), nullptr);
    EXPECT_EQ(owner.errors, std::vector<QString>{QStringLiteral("Zerwane połączenie")});
}
