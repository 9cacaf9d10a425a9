// gzip bodies against the gzip program: unpacked whole, refused when cut short, and stopped at
// the limit while unpacking, so that a small body cannot make the program take gigabytes.
#include "net/HttpGet.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray gzipped(const QByteArray &bytes)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-9")});
    gzip.write(bytes);
    gzip.closeWriteChannel();
    EXPECT_TRUE(gzip.waitForFinished(30000));
    return gzip.readAllStandardOutput();
}

} // namespace

TEST(Gunzip, UnpacksWhatGzipPacked)
{
    const QByteArray text = QByteArray("Zażółć gęślą jaźń\r\n").repeated(1000);
    bool tooLarge = true;
    EXPECT_EQ(Gunzip(gzipped(text), 1 << 20, &tooLarge), text);
    EXPECT_FALSE(tooLarge);
    // Exactly at the limit is still taken.
    EXPECT_EQ(Gunzip(gzipped(text), text.size()), text);
}

TEST(Gunzip, StopsAtTheLimitWhileUnpacking)
{
    const QByteArray bomb = gzipped(QByteArray(32 << 20, '\0'));
    ASSERT_LT(bomb.size(), 64 << 10);
    bool tooLarge = false;
    EXPECT_FALSE(Gunzip(bomb, 1 << 20, &tooLarge).has_value());
    EXPECT_TRUE(tooLarge);
}

TEST(Gunzip, RefusesWhatIsNotWholeGzip)
{
    const QByteArray packed = gzipped("abcdefgh");
    bool tooLarge = true;
    EXPECT_FALSE(Gunzip(packed.left(packed.size() - 6), 1 << 20, &tooLarge).has_value());
    EXPECT_FALSE(tooLarge);
    EXPECT_FALSE(Gunzip("not gzip at all", 1 << 20).has_value());
    EXPECT_FALSE(Gunzip(QByteArray(), 1 << 20).has_value());
}
