/*
 * Checks the converters that read multi-byte forms: the UTF-8 decoders of import and wire, the ALA
 * (MARC-8) converters, bn_converter, and the converters handed out by SharedConverters. Valid
 * input is compared with iconv, yaz-iconv or iconv's ISO_6937 where those programs run. Malformed
 * UTF-8 must become U+FFFD without swallowing the ASCII that follows it. The last test changes the
 * shared record source and ends by setting ALA again, the default its first assertion expects, so
 * later tests see that default.
 */
#include "OracleSupport.h"

#include "import/charset/CharsetTables.h"
#include "import/charset/SharedConverters.h"
#include "import/charset/Utf8Decoding.h"
#include "import/charset/converter.h"
#include "net/WireText.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {
// U+FFFD, the character each malformed UTF-8 sequence below becomes.
const QString kReplacement(QChar(0xFFFD));
}

TEST(Utf8, ValidTextAgreesWithIconv)
{
    const QByteArray text = QStringLiteral("Zażółć gęślą jaźń — Ωμέγα 𝄞 €").toUtf8();
    bool ok = false;
    const QByteArray utf16 = Oracle::iconv("UTF-8", "UTF-16LE", text, &ok);
    ASSERT_TRUE(ok);
    // iconv gives little-endian UTF-16, so half the byte count is the number of code units. 𝄞
    // arrives as a surrogate pair, just as QString holds it.
    const QString expected = QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2);
    EXPECT_EQ(Utf8Decoding::decode(text), expected);
    EXPECT_EQ(Utf8Decoding::decodeImport(text), expected);
    // The three paths into text must agree: plain decode, the import decode and the shared UTF-8
    // converter.
    EXPECT_EQ(SharedConverters::utf8_to_windows().to_unicode(text), expected);
}

TEST(Utf8, MalformedInputBecomesReplacementWithoutLosingAscii)
{
    // C5 promises one continuation byte and "a" is not one. So C5 alone becomes the replacement,
    // and "a" is read afresh.
    EXPECT_EQ(Utf8Decoding::decode("\xC5" "abc"), kReplacement + QStringLiteral("abc"));
    // A three-byte start cut short by "x" gives a single replacement for both bytes it took.
    EXPECT_EQ(Utf8Decoding::decode("\xE2\x82" "x"), kReplacement + QStringLiteral("x"));
    EXPECT_EQ(Utf8Decoding::decode("\x80z"), kReplacement + QStringLiteral("z"));
    EXPECT_EQ(Utf8Decoding::decode("\xFF\xFE"), kReplacement + kReplacement);
    // Overlong forms that would give a NUL.
    EXPECT_EQ(Utf8Decoding::decode(QByteArray("\xC0\x80", 2)), kReplacement + kReplacement);
    EXPECT_EQ(Utf8Decoding::decode(QByteArray("\xE0\x80\x80", 3)), kReplacement);
    EXPECT_FALSE(Utf8Decoding::decode(QByteArray("\xE0\x80\x80\xC0\x80\xF0\x80\x80\x80", 9)).contains(QChar(0)));
    // Departure: a sequence cut off at the end is a replacement, not a value with zero bits.
    EXPECT_EQ(Utf8Decoding::decode("\xE4\xB8"), kReplacement);
    // A lone lead byte at the end is likewise one replacement.
    EXPECT_EQ(Utf8Decoding::decode("\xE4"), kReplacement);
}

