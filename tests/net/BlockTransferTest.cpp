/*
 * Tests LMSocket's block transfer, in which each block is a 32-bit "remaining" count, the length
 * of that block and its bytes, as block() builds them. Uploads through SendBlocks, SendTextBlocks
 * and SendFileBlocks are checked byte for byte at the peer, including the split into blocks and
 * the transfer key starting over in each block. Downloads through ReceiveBlocks and
 * ReceiveBlocksToFile are fed prepared streams to check progress reports, the −1 refusal, framing
 * errors, the in-memory limit, and that a failed download leaves the earlier file untouched. SetUp
 * connects the socket, and recordProgress logs every (done, total) pair it is given.
 */
#include "NetTestSupport.h"
#include "ScriptedPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Writes the lowest byte first; int32(-2) becomes 0xfffffffe, which is sent as fe ff ff ff.
QByteArray int32(qint32 value)
{
    const auto u = static_cast<quint32>(value);
    const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    return QByteArray(bytes, 4);
}

// block(5, "abc") gives 05000000 03000000 616263: the remaining count, the block length, then the
// bytes.
QByteArray block(qint32 remaining, const QByteArray &bytes)
{
    return int32(remaining) + int32(qint32(bytes.size())) + bytes;
}

class BlockTransfer : public testing::Test
{
protected:
    void SetUp() override
    {
        socket = std::make_unique<LMSocket>(QStringLiteral("127.0.0.1"), &owner, peer.port(), quickTiming(2), &timerThread);
        ASSERT_TRUE(peer.acceptClient());
    }

    std::vector<std::pair<qint64, qint64>> progress;
    // Passed to transfer calls; each callback appends its pair, so a test can compare the whole
    // sequence.
    LMSocket::ProgressFn recordProgress = [this](qint64 done, qint64 total) { progress.emplace_back(done, total); };

