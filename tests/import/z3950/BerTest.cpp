/*
 * Checks the BER encoder Codec byte for byte and the decoder Decodec reading from a MemorySource.
 * Encoding tests compare hex text, so a failure prints both byte strings; the integer test also
 * reads each encoding back. The decoding tests read trees with indefinite lengths and long tags,
 * and show that read consumes one element per call. They also show it refuses oversized,
 * malformed, too deep or too numerous input with a fixed error text.
 */
#include "import/z3950/Ber.h"

#include <gtest/gtest.h>

namespace {

// Turns spaced hex, as written in the tables, into bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Tags up to 30 fit in the identifier byte beside the class and constructed bits; from 31 on the
// low five bits are all set and the tag follows in base-128 bytes, the high bit marking every byte
// but the last.
TEST(Ber, Identifiers)
{
    struct Case {
        int cls;
        bool constructed;
        quint32 tag;
        const char *bytes;
    } const cases[] = {
        {Ber::Universal, false, 2, "02"},         {Ber::Universal, true, 16, "30"},
        {Ber::Context, false, 30, "9E"},          {Ber::Context, false, 31, "9F 1F"},
        {Ber::Context, false, 110, "9F 6E"},      {Ber::Context, false, 120, "9F 78"},
        {Ber::Context, true, 102, "BF 66"},       {Ber::Context, false, 128, "9F 81 00"},
        {Ber::Application, false, 300, "5F 82 2C"}, {Ber::Private, true, 0, "E0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Codec::identifier(c.cls, c.constructed, c.tag).toHex(' '), hex(c.bytes).toHex(' ')) << c.tag;
}

// Lengths below 128 take a single byte; larger ones take a byte giving the count of length bytes
// with its high bit set, then the length in big-endian order.
TEST(Ber, Lengths)
{
    struct Case {
        qint64 length;
        const char *bytes;
    } const cases[] = {{0, "00"}, {5, "05"}, {127, "7F"}, {128, "81 80"}, {255, "81 FF"}, {256, "82 01 00"},
                       {300, "82 01 2C"}, {70000, "83 01 11 70"}};
    for (const Case &c : cases)
        EXPECT_EQ(Codec::length(c.length).toHex(' '), hex(c.bytes).toHex(' ')) << c.length;
    // A 300-byte contents is preceded by 82 01 2C.
    const QByteArray element = Codec::primitive(Ber::Universal, Ber::OctetString, QByteArray(300, 'x'));
    EXPECT_EQ(element.left(4).toHex(' '), "04 82 01 2c");
    EXPECT_EQ(element.size(), 304);
}

// Integers are minimal two's complement; a positive value whose top bit would be set gets a
// leading zero byte, and -129 needs two bytes. Each encoding is then read back through the
// decoder.
TEST(Ber, Integers)
{
    struct Case {
        qint64 value;
        const char *bytes;
    } const cases[] = {{0, "02 01 00"},          {127, "02 01 7F"},           {128, "02 02 00 80"},
                       {256, "02 02 01 00"},     {100000, "02 03 01 86 A0"},  {-1, "02 01 FF"},
                       {-128, "02 01 80"},       {-129, "02 02 FF 7F"},       {65535, "02 03 00 FF FF"}};
    for (const Case &c : cases) {
        EXPECT_EQ(Codec::integer(Ber::Universal, Ber::Integer, c.value).toHex(' '), hex(c.bytes).toHex(' ')) << c.value;
        MemorySource source(hex(c.bytes));
        Decodec decoder(source);
        const auto element = decoder.read();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->integer(), c.value);
    }
}

// The first two arcs are encoded together as 40 times the first plus the second, so 2.999 gives
// 1079, which takes two base-128 bytes; every later arc is base-128.
TEST(Ber, ObjectIdentifiers)
{
    EXPECT_EQ(Codec::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.5.10")).toHex(' '),
              "06 07 2a 86 48 ce 13 05 0a");
    EXPECT_EQ(Codec::oid(Ber::Universal, Ber::ObjectIdentifier, QStringLiteral("1.2.840.10003.3.1")).toHex(' '),
              "06 07 2a 86 48 ce 13 03 01");
    EXPECT_EQ(Codec::oid(Ber::Context, 104, QStringLiteral("2.999.3")).toHex(' '), "9f 68 03 88 37 03");
    // An empty text, a single arc, a non-numeric arc, a first arc above 2, a second arc of 40 or
    // more, or an empty arc gives no contents.
    for (const char *bad : {"", "1", "1.x.3", "3.1", "1.40", "1..2"})
        EXPECT_FALSE(Codec::oidContents(QString::fromLatin1(bad))) << bad;
    // oid decodes just the contents bytes held in value; no identifier or length is needed.
    BerElement element;
    element.value = hex("2A 86 48 CE 13 05 0A");
    EXPECT_EQ(element.oid(), QStringLiteral("1.2.840.10003.5.10"));
}

TEST(Ber, StringsBooleansBits)
{
    EXPECT_EQ(Codec::string(Ber::Context, 45, "abc").toHex(' '), "9f 2d 03 61 62 63");
    EXPECT_EQ(Codec::boolean(Ber::Context, 16, true).toHex(' '), "90 01 ff");
    EXPECT_EQ(Codec::null(Ber::Context, 0).toHex(' '), "80 00");
    EXPECT_EQ(Codec::bitString(Ber::Context, 3, "11100000").toHex(' '), "83 02 00 e0");
    EXPECT_EQ(Codec::bitString(Ber::Context, 4, "1100000110100010").toHex(' '), "84 03 00 c1 a2");
    // The first contents byte counts the unused bits of the last byte: three bits leave five
    // unused.
    EXPECT_EQ(Codec::bitString(Ber::Universal, Ber::BitString, "101").toHex(' '), "03 02 05 a0");
}

TEST(Ber, DecodesTreesWithIndefiniteLengthsAndLongTags)
{
    // [22] indefinite { [102] { 02 01 05 }, 9F 78 01 07 } 00 00, then a second message.
    const QByteArray bytes = hex("B6 80 BF 66 03 02 01 05 9F 78 01 07 00 00 30 00");
    MemorySource source(bytes);
    Decodec decoder(source);
    const auto top = decoder.read();
    ASSERT_TRUE(top) << decoder.errorString().toStdString();
    EXPECT_TRUE(top->is(Ber::Context, 22));
    EXPECT_TRUE(top->constructed);
    // size counts the whole element, end-of-contents bytes included, so the bytes before the
    // second message add up to 14.
    EXPECT_EQ(top->size, 14);
    ASSERT_EQ(top->children.size(), 2u);
    EXPECT_TRUE(top->children[0].is(Ber::Context, 102));
    ASSERT_EQ(top->children[0].children.size(), 1u);
    EXPECT_EQ(top->children[0].children[0].integer(), 5);
    EXPECT_TRUE(top->children[1].is(Ber::Context, 120));
    EXPECT_EQ(top->children[1].integer(), 7);
    // raw returns the bytes of the last element read, not the rest of the input.
    EXPECT_EQ(decoder.raw(), bytes.left(14));
    const auto second = decoder.read();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->is(Ber::Universal, Ber::Sequence));
    // A read at the end of the input fails instead of returning an empty element.
    EXPECT_FALSE(decoder.read());
}

// Each case must fail with its own fixed text. Input that ends inside an element fails with the
// source's text, not the decoder's.
TEST(Ber, RefusesWhatAServerMustNotSend)
{
    struct Case {
        QByteArray bytes;
        QString message;
    };
    QByteArray deep;
    for (int i = 0; i < 1000; ++i)
        deep += hex("30 80");
    const std::vector<Case> cases = {
        {hex("04 84 80 00 00 00 41"), BerText::tooLarge()},       // 2 GB announced
        {hex("04 85 00 00 00 00 01 41"), BerText::badLength()},   // five length bytes
        {deep, BerText::tooDeep()},                               // nested 1000 deep
        {hex("30 03 04 05 41 41 41 41 41"), BerText::badLength()}, // a child longer than its parent
        {hex("04 80 41 00 00"), BerText::badEncoding()},           // a primitive without a length
        {hex("9F 81 81 81 81 01 00"), BerText::badEncoding()},     // a tag of more than 28 bits
        {hex("30 05 02 01"), QStringLiteral("Połączenie zostało przerwane")},
    };
    for (const Case &c : cases) {
        MemorySource source(c.bytes);
        Decodec decoder(source);
        EXPECT_FALSE(decoder.read()) << c.bytes.toHex(' ').left(40).toStdString();
        EXPECT_EQ(decoder.errorString(), c.message) << c.bytes.toHex(' ').left(40).toStdString();
    }
    // Many tiny elements cost more than their bytes: their number is capped too.
    QByteArray nulls;
    // One element more than the cap, inside a single sequence, so the count is checked across the
    // whole tree.
    for (qint64 i = 0; i <= Decodec::kMaxElements; ++i)
        nulls += QByteArray::fromHex("0500");
    MemorySource many(Codec::constructed(Ber::Universal, Ber::Sequence, nulls));
    Decodec counting(many);
    EXPECT_FALSE(counting.read());
    EXPECT_EQ(counting.errorString(), BerText::tooLarge());
    // The cap is configurable, and counts the whole message.
    MemorySource source(Codec::primitive(Ber::Universal, Ber::OctetString, QByteArray(200, 'x')));
    // The second constructor argument replaces the default cap; the 200-byte contents alone exceed
    // 100.
    Decodec small(source, 100);
    EXPECT_FALSE(small.read());
    EXPECT_EQ(small.errorString(), BerText::tooLarge());
}

} // namespace