TEST(Utf8, FourByteSequencesBecomeSurrogatePairs)
{
    // U+1D11E needs two UTF-16 units: the high half D834, then the low half DD1E.
    const QString clef = Utf8Decoding::decodeImport("\xF0\x9D\x84\x9E");
    ASSERT_EQ(clef.size(), 2);
    EXPECT_EQ(clef.at(0).unicode(), 0xD834);
    EXPECT_EQ(clef.at(1).unicode(), 0xDD1E);
    // The old five- and six-byte forms are consumed whole.
    EXPECT_EQ(Utf8Decoding::decodeImport("\xF8\x88\x80\x80\x80" "a"), kReplacement + QStringLiteral("a"));
    EXPECT_EQ(Utf8Decoding::decodeImport("\xFC\x84\x80\x80\x80\x80" "a"), kReplacement + QStringLiteral("a"));
    // Surrogates written one by one, as the wire form writes them, are read back as a pair; a
    // half without the other is no character.
    EXPECT_EQ(Utf8Decoding::decode("\xED\xA0\xB4\xED\xB4\x9E"), clef);
    EXPECT_EQ(Utf8Decoding::decodeImport("\xED\xA0\xB4" "a"), kReplacement + QStringLiteral("a"));
    // A low half on its own is one replacement too.
    EXPECT_EQ(Utf8Decoding::decodeImport("\xED\xB4\x9E"), kReplacement);
}

// The import and the wire read with one decoder: the same bytes give the same text.
TEST(Utf8, ImportAndWireAgreeOnMalformedInput)
{
    // Each sample is malformed in a different way. Both import decoders must match WireUtf8
    // exactly, and the sample's hex is printed on a mismatch.
    const QByteArray samples[] = {QByteArray("\xC0\x80", 2), QByteArray("\xE0\x80\xAF"), QByteArray("\xED\xA0\x80"),
                                  QByteArray("\xE2\x82"), QByteArray("ab\x80\xF4\x90\x80\x80")};
    for (const QByteArray &bytes : samples) {
        EXPECT_EQ(Utf8Decoding::decodeImport(bytes), WireUtf8::decode(bytes)) << bytes.toHex().constData();
        EXPECT_EQ(Utf8Decoding::decode(bytes), WireUtf8::decode(bytes)) << bytes.toHex().constData();
    }
    // E0 80 AF is consumed whole as one replacement rather than one per byte.
    EXPECT_EQ(Utf8Decoding::decodeImport("\xE0\x80\xAF"), kReplacement);
}

TEST(Utf8, NarrowingAndEscaping)
{
    // Narrowing to Windows-1250 writes each Polish letter as one byte, and Ω, which the code page
    // lacks, as "?".
    EXPECT_EQ(SharedConverters::utf8_to_windows().convert(QStringLiteral("łódź Ω").toUtf8()), QByteArray("\xB3\xF3" "d\x9F ?"));
    // The escaping converter keeps Ω as an escape instead of "?".
    EXPECT_EQ(SharedConverters::utf8_to_escaped().convert(QStringLiteral("ł Ω").toUtf8()), QByteArray("\xB3 \x1BU03A9\x1A"));
}

TEST(WinUtf, EscapesAndTheirLookAlikes)
{
    const win_utf &w = SharedConverters::windows_to_utf8();
    // A complete escape, closed by 0x1A, becomes the character it names, here as the UTF-8 bytes
    // C5 90.
    EXPECT_EQ(w.convert("\x1BU0150\x1A"), QByteArray("\xC5\x90"));
    // Without the closing 0x1A the bytes are no escape and are copied unchanged.
    EXPECT_EQ(w.convert("\x1BU0150X"), QByteArray("\x1BU0150X"));
    EXPECT_EQ(w.convert("\xB9"), QByteArray("\xC4\x85"));
}

TEST(Ala, EdgeCases)
{
    const ala_win &a = SharedConverters::ala_to_windows();
    // The two-byte ALA sequence E2 then "e" becomes one Windows-1250 byte.
    EXPECT_EQ(a.convert("\xE2\x65"), QByteArray("\xE9"));
    EXPECT_EQ(a.to_unicode("\xB3"), QStringLiteral("đ"));
    EXPECT_EQ(a.to_unicode("\xF1\x61"), QStringLiteral("ą"));
    // E9 before a letter without an entry stays two bytes; E9 then goes through code page 852.
    EXPECT_EQ(a.convert("\xE9q"), QByteArray("\xDAq"));
    EXPECT_EQ(a.convert("plain"), QByteArray("plain"));
}

