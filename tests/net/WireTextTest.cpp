#include "net/Windows1250.h"
#include "net/WireText.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QString runIconv(const QByteArray &input, const char *from, const char *to, bool *ok)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QString::fromLatin1(to)});
    iconv.write(input);
    iconv.closeWriteChannel();
    *ok = iconv.waitForFinished(10000) && iconv.exitCode() == 0;
    const QByteArray out = iconv.readAllStandardOutput();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.constData()), out.size() / 2);
}

constexpr unsigned char kUndefinedBytes[] = {0x81, 0x83, 0x88, 0x90, 0x98};

bool isUndefined(unsigned byte)
{
    return std::find(std::begin(kUndefinedBytes), std::end(kUndefinedBytes), byte) != std::end(kUndefinedBytes);
}

} // namespace

// Our own table against glibc's CP1250 converter, byte for byte.
TEST(Windows1250, TableAgreesWithIconv)
{
    QByteArray bytes;
    for (unsigned b = 1; b < 256; ++b)
        if (!isUndefined(b))
            bytes.append(char(b));
    bool ok = false;
    const QString expected = runIconv(bytes, "CP1250", "UTF-16LE", &ok);
    ASSERT_TRUE(ok) << "iconv is needed for this test";
    ASSERT_EQ(expected.size(), bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        EXPECT_EQ(Windows1250::toUnicode(byte), expected[i].unicode()) << "byte " << int(byte);
        EXPECT_EQ(Windows1250::fromUnicode(expected[i].unicode()), byte) << "byte " << int(byte);
    }
}

// Departure from iconv, which refuses them: the five unassigned bytes stand for the C1 controls
// of the same value, so no byte from a server is ever lost.
TEST(Windows1250, UnassignedBytesSurviveAsC1Controls)
{
    for (const unsigned char byte : kUndefinedBytes) {
        EXPECT_EQ(Windows1250::toUnicode(byte), char16_t(byte));
        EXPECT_EQ(Windows1250::fromUnicode(char16_t(byte)), byte);
    }
    EXPECT_FALSE(Windows1250::fromUnicode(u'\u0416').has_value());
    EXPECT_FALSE(Windows1250::fromUnicode(u'\u00E0').has_value()); // à: no best-fit letters
}

struct EscapedCase {
    const char *name;
    QString text;
    QByteArray bytes;
};

void PrintTo(const EscapedCase &c, std::ostream *out)
{
    *out << c.name;
}

class EscapedAnsiEncode : public testing::TestWithParam<EscapedCase> {};