    TTimer timerThread{50};
    RecordingOwner owner;
    ScriptedPeer peer;
    std::unique_ptr<LMSocket> socket;
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(BlockTransfer, EmptyUploadIsOneEmptyBlock)
{
    socket->SendBlocks(QByteArray());
    // Even an empty upload sends one block, with remaining 0 and length 0.
    EXPECT_EQ(peer.take(8).toHex(' '), hex("00000000 00000000").toHex(' '));
}

TEST_F(BlockTransfer, UploadOf25000BytesGoesInThreeBlocks)
{
    QByteArray data(25000, '\0');
    // A pattern that repeats every 251 bytes does not line up with the block size, so a byte moved
    // between blocks changes the result.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    socket->SendBlocks(data, recordProgress);
    // 25,000 bytes of data plus three 8-byte headers make 25,024.
    const QByteArray sent = peer.take(25000 + 24);
    ASSERT_EQ(sent.size(), 25024);
    EXPECT_EQ(sent.mid(0, 8).toHex(' '), hex("a8610000 10270000").toHex(' '));        // 25,000 / 10,000
    EXPECT_EQ(sent.mid(10008, 8).toHex(' '), hex("983a0000 10270000").toHex(' '));    // 15,000 / 10,000
    EXPECT_EQ(sent.mid(20016, 8).toHex(' '), hex("88130000 88130000").toHex(' '));    //  5,000 /  5,000
    // Block n starts at n × 10,008, with its data 8 bytes further on.
    EXPECT_EQ(sent.mid(8, 10000) + sent.mid(10016, 10000) + sent.mid(20024), data);
    // One report comes before the first block and one after each block: 0, 10,000, 20,000 and
    // 25,000.
    const std::vector<std::pair<qint64, qint64>> expected{{0, 25000}, {10000, 25000}, {20000, 25000}, {25000, 25000}};
    EXPECT_EQ(progress, expected);
}

TEST_F(BlockTransfer, EachUploadedBlockIsOneTransformRun)
{
    socket->setTransferKey(hex("aabb0102"));
    socket->SendBlocks(QByteArray(10001, '\x0a'));
    const QByteArray sent = peer.take(10001 + 16);
    // Block headers travel plain; the second block's single byte starts the key again.
    EXPECT_EQ(sent.mid(0, 10).toHex(' '), hex("11270000 10270000 0c0d").toHex(' '));
    EXPECT_EQ(sent.mid(10008, 9).toHex(' '), hex("01000000 01000000 0c").toHex(' '));
}

TEST_F(BlockTransfer, TextUploadSendsTheLowByteOfEachCodeUnit)
{
    // 'A' sends 0x41, and U+0105 sends only its low byte 0x05.
    socket->SendTextBlocks(QStringLiteral("A\u0105"));
    EXPECT_EQ(peer.take(10).toHex(' '), hex("02000000 02000000 4105").toHex(' '));
}

TEST_F(BlockTransfer, FileUploadSendsTheFile)
{
    QFile file(dir.filePath(QStringLiteral("okladka.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEG");
    file.close();
    EXPECT_TRUE(socket->SendFileBlocks(file.fileName()));
    // The four bytes of the file go as a single block, with remaining 4 and length 4.
    EXPECT_EQ(peer.take(12).toHex(' '), hex("04000000 04000000 4a504547").toHex(' '));
}

// An unreadable file must not reach the server as an empty one.
TEST_F(BlockTransfer, UnreadableFileFailsBeforeSendingAnything)
{
    socket->BeginRequest();
    // A request is already under way; takeAll below shows that not even this byte reaches the peer
    // once the file fails to open.
    socket->PutByte(120);
    const QString missing = dir.filePath(QStringLiteral("brak.jpg"));
    EXPECT_FALSE(socket->SendFileBlocks(missing));
    socket->EndRequest();
    EXPECT_TRUE(socket->isBroken());
    EXPECT_TRUE(socket->errorText().startsWith(QStringLiteral("Nie można otworzyć pliku ") + missing));
    EXPECT_EQ(peer.takeAll(), QByteArray());
}

TEST_F(BlockTransfer, DownloadCollectsBlocksAndReportsProgress)
{
    socket->setTransferKey(hex("aabb0102"));
    // "abc" then "de", each block one run: a+1+1, b+2+1, c+1+1 / d+1+1, e+2+1; the progress text
    // "dalej" is a string, transformed too.
    peer.send(block(5, hex("636565")) + int32(-2) + hex("66646e686c 00") + block(2, hex("6668")));
    QByteArray received;
    EXPECT_TRUE(socket->ReceiveBlocks(received, recordProgress));
    EXPECT_EQ(received, QByteArray("abcde"));
    EXPECT_EQ(owner.progress, std::vector<QString>{QStringLiteral("dalej")});
    const std::vector<std::pair<qint64, qint64>> expected{{3, 5}, {5, 5}};
    EXPECT_EQ(progress, expected);
}

TEST_F(BlockTransfer, DownloadOfMinusOneFailsWithoutBreakingTheConnection)
{
    // A −1 in place of the first header is a refusal: transferError carries it, and the socket
    // stays usable.
    peer.send(int32(-1));
    QByteArray received;
    EXPECT_FALSE(socket->ReceiveBlocks(received));
    EXPECT_FALSE(socket->isBroken());
    EXPECT_FALSE(socket->transferError().isEmpty());
}

TEST_F(BlockTransfer, MalformedBlockHeaderBreaksTheConnection)
{
    // The header announces 3 remaining but a 4-byte block, and only the header is sent, so the
    // connection breaks on the header alone.
    peer.send(block(3, QByteArray("abcd")).left(8));
    QByteArray received;
    EXPECT_FALSE(socket->ReceiveBlocks(received));
    EXPECT_TRUE(socket->isBroken());
    EXPECT_TRUE(socket->errorText().startsWith(QStringLiteral("Zła postać odpowiedzi (")));
}

TEST_F(BlockTransfer, LargeDownloadIntoAFile)
{
    QByteArray data;
    QByteArray wire;
    for (int remaining = 120000; remaining > 0;) {
        // Blocks of up to kMaxBlockLength, each filled with one letter taken from its remaining
        // count, so a block out of place shows in the comparison.
        const QByteArray bytes(std::min(remaining, LMSocket::kMaxBlockLength), char('a' + remaining % 26));
        wire += block(remaining, bytes);
        data += bytes;
        remaining -= int(bytes.size());
    }
    peer.send(wire);
    const QString target = dir.filePath(QStringLiteral("raport.srp"));
    ASSERT_TRUE(socket->ReceiveBlocksToFile(target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
}

// A transfer cut short leaves the earlier file as it was and no partial file behind.
TEST_F(BlockTransfer, FailedDownloadLeavesNoTruncatedFile)
{
    const QString target = dir.filePath(QStringLiteral("raport.srp"));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("poprzedni raport");
    }
    // The data stops 6,000 bytes short of the announced 20,000, and the peer then hangs up.
    peer.send(block(20000, QByteArray(10000, 'x')) + block(10000, QByteArray(4000, 'y')));
    peer.closeClient();
    EXPECT_FALSE(socket->ReceiveBlocksToFile(target));
    EXPECT_TRUE(socket->isBroken());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("poprzedni raport"));
    // Only the earlier file remains in the directory: the partial download left no file of its
    // own.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("raport.srp")});
}

// A hostile server keeps a download going: each block must bring "remaining" down by what the one
// before brought, and only the last block may be empty.
TEST_F(BlockTransfer, RemainingThatDoesNotGoDownBreaksTheConnection)
{
    const struct {
        const char *name;
        QByteArray wire;
        const char *text;
    } cases[] = {
        {"same_remaining_again", block(10, "ab") + block(10, "cd"), "Zła postać odpowiedzi (10/2)"},
        {"remaining_going_up", block(10, "ab") + block(20, "cd"), "Zła postać odpowiedzi (20/2)"},
        {"remaining_skipping_bytes", block(10, "ab") + block(5, "cd"), "Zła postać odpowiedzi (5/2)"},
        {"empty_block_before_the_end", block(10, ""), "Zła postać odpowiedzi (10/0)"},
    };
    for (const auto &c : cases) {
        ScriptedPeer hostile;
        RecordingOwner quiet;
        // Each case gets its own peer and owner but shares the fixture's timer thread.
        LMSocket connection(QStringLiteral("127.0.0.1"), &quiet, hostile.port(), quickTiming(2), &timerThread);
        ASSERT_TRUE(hostile.acceptClient());
        // Followed by endless further blocks: none of them may be read.
        hostile.send(c.wire + block(8, "efgh") + block(4, "ijkl"));
        QByteArray received;
        EXPECT_FALSE(connection.ReceiveBlocks(received)) << c.name;
        EXPECT_TRUE(connection.isBroken()) << c.name;
        // The text gives the offending block's remaining count and length, for example "10/2".
        EXPECT_EQ(connection.errorText(), QString::fromUtf8(c.text)) << c.name;
    }
}

// A download kept in memory may not announce more than its limit: the connection breaks before a
// byte of it is taken.
TEST_F(BlockTransfer, InMemoryDownloadLargerThanTheLimitBreaksAtOnce)
{
    SocketLimits limits;
    limits.largestDownloadInMemory = 1000;
    socket->setLimits(limits);
    // The first header announces 5,000 bytes against a limit of 1,000, so the read stops before
    // taking the block's data.
    peer.send(block(5000, QByteArray(1000, 'x')));
    QByteArray received;
    EXPECT_FALSE(socket->ReceiveBlocks(received));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(socket->isBroken());
    EXPECT_EQ(socket->errorText(), QStringLiteral("Przekroczenie wielkości komunikatu (ponad 1000 bajtów)"));
}
