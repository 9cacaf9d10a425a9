/*
 * Checks the writing side. MarcWriter turns a MarcRecord into ISO 2709 bytes, in UTF-8 or MARC-8,
 * or into one MARC XML record element. Each call returns a Written: the bytes, a refusal text that
 * is empty on success, and a list of the adjustments made for what could not be kept.
 * MarcTextEncoder does the MARC-8 conversion and counts the characters it replaced with
 * references. MarcFileWriter collects records after open, and only commit puts them in place of
 * the target file. Most expectations are byte for byte; the last test cross-checks the output with
 * yaz-marcdump when that tool is installed.
 */
#include "import/marcrecord/MarcWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The "?" in the leader's length and base-address positions are left for the writer to fill in;
// title sets 245 $a so that tests can vary the record's size and characters.
MarcRecord sample(const QString &title = QStringLiteral("Title"))
{
    MarcRecord record;
    record.leader = QStringLiteral("?????nam a22????? i 4500");
    record.fields.append({QStringLiteral("001"), QStringLiteral("12345"), u' ', u' ', {}});
    record.fields.append({QStringLiteral("245"), {}, u'1', u'0', {{u'a', title}, {u'b', QStringLiteral("Sub")}}});
    return record;
}

// Builds a QByteArray of exactly size bytes from the literal.
QByteArray bytes(const char *text, int size)
{
    return QByteArray(text, size);
}

TEST(MarcWriter, Iso2709InUtf8ByteForByte)
{
    const MarcWriter::Written written = MarcWriter::iso2709(sample(), MarcEncoding::Utf8);
    ASSERT_TRUE(written.refusal.isEmpty());
    // Leader (length 71, base address 49, "a" for UTF-8), the directory of two entries and its
    // terminator, the fields, the record terminator.
    const QByteArray expected = QByteArrayLiteral("00071nam a2200049 i 4500"
                                                  "001000600000"
                                                  "245001500006"
                                                  "\x1e"
                                                  "12345\x1e"
                                                  "10\x1f" "aTitle\x1f" "bSub\x1e"
                                                  "\x1d");
    EXPECT_EQ(written.bytes, expected);
    // Nothing had to be dropped or changed, so there are no adjustments.
    EXPECT_TRUE(written.adjustments.isEmpty());
}

TEST(MarcWriter, Iso2709InMarc8ByteForByte)
{
    // Ł is A1; ó and ź are their letters after the combining acute E2; the leader's position 9
    // stays blank.
    const MarcWriter::Written written = MarcWriter::iso2709(sample(QStringLiteral("Łódź")), MarcEncoding::Marc8);
    ASSERT_TRUE(written.refusal.isEmpty());
    // "Łódź" takes six MARC-8 bytes against five for "Title", so field 245 grows from 15 to 16
    // bytes and the record from 71 to 72, while the base address stays 49.
    const QByteArray expected = bytes("00072nam  2200049 i 4500"
                                      "001000600000"
                                      "245001600006"
                                      "\x1e"
                                      "12345\x1e"
                                      "10\x1f" "a\xa1\xe2o" "d\xe2z\x1f" "bSub\x1e"
                                      "\x1d",
                                      72);
    EXPECT_EQ(written.bytes, expected);
}

TEST(MarcWriter, Marc8EscapesAndReferences)
{
    struct Case {
        QString text;
        QByteArray marc8;
    } const cases[] = {
        {QStringLiteral("abc"), "abc"},
        // Cyrillic through its escape sequence, back to ASCII at the end.
        {QStringLiteral("Привет"), "\x1b(NpRIWET\x1b(B"},
        // A character MARC-8 lacks, inside the first 65,536 and beyond.
        {QStringLiteral("1⅓"), "1&#x2153;"},
        {QString::fromUtf8("a\xf0\x9f\x98\x80"), "a&#x1f600;"},
        // Composed and decomposed letters come out alike.
        {QStringLiteral("ą"), "\xf1" "a"},
        {QStringLiteral("a\u0328"), "\xf1" "a"},
    };
    // One encoder serves every case, so its substitution count adds up over all the encode calls.
    MarcTextEncoder encoder(MarcEncoding::Marc8);
    // encode is only tried once ready() reports the encoder usable.
    ASSERT_TRUE(encoder.ready());
    for (const Case &c : cases)
        EXPECT_EQ(encoder.encode(c.text), c.marc8) << c.text.toStdString();
    // Two cases, "⅓" and the emoji, have no MARC-8 form and became hexadecimal character
    // references; those two are what substituted() counts.
    EXPECT_EQ(encoder.substituted(), 2);
}