TEST_P(EscapedAnsiEncode, WritesTheseBytes)
{
    EXPECT_EQ(EscapedAnsi::encode(GetParam().text).toHex(' '), GetParam().bytes.toHex(' '));
    EXPECT_EQ(EscapedAnsi::decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapedAnsiEncode, testing::Values(
    EscapedCase{"ascii", QStringLiteral("Ala ma kota"), QByteArray("Ala ma kota")},
    EscapedCase{"polish_letters_are_single_bytes", QStringLiteral("Zażółć gęślą jaźń"),
                hex("5a61bff3b3e620 67ea9c6cb920 6a619ff1")},
    EscapedCase{"double_acute_is_in_the_code_page", QStringLiteral("\u0150\u0151"), hex("d5f5")},
    EscapedCase{"cyrillic_is_escaped", QStringLiteral("\u0416"), hex("1b55303431361a")},
    EscapedCase{"escape_keeps_upper_case_hex", QStringLiteral("a\u00e0b"), hex("61 1b55303045301a 62")},
    EscapedCase{"surrogates_escaped_one_by_one", QStringLiteral("\U0001F600"),
                hex("1b55443833441a 1b55444530301a")},
    EscapedCase{"euro_sign", QStringLiteral("\u20ac5"), hex("8035")}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class EscapedAnsiDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(EscapedAnsiDecode, ReadsThisText)
{
    EXPECT_EQ(EscapedAnsi::decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapedAnsiDecode, testing::Values(
    // The same seven bytes without SUB at the end are seven characters.
    DecodeCase{"no_sub_keeps_seven_characters", hex("1b55303431361b"), QStringLiteral("\x1bU0416\x1b")},
    // Only upper-case hexadecimal digits count; anything else reads as 0.
    DecodeCase{"lower_case_digit_reads_as_zero", hex("1b55303065391a"), QStringLiteral("\u0009")},
    DecodeCase{"escape_cut_short_at_the_end", hex("411b553034"), QStringLiteral("A\x1bU04")},
    DecodeCase{"lone_escape_at_the_end", hex("1b"), QStringLiteral("\x1b")},
    DecodeCase{"two_escapes_in_a_row", hex("1b55303431361a1b55303431371a"), QStringLiteral("\u0416\u0417")}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(WireUtf8, EncodesEachCodeUnitOnItsOwn)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("a"), hex("61")},
        {QStringLiteral("\u0105"), hex("c485")},
        {QStringLiteral("\u20ac"), hex("e282ac")},
        {QStringLiteral("\uffff"), hex("efbfbf")},
        // One three-byte sequence per surrogate, not a four-byte sequence.
        {QStringLiteral("\U0001F600"), hex("eda0bdedb880")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WireUtf8::encode(c.text).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(WireUtf8::decode(c.bytes), c.text);
    }
}

// Bytes and the text they decode to.
struct DecodedCase {
    const char *name;
    QByteArray bytes;
    QString text;
};
const QString bad(QChar(0xFFFD));

TEST(WireUtf8, ReadsMalformedInputSafely)
{
    const DecodedCase cases[] = {
        {"standard_four_byte_sequence", hex("f09f9880"), QStringLiteral("\U0001F600")},
        {"stray_continuation", hex("61 80 62"), QStringLiteral("a") + bad + QStringLiteral("b")},
        {"truncated_two_byte_at_end", hex("61c4"), QStringLiteral("a") + bad},
        {"truncated_three_byte_at_end", hex("e282"), bad},
        {"truncated_then_ascii", hex("e2 41"), bad + QStringLiteral("A")},
        {"impossible_lead_byte", hex("f8 41"), bad + QStringLiteral("A")},
        {"four_byte_beyond_unicode", hex("f4908080"), bad},
        {"lone_lead_at_end", hex("f0"), bad},
    };
    for (const DecodedCase &c : cases)
        EXPECT_EQ(WireUtf8::decode(c.bytes), c.text) << c.name;
}

// Every malformed sequence becomes U+FFFD, so that no byte sequence stands for a character its
// shortest form would not: a server cannot write NUL or "/" past a check that looks for them.
// The file import reads with the same decoder and must agree byte for byte.
TEST(WireUtf8, MalformedSequencesNeverBecomeRealCharacters)
{
    const DecodedCase cases[] = {
        // C0 and C1 begin nothing (their forms are all overlong); the 80 after them is stray.
        {"overlong_nul", hex("c0 80"), bad + bad},
        {"overlong_slash_two_bytes", hex("c0 af"), bad + bad},
        {"overlong_c1", hex("c1 bf 41"), bad + bad + QStringLiteral("A")},
        // A whole three- or four-byte sequence that is overlong is one replacement.
        {"overlong_slash_three_bytes", hex("e0 80 af"), bad},
        {"overlong_nul_three_bytes", hex("e0 80 80"), bad},
        {"overlong_four_bytes", hex("f0 80 80 af"), bad},
        {"overlong_then_dot_dot_slash", hex("2e 2e e0 80 af 78"), QStringLiteral("..") + bad + QStringLiteral("x")},
        // Surrogates stand for a character only as a high-low pair (the wire's own form).
        {"lone_high_surrogate", hex("eda080 41"), bad + QStringLiteral("A")},
        {"lone_low_surrogate", hex("edb080"), bad},
        {"low_before_high", hex("edb080 eda080"), bad + bad},
        {"two_highs", hex("eda080 eda080 edb080"), bad + QString(QChar(0xD800)) + QChar(0xDC00)},
        {"high_then_cut_low", hex("eda080 edb0"), bad + bad},
        {"surrogate_pair", hex("eda0bd edb880"), QStringLiteral("\U0001F600")},
        // Cut short: replaced up to the byte that ended it, which is read again.
        {"cut_three_byte_then_ascii", hex("e2 82 2f"), bad + QStringLiteral("/")},
        {"cut_four_byte_at_end", hex("f0 9f 98"), bad},
        {"beyond_unicode", hex("f4 90 80 80"), bad},
        {"lead_f5", hex("f5 80 80 80"), bad + bad + bad + bad},
        {"fe_ff", hex("fe ff"), bad + bad},
        // Well-formed text around it is untouched.
        {"valid_neighbours", hex("c485 c0 e282ac"), QStringLiteral("\u0105") + bad + QStringLiteral("\u20ac")},
        {"nonchar_ffff_is_valid", hex("efbfbf"), QStringLiteral("\uffff")},
        {"replacement_itself", hex("efbfbd"), bad},
    };
    for (const DecodedCase &c : cases) {
        EXPECT_EQ(WireUtf8::decode(c.bytes), c.text) << c.name;
        EXPECT_EQ(WireUtf8::decode(c.bytes, WireUtf8::LongForms::ConsumedWhole), c.name == std::string("lead_f5") ? bad : c.text)
            << c.name;
    }
}

TEST(WireUtf8, OldLongFormsAreConsumedWholeOnlyWhenAsked)
{
    EXPECT_EQ(WireUtf8::decode(hex("f8 88 80 80 80 61")), QString(5, QChar(0xFFFD)) + QStringLiteral("a"));
    EXPECT_EQ(WireUtf8::decode(hex("f8 88 80 80 80 61"), WireUtf8::LongForms::ConsumedWhole), bad + QStringLiteral("a"));
    EXPECT_EQ(WireUtf8::decode(hex("fc 84 80 80 80 80 61"), WireUtf8::LongForms::ConsumedWhole), bad + QStringLiteral("a"));
    // Cut short, the long form still gives back the ASCII that cut it.
    EXPECT_EQ(WireUtf8::decode(hex("fc 84 61"), WireUtf8::LongForms::ConsumedWhole), bad + QStringLiteral("a"));
}
