#include "import/charset/ConvertBytes.h"

#include <gtest/gtest.h>

TEST(ConvertBytes, BetweenKinds)
{
    QString error;
    const QByteArray polish = QStringLiteral("Zażółć gęślą jaźń").toUtf8();
    for (const QString &kind : convertibleKinds()) {
        if (kind == u"bn") // BN cannot write ć ę ś in every position the same way back
            continue;
        const QByteArray there = convertBytes(polish, QStringLiteral("utf8"), kind, &error);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(convertBytes(there, kind, QStringLiteral("utf8"), &error), polish) << kind.toStdString();
    }
    EXPECT_EQ(convertBytes("\xB9", QStringLiteral("cp1250"), QStringLiteral("cp852"), &error), QByteArray("\xA5"));
    EXPECT_EQ(convertBytes("\xB9", QStringLiteral("cp1250"), QStringLiteral("ala"), &error), QByteArray("\xF1\x61"));
    EXPECT_EQ(convertBytes("~'a~5z", QStringLiteral("tilde"), QStringLiteral("utf8"), &error), QStringLiteral("áž").toUtf8());
    EXPECT_EQ(convertBytes(QStringLiteral("Ω").toUtf8(), QStringLiteral("utf8"), QStringLiteral("escaped"), &error), QByteArray("\x1BU03A9\x1A"));
    EXPECT_EQ(convertBytes(QStringLiteral("Ω").toUtf8(), QStringLiteral("utf8"), QStringLiteral("cp1250"), &error), QByteArray("?"));
    EXPECT_EQ(convertBytes("\xCE" "a", QStringLiteral("bn"), QStringLiteral("utf8"), &error), QStringLiteral("ą").toUtf8());
}

TEST(ConvertBytes, UnknownKind)
{
    QString error;
    EXPECT_TRUE(convertBytes("x", QStringLiteral("ebcdic"), QStringLiteral("utf8"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("ebcdic")));
    EXPECT_TRUE(convertBytes("x", QStringLiteral("utf8"), QStringLiteral("koi8"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("koi8")));
}
