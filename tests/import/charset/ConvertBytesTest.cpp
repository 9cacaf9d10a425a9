/*
 * Checks convertBytes, which converts bytes between named kinds of character set and reports
 * unknown kinds through the error string. A Polish sentence goes from UTF-8 to each kind of
 * convertibleKinds() and back. Single cases cover code page to code page, ALA's two-byte letters,
 * tilde notation, escapes and "?" for characters a target lacks, bn pairs, and the bytes bn drops.
 */
#include "import/charset/ConvertBytes.h"

#include <gtest/gtest.h>

TEST(ConvertBytes, BetweenKinds)
{
    QString error;
    const QByteArray polish = QStringLiteral("Zażółć gęślą jaźń").toUtf8();
    // Each kind must hold every letter of the sentence, or write it in a form that reads back. The
    // kind's name is printed on a mismatch.
    for (const QString &kind : convertibleKinds()) {
        if (kind == u"bn") // BN cannot write ć ę ś in every position the same way back
            continue;
        const QByteArray there = convertBytes(polish, QStringLiteral("utf8"), kind, &error);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(convertBytes(there, kind, QStringLiteral("utf8"), &error), polish) << kind.toStdString();
    }
    EXPECT_EQ(convertBytes("\xB9", QStringLiteral("cp1250"), QStringLiteral("cp852"), &error), QByteArray("\xA5"));
    // ALA writes the one Windows-1250 byte as two bytes, the second being the plain "a".
    EXPECT_EQ(convertBytes("\xB9", QStringLiteral("cp1250"), QStringLiteral("ala"), &error), QByteArray("\xF1\x61"));
    EXPECT_EQ(convertBytes("~'a~5z", QStringLiteral("tilde"), QStringLiteral("utf8"), &error), QStringLiteral("áž").toUtf8());
    // Ω is U+03A9. The escaped kind writes it as ESC, "U", four hex digits and 0x1A, where plain
    // cp1250 below gives "?".
    EXPECT_EQ(convertBytes(QStringLiteral("Ω").toUtf8(), QStringLiteral("utf8"), QStringLiteral("escaped"), &error), QByteArray("\x1BU03A9\x1A"));
    EXPECT_EQ(convertBytes(QStringLiteral("Ω").toUtf8(), QStringLiteral("utf8"), QStringLiteral("cp1250"), &error), QByteArray("?"));
    EXPECT_EQ(convertBytes("\xCE" "a", QStringLiteral("bn"), QStringLiteral("utf8"), &error), QStringLiteral("ą").toUtf8());
}

TEST(ConvertBytes, WritingThroughALossyTableKeepsAscii)
{
    QString error;
    // Bohemia reads some accented bytes as bare letters; writing must still give plain ASCII.
    EXPECT_EQ(convertBytes("Za eon", QStringLiteral("cp1250"), QStringLiteral("bohemia"), &error), QByteArray("Za eon"));
    // A Windows-1250 letter the DOS set lacks is "?", not a box-drawing byte that happens to match.
    EXPECT_EQ(convertBytes("\xD8", QStringLiteral("cp1250"), QStringLiteral("mazovia"), &error), QByteArray("?"));
}

TEST(ConvertBytes, TildeFormsOfCharactersOutsideTheCodePage)
{
    QString error;
    const QByteArray written = convertBytes(QStringLiteral("ǒ~ą").toUtf8(), QStringLiteral("utf8"), QStringLiteral("tilde"), &error);
    EXPECT_EQ(written, QByteArray("~5o\x1BU007E\x1A") + QStringLiteral("ą").toUtf8());
    EXPECT_EQ(convertBytes(written, QStringLiteral("tilde"), QStringLiteral("utf8"), &error), QStringLiteral("ǒ~ą").toUtf8());
}

TEST(ConvertBytes, DroppedBnBytesAreNamed)
{
    QString error;
    QStringList dropped;
    // Byte 0x90 is dropped, not replaced, and the error stays empty. The dropped list names the
    // byte by its decimal value, 144.
    EXPECT_EQ(convertBytes("a\x90" "b", QStringLiteral("bn"), QStringLiteral("utf8"), &error, &dropped), QByteArray("ab"));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped[0].contains(QStringLiteral("(#144)")));
}

TEST(ConvertBytes, UnknownKind)
{
    QString error;
    // An unknown kind on either side gives empty bytes and an error that names the kind.
    EXPECT_TRUE(convertBytes("x", QStringLiteral("ebcdic"), QStringLiteral("utf8"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("ebcdic")));
    EXPECT_TRUE(convertBytes("x", QStringLiteral("utf8"), QStringLiteral("koi8"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("koi8")));
}
