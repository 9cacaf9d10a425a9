#include "net/KeyedTransform.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}
} // namespace

TEST(KeyedTransform, ShortKeysAndKeysBeginningWithXXDoNothing)
{
    const QByteArray run = hex("0a00ff41");
    for (const QByteArray &key : {QByteArray(), QByteArray("ab"), QByteArray("XXabcdef")}) {
        const KeyedTransform transform(key);
        EXPECT_FALSE(transform.isActive()) << key.constData();
        EXPECT_EQ(transform.encoded(run), run);
        EXPECT_EQ(transform.decoded(run), run);
    }
}

// A four-byte key shifts the bytes of a run alternately by its third and fourth bytes; zero bytes
// stay zero but still move the key on; every run starts again at the third byte.
TEST(KeyedTransform, FourByteKeyAlternatesItsLastTwoBytes)
{
    const KeyedTransform transform(hex("aabb0102"));
    // 10+1 -> 12, 0 stays, 20+1 -> 22, 255+2 -> (257 mod 255)+1 = 3, 5+1 -> 7
    EXPECT_EQ(transform.encoded(hex("0a0014ff05")).toHex(), QByteArray("0c00160307"));
    EXPECT_EQ(transform.decoded(hex("0c00160307")).toHex(), QByteArray("0a0014ff05"));
    // A new run starts with key byte 3 again.
    EXPECT_EQ(transform.encoded(hex("0a")).toHex(), QByteArray("0c"));
}

TEST(KeyedTransform, ThreeByteKeyUsesItsThirdByteForEveryByte)
{
    const KeyedTransform transform(QByteArray("ab\x10"));
    EXPECT_EQ(transform.encoded(hex("010203")).toHex(), QByteArray("121314"));
}

// Byte 255 under key byte 255 encodes to 1; the decoder must give 255 back, not 0 (which would
// cut a string short at the next terminator search).
TEST(KeyedTransform, DecodesByte255UnderKey255)
{
    const KeyedTransform transform(hex("0000ff"));
    EXPECT_EQ(transform.encoded(hex("ff")).toHex(), QByteArray("01"));
    EXPECT_EQ(transform.decoded(hex("01")).toHex(), QByteArray("ff"));
}

TEST(KeyedTransform, DecodingInvertsEncodingForEveryByteAndKey)
{
    QByteArray all(255, 0);
    for (int b = 1; b <= 255; ++b)
        all[b - 1] = char(b);
    for (int key = 0; key <= 255; ++key) {
        const KeyedTransform transform(QByteArray("ab") + char(key));
        const QByteArray encoded = transform.encoded(all);
        EXPECT_EQ(encoded.indexOf('\0'), -1) << "key " << key;
        ASSERT_EQ(transform.decoded(encoded), all) << "key " << key;
    }
}

TEST(KeyedTransform, ARunFedInPiecesContinuesTheKey)
{
    const KeyedTransform transform(hex("aabb0102"));
    QByteArray bytes = hex("0a0a0a");
    KeyedTransform::Run run(transform);
    run.encode(bytes.data(), 1);
    run.encode(bytes.data() + 1, 2);
    EXPECT_EQ(bytes.toHex(), QByteArray("0c0d0c"));
}