TEST(Ala, CorrectedCaronAndSharpS)
{
    const ala_win &a = SharedConverters::ala_to_windows();
    const win_ala &back = SharedConverters::windows_to_ala();
    // MARC-8 writes the caron as E9 and ß as C7.
    EXPECT_EQ(a.to_unicode("\xE9N\xE9n\xE9S\xE9s\xC7"), QStringLiteral("ŇňŠšß"));
    EXPECT_EQ(back.convert(QByteArray("\xD2\xF2\x8A\x9A\xDF")), QByteArray("\xE9N\xE9n\xE9S\xE9s\xC7"));
    // Š and ß have ALA forms, so writing them never falls back to an ESC escape.
    EXPECT_FALSE(back.convert(QByteArray("\x8A\xDF")).contains('\x1B'));
    // MARC-8's middle dot, which the table pairs with a byte that would read as "ú".
    EXPECT_EQ(a.to_unicode("l\xA8l"), QStringLiteral("l·l"));
    EXPECT_EQ(back.convert("l\xB7l"), QByteArray("l\xA8l"));
}

TEST(Ala, EveryEntryAgreesWithYazMarc8)
{
    if (!Oracle::available("yaz-iconv"))
        GTEST_SKIP() << "yaz-iconv is not installed";
    // Departures: code page 852 has only the cedilla forms of the Romanian letters, which the
    // entries write with MARC-8's comma below (F7).
    const QMap<int, QString> departures = {{0xAD, QStringLiteral("ș")}, {0xB8, QStringLiteral("Ș")}, {0xDD, QStringLiteral("Ț")}, {0xEE, QStringLiteral("ț")}};
    const ala_win &ala = SharedConverters::ala_to_windows();
    // Entry i of kAla belongs to code page 852 code kAlaFirst + i. A length of zero means the code
    // has no ALA sequence.
    for (int i = 0; i < CharsetTables::kAlaCount; ++i) {
        const CharsetTables::AlaSequence &entry = CharsetTables::kAla[i];
        if (entry.length == 0)
            continue;
        const int code = CharsetTables::kAlaFirst + i;
        const QByteArray sequence(reinterpret_cast<const char *>(entry.bytes), entry.length);
        // yaz writes a combining mark after its letter; composed before comparing.
        bool ok = false;
        // yaz-iconv reads the sequence as MARC-8. NFC then composes its letter and combining mark
        // into the one character that ours gives.
        const QString yaz = QString::fromUtf8(Oracle::run(QStringLiteral("yaz-iconv"), {QStringLiteral("-f"), QStringLiteral("MARC8"), QStringLiteral("-t"), QStringLiteral("UTF8")}, sequence, &ok))
                                .normalized(QString::NormalizationForm_C);
        ASSERT_TRUE(ok);
        const QString ours = ala.to_unicode(sequence);
        if (departures.contains(code)) {
            EXPECT_EQ(yaz, departures[code]) << std::hex << code;
            // For these codes ours must give what iconv reads for the code page 852 byte, while
            // yaz gives the comma-below letter.
            EXPECT_EQ(ours, Oracle::iconvByte("CP852", static_cast<unsigned char>(code))) << std::hex << code;
        } else {
            EXPECT_EQ(ours, yaz) << "code page 852 code " << std::hex << code << ", ALA " << sequence.toHex().toStdString();
        }
    }
}

