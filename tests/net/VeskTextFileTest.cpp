/*
 * Tests VeskTextFile reading and appending. Helpers write raw bytes to a temporary file, then read
 * it back with ReadLine until atEnd, and the tests compare the lines with expected lists. Cases
 * cover CR LF and LF endings, lines crossing block boundaries, a missing file, escaped appends and
 * an append that creates the file.
 */
#include "net/VeskTextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("plik.txt"));
    QFile file(path);
    // Truncate matters because the case loop reuses this one path; without it a shorter case would
    // keep the tail of the one before.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

QList<QByteArray> readAll(const QString &path)
{
    QList<QByteArray> lines;
    VeskTextFile file(path, VeskTextFile::Mode::Read);
    while (!file.atEnd())
        lines << file.ReadLine();
    return lines;
}

} // namespace

TEST(VeskTextFile, ReadsLinesDroppingCarriageReturns)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
    };
    // As the cases show, a final line end adds no empty line, so "\n" reads as one empty line and
    // "" as none.
    for (const Case &c : cases)
        EXPECT_EQ(readAll(writeFile(dir, c.bytes)), c.lines) << c.bytes.toStdString();
}

// Lines cross the 5,000-byte blocks; a file of exactly one block has no empty line after it.
TEST(VeskTextFile, LinesAcrossBlockBoundaries)
{
    QTemporaryDir dir;
    // 4998 bytes plus CR LF end exactly at byte 5000, and the 7000-byte line then spans more than
    // one block.
    const QByteArray first(4998, 'a');
    const QByteArray second(7000, 'b');
    EXPECT_EQ(readAll(writeFile(dir, first + "\r\n" + second + "\r\nc")), (QList<QByteArray>{first, second, "c"}));
    // 4999 bytes plus LF make exactly 5000.
    const QByteArray exact = QByteArray(4999, 'x') + "\n";
    EXPECT_EQ(readAll(writeFile(dir, exact)), QList<QByteArray>{QByteArray(4999, 'x')});
}

TEST(VeskTextFile, MissingFileIsAtEndAtOnce)
{
    VeskTextFile file(QStringLiteral("/nonexistent/brak.txt"), VeskTextFile::Mode::Read);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.ReadLine(), QByteArray());
}

TEST(VeskTextFile, AppendsEscapedLines)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "pierwsza\r\n");
    {
        // The inner block ends the VeskTextFile's life before the file is read back raw.
        VeskTextFile file(path, VeskTextFile::Mode::Append);
        EXPECT_TRUE(file.WriteLineEncoded(QStringLiteral("Łódź \u0416")));
        EXPECT_TRUE(file.Write("x"));
        EXPECT_TRUE(file.WriteLine("y"));
    }
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // WriteLineEncoded and WriteLine end with CR LF while Write adds none, so x and y share one
    // line.
    EXPECT_EQ(raw.readAll().toHex(' '),
              QByteArray("pierwsza\r\n\xa3\xf3\x64\x9f \x1bU0416\x1a\r\nxy\r\n").toHex(' '));

    VeskTextFile file(path, VeskTextFile::Mode::Read);
    // Skips the line that was already there.
    file.ReadLine();
    EXPECT_EQ(file.ReadLineDecoded(), QStringLiteral("Łódź \u0416"));
}

TEST(VeskTextFile, AppendCreatesAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nowy.txt"));
    {
        VeskTextFile file(path, VeskTextFile::Mode::Append);
        EXPECT_TRUE(file.WriteLine("a"));
    }
    EXPECT_EQ(readAll(path), QList<QByteArray>{"a"});
}