TEST(MarcWriter, MarcXmlRecordAsWritten)
{
    // "&", "<" and ">" in the data must come out as entities.
    const MarcWriter::Written written = MarcWriter::marcXmlRecord(sample(QStringLiteral("A & <B>")));
    ASSERT_TRUE(written.refusal.isEmpty());
    // The leader is computed as for UTF-8 ISO 2709 even here: "A & <B>" is seven bytes against
    // five for "Title", so the length is 73. The element has no XML declaration and no collection
    // wrapper; marcXmlHead and marcXmlTail supply those.
    EXPECT_EQ(written.bytes, QByteArrayLiteral("<record>\n"
                                               "  <leader>00073nam a2200049 i 4500</leader>\n"
                                               "  <controlfield tag=\"001\">12345</controlfield>\n"
                                               "  <datafield tag=\"245\" ind1=\"1\" ind2=\"0\">\n"
                                               "    <subfield code=\"a\">A &amp; &lt;B&gt;</subfield>\n"
                                               "    <subfield code=\"b\">Sub</subfield>\n"
                                               "  </datafield>\n"
                                               "</record>\n"));
}

TEST(MarcWriter, WhatARecordCannotHoldIsLeftOutAndTold)
{
    // The title carries an escape byte and a field terminator, bytes that belong to the ISO 2709
    // structure.
    MarcRecord record = sample(QStringLiteral("Line\x1b/break\x1e"));
    // A two-character tag does not fit a three-byte directory entry.
    record.fields.append({QStringLiteral("24"), {}, u' ', u' ', {{u'a', QStringLiteral("bad tag")}}});
    // An indicator outside ASCII.
    record.fields.append({QStringLiteral("500"), {}, u'ł', u' ', {{u'a', QStringLiteral("Note")}}});
    // A data field with no subfields at all.
    record.fields.append({QStringLiteral("650"), {}, u' ', u'7', {}});
    const MarcWriter::Written written = MarcWriter::iso2709(record, MarcEncoding::Utf8);
    ASSERT_TRUE(written.refusal.isEmpty());
    // In the output the title's control bytes are gone, with one blank left between the words, and
    // the next subfield delimiter follows at once.
    EXPECT_TRUE(written.bytes.contains("\x1f" "aLine break\x1f")) << written.bytes.toStdString();
    // The bad indicator is written as a blank, as the two blanks after the terminator show.
    EXPECT_TRUE(written.bytes.contains("\x1e  \x1f" "aNote\x1e"));
    EXPECT_FALSE(written.bytes.contains("bad tag"));
    QStringList tags;
    const std::optional<MarcRecord> back = MarcRecords::fromIso2709(written.bytes);
    ASSERT_TRUE(back);
    for (const MarcRecordField &field : back->fields)
        tags << field.tag;
    // Reading the bytes back shows only the three fields that were kept.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("001"), QStringLiteral("245"), QStringLiteral("500")}));
    // Adjustments come in field order, one for each field that was cleaned or dropped.
    EXPECT_EQ(written.adjustments,
              (QStringList{QStringLiteral("Pole 245: usunięto znaki, których rekord MARC nie może zawierać"),
                           QStringLiteral("Pominięto pole o błędnym znaczniku \"24\""),
                           QStringLiteral("Pole 500: usunięto znaki, których rekord MARC nie może zawierać"),
                           QStringLiteral("Pominięto pole 650 bez podpól")}));
}

TEST(MarcWriter, TooLongForIso2709IsRefused)
{
    MarcRecord record = sample(QString(10000, u'x'));
    // This 245 is 2 indicators, two delimiters with their codes, 10,000 x's, "Sub" and a
    // terminator: 2 + 2 + 10000 + 3 + 1 = 10010. That is beyond the 9999 that the four-digit
    // length in a directory entry can state.
    EXPECT_TRUE(MarcWriter::iso2709(record, MarcEncoding::Utf8).refusal.startsWith(QStringLiteral("Pole 245 ma 10010 bajtów")));
    record = sample();
    // Each 500 is 9,005 bytes, within a directory entry's limit, but twelve of them make 108,060,
    // beyond the 99,999 that the five-digit record length can state.
    for (int i = 0; i < 12; ++i)
        record.fields.append({QStringLiteral("500"), {}, u' ', u' ', {{u'a', QString(9000, u'y')}}});
    EXPECT_FALSE(MarcWriter::iso2709(record, MarcEncoding::Utf8).refusal.isEmpty());
    // MARC XML has no such limit.
    EXPECT_TRUE(MarcWriter::marcXmlRecord(record).refusal.isEmpty());
}

TEST(MarcWriter, RecordWithoutLeaderGetsTheDefault)
{
    MarcRecord record = sample();
    record.leader.clear();
    const MarcWriter::Written written = MarcWriter::iso2709(record, MarcEncoding::Utf8);
    // The default leader differs from the sample's at position 18, which is blank; the length 71
    // and base address 49 are still computed from the fields.
    EXPECT_EQ(written.bytes.left(24), QByteArrayLiteral("00071nam a2200049   4500"));
    EXPECT_EQ(written.adjustments, QStringList{QStringLiteral("Rekord nie miał etykiety: zapisano etykietę domyślną")});
}

