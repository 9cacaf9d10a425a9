/*
 * Checks IniText, which validates UTF-8, turns file bytes into text while recording which encoding
 * they used, turns text back into bytes, and reads files. Decoding recognises UTF-8 and UTF-16
 * with a byte order mark, plain UTF-8, and Windows-1250 for the row whose bytes are not valid
 * UTF-8. Encoding text with the encoding that decode reported gives back the original bytes. When
 * Windows-1250 cannot hold the text, UTF-8 with a BOM is used instead. readFile separates missing
 * files from unreadable ones, and refuses directories, devices and files over its size limit.
 */
#include "session/IniText.h"

#include "SessionTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    QByteArray bytes;
    bool valid;
};

// Printed as hex because most rows are not printable text.
void PrintTo(const Utf8Case &c, std::ostream *out)
{
    *out << c.bytes.toHex(' ').toStdString();
}

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, FollowsTheStrictRules)
{
    // The length is passed separately, so validation uses the given size, not a terminating zero;
    // the empty row must count as valid.
    EXPECT_EQ(IniText::isValidUtf8(GetParam().bytes.constData(), GetParam().bytes.size()), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Validity, testing::Values(
    Utf8Case{"", true},
    Utf8Case{"plain ASCII=1", true},
    Utf8Case{"\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", true},          // żółć
    Utf8Case{"\xE2\x82\xAC", true},                              // €
    Utf8Case{"\xF0\x9F\x93\x9A", true},                          // a four-byte character
    Utf8Case{"\xBF", false},                                     // Windows-1250 ż: a stray continuation
    Utf8Case{"\xAF\x6F\xB3\xB9", false},                         // Windows-1250 "Żołą"
    Utf8Case{"\xC0\xAF", false},                                 // overlong "/"
    Utf8Case{"\xE0\x80\xAF", false},                             // overlong, three bytes
    Utf8Case{"\xED\xA0\x80", false},                             // a surrogate
    Utf8Case{"\xF4\x90\x80\x80", false},                         // above U+10FFFF
    Utf8Case{"\xC5", false},                                     // cut short at the end
    Utf8Case{"\xE2\x82", false},
    Utf8Case{"\xF8\x88\x80\x80\x80", false}));

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;
    IniEncoding encoding;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, TellsTheCharacterSetFromTheBytes)
{
    const IniDecodedText decoded = IniText::decode(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
}

// The "utf16 odd byte" row leaves a lone trailing byte; it becomes U+FFFD instead of being
// dropped, and the encoding stays little-endian UTF-16.
INSTANTIATE_TEST_SUITE_P(Files, Decoding, testing::Values(
    DecodeCase{"ascii", "[A]\nk=v\n", QStringLiteral("[A]\nk=v\n"), IniEncoding::Utf8},
    DecodeCase{"utf8", "g\xC4\x99\xC5\x9Bl\xC4\x85", QStringLiteral("gęślą"), IniEncoding::Utf8},
    DecodeCase{"utf8 with bom", "\xEF\xBB\xBFg\xC4\x99\xC5\x9Bl\xC4\x85", QStringLiteral("gęślą"), IniEncoding::Utf8WithBom},
    DecodeCase{"windows-1250", "g\xEA\x9Cl\xB9 \x8C\x8F", QStringLiteral("gęślą ŚŹ"), IniEncoding::Windows1250},
    DecodeCase{"utf16le", QByteArray("\xFF\xFE\x5B\x00\x5A\x01\x5D\x00", 8), QStringLiteral("[Ś]"), IniEncoding::Utf16LeWithBom},
    DecodeCase{"utf16be", QByteArray("\xFE\xFF\x00\x5B\x01\x5A\x00\x5D", 8), QStringLiteral("[Ś]"), IniEncoding::Utf16BeWithBom},
    DecodeCase{"utf16 odd byte", QByteArray("\xFF\xFE\x41\x00\x42", 5), QStringLiteral("A\uFFFD"), IniEncoding::Utf16LeWithBom}));

TEST(IniText, EncodesBackToTheSameBytes)
{
    // The CR LF sample checks that line ends survive the round trip unchanged, not just the
    // characters.
    const QByteArray samples[] = {
        "[A]\r\nk=v\r\n",
        "g\xC4\x99\xC5\x9Bl\xC4\x85",
        "\xEF\xBB\xBFg\xC4\x99\xC5\x9Bl\xC4\x85",
        "g\xEA\x9Cl\xB9 \x8C\x8F \x81\x98",
        QByteArray("\xFF\xFE\x5B\x00\x5A\x01\x5D\x00", 8),
        QByteArray("\xFE\xFF\x00\x5B\x01\x5A\x00\x5D", 8),
    };
    for (const QByteArray &bytes : samples) {
        const IniDecodedText decoded = IniText::decode(bytes);
        const IniEncodedText encoded = IniText::encode(decoded.text, decoded.encoding);
        // On failure, the sample is printed as hex so the byte that changed can be seen.
        EXPECT_EQ(encoded.bytes, bytes) << bytes.toHex(' ').toStdString();
        EXPECT_EQ(encoded.encoding, decoded.encoding);
    }
}

TEST(IniText, TextWindows1250CannotCarryIsSavedAsUtf8WithBom)
{
    // The text holds characters Windows-1250 has no bytes for, so the result is a BOM followed by
    // plain UTF-8, and the returned encoding reports that switch.
    const IniEncodedText encoded = IniText::encode(QStringLiteral("k=żółw 🐢"), IniEncoding::Windows1250);
    EXPECT_EQ(encoded.encoding, IniEncoding::Utf8WithBom);
    EXPECT_EQ(encoded.bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("k=żółw 🐢").toUtf8());
}

TEST(IniText, ReadsOnlyRegularFiles)
{
    QTemporaryDir dir;
    // A missing file has its own status, distinct from one that exists but cannot be read.
    EXPECT_EQ(IniText::readFile(dir.filePath(QStringLiteral("brak.ini"))).status, IniFileContents::Status::Missing);

    const IniFileContents folder = IniText::readFile(dir.path());
    // A directory is Unreadable and comes with an error text to show.
    EXPECT_EQ(folder.status, IniFileContents::Status::Unreadable);
    EXPECT_FALSE(folder.errorText.isEmpty());

    // A device never ends; reading it must not hang.
    EXPECT_EQ(IniText::readFile(QStringLiteral("/dev/zero")).status, IniFileContents::Status::Unreadable);

    const QString path = SessionTest::writeFile(dir.filePath(QStringLiteral("a.ini")), "[A]\nk=v\n");
    const IniFileContents file = IniText::readFile(path);
    // A regular file small enough is Read, with its decoded text available in contents.
    EXPECT_EQ(file.status, IniFileContents::Status::Read);
    EXPECT_EQ(file.decoded.text, QStringLiteral("[A]\nk=v\n"));
}

TEST(IniText, RefusesFilesAboveTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(IniText::kMaximumFileSize + 1)); // sparse: costs no disk
    file.close();
    // A file one byte over kMaximumFileSize is enough to be refused as Unreadable.
    const IniFileContents contents = IniText::readFile(path);
    EXPECT_EQ(contents.status, IniFileContents::Status::Unreadable);
    // The error text must carry the phrase for a file that is too large, not just any message.
    EXPECT_TRUE(contents.errorText.contains(QStringLiteral("za duży")));
}

} // namespace
