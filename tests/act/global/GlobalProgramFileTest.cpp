// Program files: lines in Windows-1250 with escapes, CR LF after each line.
#include "act/global/GlobalProgramFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(GlobalProgramFile, WritesWindows1250LinesAndReadsThemBack)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("zmiana.apr"));
    const QStringList lines{QStringLiteral("begin"), QStringLiteral("  650 := \"Żółć\""), QString(), QStringLiteral("end ☺")};
    ASSERT_TRUE(GlobalProgramFile::write(name, lines));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line ends with CR LF, the last one too. The Polish letters become single Windows-1250
    // bytes. A character the code page lacks is written as ESC, 'U', its four hex digits and 0x1A.
    EXPECT_EQ(file.readAll(), QByteArray("begin\r\n  650 := \"\xAF\xF3\xB3\xE6\"\r\n\r\nend \x1BU263A\x1A\r\n"));
    const GlobalProgramFile::Read read = GlobalProgramFile::read(name);
    EXPECT_TRUE(read.ok);
    // Reading back gives the same lines, with the empty line kept and the escape turned back into
    // its character.
    EXPECT_EQ(read.lines, lines);
}

TEST(GlobalProgramFile, ReadsLineEndsOfEveryKindAndUtf8)
{
    QTemporaryDir folder;
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {QByteArray(), {}},
        {QByteArray("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("\xB9\r\n"), {QStringLiteral("ą")}},
        {QByteArray("\xC4\x85\n"), {QStringLiteral("ą")}},
    };
    for (const auto &c : cases) {
        const QString name = folder.filePath(QStringLiteral("p.apr"));
        QFile file(name);
        // Truncate matters because the same file name is reused for every case, and a shorter case
        // must not keep bytes from a longer one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const GlobalProgramFile::Read read = GlobalProgramFile::read(name);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.lines, c.lines) << c.bytes.toHex().toStdString();
    }
    // Reading a missing file fails, and so does writing into a folder that does not exist.
    EXPECT_FALSE(GlobalProgramFile::read(folder.filePath(QStringLiteral("brak.apr"))).ok);
    EXPECT_FALSE(GlobalProgramFile::write(folder.filePath(QStringLiteral("brak/p.apr")), {QStringLiteral("x")}));
    // Both error texts take the file name exactly as given.
    EXPECT_EQ(GlobalProgramFile::readError(QStringLiteral("p.apr")), QStringLiteral("Błąd czytania pliku p.apr"));
    EXPECT_EQ(GlobalProgramFile::writeError(QStringLiteral("p.apr")), QStringLiteral("Błąd zapisu do pliku p.apr"));
}