TEST(MarcFileWriter, WholeOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.mrc"));
    {
        // The scope closes the file, so "old" is on disk before the writer opens the same path.
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("old");
    }
    {
        MarcFileWriter writer(MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8);
        ASSERT_TRUE(writer.open(path));
        // The record is accepted, but the writer is then destroyed without commit.
        EXPECT_TRUE(writer.add(sample()).refusal.isEmpty());
        // Not committed: the old file stays.
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("old"));
    file.close();
    // The XML layout, with MARC-8 chosen as the encoding; the output below still reads back as
    // MARC XML.
    MarcFileWriter writer(MarcFileWriter::Layout::MarcXml, MarcEncoding::Marc8);
    ASSERT_TRUE(writer.open(path));
    EXPECT_TRUE(writer.add(sample()).refusal.isEmpty());
    EXPECT_TRUE(writer.add(sample(QStringLiteral("Two"))).refusal.isEmpty());
    ASSERT_TRUE(writer.commit());
    // written() counts the committed records, here the two added.
    EXPECT_EQ(writer.written(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The committed file is the head, then the records, then the tail.
    EXPECT_TRUE(xml.startsWith(MarcWriter::marcXmlHead()));
    EXPECT_TRUE(xml.endsWith(MarcWriter::marcXmlTail()));
    EXPECT_EQ(xml.count("<record>"), 2);
    const auto back = MarcRecords::fromMarcXml(xml);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(back->at(1).subfield(QStringLiteral("245"), u'a'), QStringLiteral("Two"));

    MarcFileWriter nowhere(MarcFileWriter::Layout::Iso2709, MarcEncoding::Utf8);
    // A path through folders that do not exist fails at open, and errorString explains why.
    EXPECT_FALSE(nowhere.open(dir.filePath(QStringLiteral("no/such/folder/out.mrc"))));
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

// yaz-marcdump, reading the files back, finds the same fields: its line dump written out by hand.
TEST(MarcWriter, YazMarcdumpReadsBothSetsAndXml)
{
    // Without the tool on the path the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump")).isEmpty())
        GTEST_SKIP() << "yaz-marcdump is not installed";
    QTemporaryDir dir;
    MarcRecord record = sample(QStringLiteral("Łódź i Привет"));
    record.fields.append({QStringLiteral("650"), {}, u' ', u'4', {{u'a', QStringLiteral("Żółw")}}});
    // dump writes content to a file in the temporary folder and runs yaz-marcdump on it with the
    // given arguments. It waits up to ten seconds and returns the standard output in NFC, so
    // output with combining marks compares equal to the composed letters expected.
    const auto dump = [&dir](const QString &name, const QByteArray &content, const QStringList &arguments) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        QProcess yaz;
        yaz.start(QStringLiteral("yaz-marcdump"), arguments + QStringList{path});
        yaz.waitForFinished(10000);
        return QString::fromUtf8(yaz.readAllStandardOutput()).normalized(QString::NormalizationForm_C);
    };
    // Each line is a tag, then the two indicators for data fields, then "$" before each subfield
    // code; a blank line ends the record.
    const QString expected = QStringLiteral("001 12345\n"
                                            "245 10 $a Łódź i Привет $b Sub\n"
                                            "650  4 $a Żółw\n\n");
    const QString utf8 = dump(QStringLiteral("u.mrc"), MarcWriter::iso2709(record, MarcEncoding::Utf8).bytes, {});
    // The base address 61 is 24 + three 12-byte entries + 1. The length 112 adds 6 bytes for 001,
    // 32 for 245 and 12 for 650, plus the record terminator. In UTF-8, "Łódź i Привет" is 22 bytes
    // and "Żółw" is 7.
    EXPECT_EQ(utf8, QStringLiteral("00112nam a2200061 i 4500\n") + expected) << utf8.toStdString();
    const QString marc8 = dump(QStringLiteral("m.mrc"), MarcWriter::iso2709(record, MarcEncoding::Marc8).bytes,
                               {QStringLiteral("-f"), QStringLiteral("MARC-8"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    // Only the fields are compared, since the MARC-8 record's leader differs from the UTF-8 one.
    EXPECT_TRUE(marc8.endsWith(expected)) << marc8.toStdString();
    const QString xml = dump(QStringLiteral("x.xml"),
                             MarcWriter::marcXmlHead() + MarcWriter::marcXmlRecord(record).bytes + MarcWriter::marcXmlTail(),
                             {QStringLiteral("-i"), QStringLiteral("marcxml")});
    // "-i marcxml" reads the input as MARC XML; again only the fields are compared.
    EXPECT_TRUE(xml.endsWith(expected)) << xml.toStdString();
}

} // namespace