TEST(Ala, WindowsToAla)
{
    const win_ala &back = SharedConverters::windows_to_ala();
    EXPECT_EQ(back.convert("\xB9"), QByteArray("\xF1\x61"));
    EXPECT_EQ(back.convert("abc 123"), QByteArray("abc 123"));
    // Polish letters come back through ALA.
    const QByteArray polish("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    // The 18 bytes are the Polish letters in Windows-1250, lower case then upper case. Going to
    // ALA and back must return each one unchanged.
    EXPECT_EQ(SharedConverters::ala_to_windows().convert(back.convert(polish)), polish);
}

TEST(Bn, AgreesWithIso6937)
{
    // Built without a callback, so problems are not reported anywhere in this test.
    bn_converter bn;
    const QByteArray pairs[] = {"\xC2S", "\xC2" "c", "\xC2n", "\xC2o", "\xC2s", "\xC2z", "\xC7Z", "\xC7z", "\xCE" "a", "\xCE" "e", "\xE8", "\xF8"};
    for (const QByteArray &pair : pairs) {
        bool ok = false;
        // iconv's ISO_6937 reading of each pair is the expected text.
        const QString expected = QString::fromUtf8(Oracle::iconv("ISO_6937", "UTF-8", pair, &ok));
        ASSERT_TRUE(ok);
        EXPECT_EQ(bn.to_unicode(pair), expected) << pair.toHex().toStdString();
    }
    // Departure: é is written as the two characters "e'".
    EXPECT_EQ(bn.to_unicode("\xC2" "e"), QStringLiteral("e'"));
}

TEST(Bn, UnknownSequencesAreReportedAndDropped)
{
    QStringList messages;
    // Every problem the converter meets is passed to this callback, one message each.
    bn_converter bn([&](const QString &message) { messages << message; });
    EXPECT_EQ(bn.convert("\xC2o"), QByteArray("\xF3"));
    // A C2 at the end has no letter to join, so it is dropped. The message gives its decimal code
    // 194, a space (#32) as the missing next character, and after \r the whole input with C2 read
    // as Â.
    EXPECT_EQ(bn.convert("x\xC2"), QByteArray("x"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Nieznana sekwencja #194\" \" (#32).\rNapis: x\u00C2"));
    messages.clear();
    // Both problems in one input are reported in order: the unknown byte 0x90 (#144), then the
    // unknown pair C7 "q" (#199, #113). Both are dropped, leaving "ab".
    EXPECT_EQ(bn.convert("a\x90" "b\xC7q"), QByteArray("ab"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Nieznany znak \"")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("(#144).\rNapis: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Nieznana sekwencja #199\"q\" (#113).")));
}

TEST(Shared, RecordSourceAndImportConverters)
{
    // By default the record source is the shared ALA converter itself, compared by address.
    EXPECT_EQ(SharedConverters::record_source().get(), &SharedConverters::ala_to_windows());
    EXPECT_TRUE(SharedConverters::set_record_source_presentation(QStringLiteral("UTF-8")));
    EXPECT_TRUE(SharedConverters::is_shared_utf8(*SharedConverters::record_source()));
    EXPECT_TRUE(SharedConverters::set_record_source_presentation(QStringLiteral("1-1")));
    // The "1-1" presentation passes bytes through unchanged.
    EXPECT_EQ(SharedConverters::record_source()->convert("\xB9"), QByteArray("\xB9"));
    // An unknown presentation name is refused with false. Setting ALA afterwards restores the
    // default that the first assertion checked.
    EXPECT_FALSE(SharedConverters::set_record_source_presentation(QStringLiteral("MARC")));
    EXPECT_TRUE(SharedConverters::set_record_source_presentation(QStringLiteral("ALA")));
    // import_converter maps display names to converters. "Windows" passes bytes unchanged, "ALA"
    // hands back the shared object itself, and an unknown name gives nullptr.
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("Mazovia"))->to_unicode("\x86"), QStringLiteral("ą"));
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("Latin II"))->to_unicode("\xA5"), QStringLiteral("ą"));
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("Bohemia"))->to_unicode("\x86"), QStringLiteral("ą"));
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("BN (?)"))->to_unicode("\xCE" "a"), QStringLiteral("ą"));
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("Windows"))->convert("\x86"), QByteArray("\x86"));
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("ALA")).get(), &SharedConverters::ala_to_windows());
    EXPECT_EQ(SharedConverters::import_converter(QStringLiteral("nic")), nullptr);
}
