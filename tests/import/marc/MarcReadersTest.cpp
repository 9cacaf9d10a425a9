// The readers of MARC 21 files over records written out byte by byte: where each field is read
// from, what lies between records, broken leaders and directories, the text layout and MARC XML.
#include "import/marc/FieldStore.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"

#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Variables = std::vector<std::pair<QString, QString>>;

// 245 stored before 001 in the data, the directory listing 001 first: each field must be read
// where its starting position says.
const QByteArray kOutOfOrder = QByteArray("00071nam  2200049   4500"
                                          "001000600015"
                                          "245001500000"
                                          "\x1e"
                                          "10\x1f" "aTitle\x1f" "bSub\x1e"
                                          "12345\x1e"
                                          "\x1d");

const Variables kOutOfOrderVariables{{QStringLiteral("L.1"), QStringLiteral("?????nam  22?????   4500")},
                                     {QStringLiteral("001Z.1.1.1.1"), QStringLiteral("12345")},
                                     {QStringLiteral("245A.1.1.1.1"), QStringLiteral("1")},
                                     {QStringLiteral("245B.1.1.1.1"), QStringLiteral("0")},
                                     {QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aTitle ^bSub")}};

// Flattens a record into (name, value) pairs in the order fields() gives them, so whole records
// can be compared with EXPECT_EQ.
Variables variablesOf(const my_record &record)
{
    Variables out;
    for (const auto &field : record.fields())
        out.emplace_back(field->name(), field->value());
    return out;
}

// Everything one read() yields: the records in file order, every message from either callback, and
// the error text that create() may fill.
struct Reading {
    std::vector<Variables> records;
    QStringList messages;
    QString error;
};

// Reads all of bytes in the given layout. An empty charset passes no decoder at all, which leaves
// the character set to what each record's leader declares; the tests with leader position 9 set to
// blank or 'a' rely on this.
Reading read(MarcReader::Layout layout, const QByteArray &bytes, const QString &charset = QStringLiteral("utf8"),
             ReaderOptions options = {})
{
    Reading reading;
    std::unique_ptr<PieceDecoder> decoder = charset.isEmpty() ? nullptr : PieceDecoder::forCharsetName(charset);
    // The same collector is given for both callbacks, so messages of either kind land in one list
    // in the order they were raised.
    const auto report = [&reading](const QString &message) { reading.messages << message; };
    std::unique_ptr<MarcReader> reader = MarcReader::create(layout, bytes, options, decoder.get(), {report, report}, &reading.error);
    // create() gave no reader, so the Reading holds only the error and no records.
    if (!reader)
        return reading;
    // next() returns an empty optional once no further record can be found, which ends the loop.
    while (std::optional<my_record> record = reader->next())
        reading.records.push_back(variablesOf(*record));
    return reading;
}

} // namespace

// The directory lists 001 first, yet 245 comes first in the data, so reading the fields in data
// order would give the wrong contents.
TEST(Iso2709Reader, ReadsEachFieldWhereTheDirectorySaysItStarts)
{
    const Reading reading = read(MarcReader::Layout::Iso2709, kOutOfOrder);
    ASSERT_EQ(reading.records.size(), 1u);
    EXPECT_EQ(reading.records[0], kOutOfOrderVariables);
    EXPECT_TRUE(reading.messages.isEmpty()) << reading.messages.join(u'\n').toStdString();
}

// Each case gives the bytes, how many copies of kOutOfOrder must come out, and the exact messages.
// Filler such as NUL, line ends, blanks, 0x1A and a spare record terminator passes silently.
// Foreign bytes and a truncated tail are reported.
TEST(Iso2709Reader, SkipsWhatLiesBetweenRecords)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int records;
        QStringList messages;
    } cases[] = {
        {"filler between and after", kOutOfOrder + QByteArray("\0\n\r \x1a\x1d", 6) + kOutOfOrder + "\n\x1a", 2, {}},
        {"a doubled record terminator", kOutOfOrder + "\x1d" + kOutOfOrder, 2, {}},
        {"junk", QByteArray("XYZ") + kOutOfOrder, 1, {QStringLiteral("Pominięto 3 bajtów nienależących do żadnego rekordu (od bajtu 0)")}},
        {"a record cut short at the end", kOutOfOrder + "00071nam", 1,
         {QStringLiteral("Pominięto niepełny rekord na końcu pliku (8 bajtów)")}},
    };
    for (const Case &c : cases) {
        const Reading reading = read(MarcReader::Layout::Iso2709, c.bytes);
        ASSERT_EQ(int(reading.records.size()), c.records) << c.name;
        for (const Variables &record : reading.records)
            EXPECT_EQ(record, kOutOfOrderVariables) << c.name;
        EXPECT_EQ(reading.messages, c.messages) << c.name;
    }
}

// A second record like the first, its own control number.
QByteArray second()
{
    QByteArray record = kOutOfOrder;
    // Offset 64 is the base address 49 plus the 15 bytes of field 245, which is where the five
    // digits of 001 start. The length and the directory stay valid.
    record.replace(64, 5, "67890");
    return record;
}

// Damage in one record must not cost the next one. Every whole record must read the same as if
// nothing were damaged, and each damaged one carries its own damage() text.
TEST(Iso2709Reader, ResynchronisesAfterDamageAndKeepsEveryWholeRecord)
{
    const QByteArray two = second();
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList controlNumbers; // of the records read, in order
        QStringList damaged;        // the damage() of each, empty for a whole one
        QStringList messages;
        // Expected fragmentsSkipped(): records with a leader but no fields.
        int fragments = 0;
        // Expected bytesSkipped(): every byte that lay outside any record.
        qsizetype junk = 0;
    } cases[] = {
        {"a length too long", QByteArray(kOutOfOrder).replace(0, 5, "00099") + two, {"12345", "67890"}, {"", ""},
         {QStringLiteral("Błędna długość rekordu w etykiecie (00099); rekord kończy się po 71 bajtach")}},
        {"a length too short", QByteArray(kOutOfOrder).replace(0, 5, "00060") + two, {"12345", "67890"}, {"", ""},
         {QStringLiteral("Błędna długość rekordu w etykiecie (00060); rekord kończy się po 71 bajtach")}},
        {"a length that is no number", QByteArray(kOutOfOrder).replace(0, 5, "abcde") + two, {"12345", "67890"}, {"", ""},
         {QStringLiteral("Błędna długość rekordu w etykiecie (abcde); rekord kończy się po 71 bajtach")}},
        {"a base address that is no number", QByteArray(kOutOfOrder).replace(12, 5, "0004x") + two, {"12345", "67890"}, {"", ""},
         {QStringLiteral("Błędny adres danych w etykiecie rekordu; przyjęto 49, jak wynika z katalogu rekordu")}},
        // The data of the first record is cut off after its first field: the second record begins
        // where the rest should be.
        {"a record cut short by the next", kOutOfOrder.left(64) + two, {"", "67890"},
         {QStringLiteral("rekord jest niepełny, brak jego końca w pliku"), ""},
         {QStringLiteral("Rekord jest niepełny: brak jego końca w pliku (od bajtu 0)"),
          QStringLiteral("Pole 001 wykracza poza rekord. Pominięto je")}},
        {"a record cut short by the file's end", two + kOutOfOrder.left(64), {"67890", ""},
         {"", QStringLiteral("rekord jest niepełny, brak jego końca w pliku")},
         {QStringLiteral("Rekord jest niepełny: brak jego końca w pliku (od bajtu 71)"),
          QStringLiteral("Pole 001 wykracza poza rekord. Pominięto je")}},
        {"a leader alone", QByteArray("00026nam  2200025   4500\x1e\x1d") + two, {"67890"}, {""},
         {QStringLiteral("Pominięto 1 fragment rekordu bez pól (od bajtu 0)")}, 1},
        {"bytes before the leader, digits among them", QByteArray("00071") + kOutOfOrder + "junk 12345678 junk" + two, {"12345", "67890"}, {"", ""},
         {QStringLiteral("Pominięto 5 bajtów nienależących do żadnego rekordu (od bajtu 0)"),
          QStringLiteral("Pominięto 16 bajtów nienależących do żadnego rekordu (od bajtu 76)")},
         0, 21},
    };
    for (const Case &c : cases) {
        QStringList messages;
        const auto report = [&messages](const QString &message) { messages << message; };
        const std::unique_ptr<PieceDecoder> decoder = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
        QString error;
        std::unique_ptr<MarcReader> reader = MarcReader::create(MarcReader::Layout::Iso2709, c.bytes, {}, decoder.get(), {report, report}, &error);
        QStringList controlNumbers, damaged;
        // damage() is asked right after each next(), so it describes the record just returned.
        while (std::optional<my_record> record = reader->next()) {
            controlNumbers << record->get_value(QStringLiteral("001Z.1.1.1.1"));
            damaged << reader->damage();
            // What was read of a whole record is the whole record.
            if (reader->damage().isEmpty()) {
                EXPECT_EQ(record->get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aTitle ^bSub")) << c.name;
            }
        }
        EXPECT_EQ(controlNumbers, c.controlNumbers) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        // Both counters are read after the loop, when they cover the whole input.
        EXPECT_EQ(reader->fragmentsSkipped(), c.fragments) << c.name;
        EXPECT_EQ(reader->bytesSkipped(), c.junk) << c.name;
    }
}

// recordOffset() counts from the start of the input, not from the end of the previous record. The
// "\n" at byte 71 pushes the second record to 72.
TEST(Iso2709Reader, SaysWhereEachRecordBegins)
{
    const QByteArray bytes = kOutOfOrder + "\n" + second();
    const std::unique_ptr<PieceDecoder> decoder = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
    // No callbacks and a null error pointer: the reader must work without anyone to report to.
    std::unique_ptr<MarcReader> reader = MarcReader::create(MarcReader::Layout::Iso2709, bytes, {}, decoder.get(), {}, nullptr);
    QList<qsizetype> offsets;
    while (reader->next())
        offsets << reader->recordOffset();
    EXPECT_EQ(offsets, (QList<qsizetype>{0, 72}));
}

// A directory of 2001 twelve-byte entries of zeros is a structure error. It is reported once, and
// no field comes of it.
TEST(Iso2709Reader, ADirectoryOfMoreThan2000EntriesIsReported)
{
    // 2001 entries: base address 25 + 2001 × 12 = 24037; no data.
    QByteArray record = QByteArray("24038nam  2224037   4500") + QByteArray(2001 * 12, '0') + "\x1e\x1d";
    const Reading reading = read(MarcReader::Layout::Iso2709, record);
    ASSERT_EQ(reading.records.size(), 1u);
    // Only the leader variable L.1 is left.
    EXPECT_EQ(reading.records[0].size(), 1u);
    EXPECT_EQ(reading.messages, QStringList{QStringLiteral("Za dużo pól rekordu (2001). Prawdopodobnie błąd struktury pliku!")});
}

TEST(Iso2709Reader, ADirectoryEndedBySubfieldDelimiterCostsNoData)
{
    QByteArray record = kOutOfOrder;
    // Offset 48 is the byte after the 24 leader and 24 directory bytes. A subfield delimiter there
    // still ends the directory, and the data at base 49 is read unchanged.
    record[48] = '\x1f'; // the directory's terminator
    const Reading reading = read(MarcReader::Layout::Iso2709, record);
    ASSERT_EQ(reading.records.size(), 1u);
    EXPECT_EQ(reading.records[0], kOutOfOrderVariables);
}

// Leader position 9 is blank, which declares MARC-8. The 12 data bytes are 2 indicators, a
// delimiter, "a", three two-byte UTF-8 letters and "d", plus a terminator. With base 37 this gives
// a length of 37 + 12 + 1 = 50.
TEST(Iso2709Reader, WarnsOnceWhenTheBytesContradictTheCharacterSet)
{
    // "Łódź" in UTF-8 in a record whose leader declares MARC-8.
    const QByteArray record = QByteArray("00050nam  2200037   4500"
                                         "245001200000"
                                         "\x1e"
                                         "00\x1f" "a\xc5\x81\xc3\xb3" "d\xc5\xba\x1e"
                                         "\x1d");
    // The record is doubled and no charset is given, so the leader decides. Both records are read,
    // but the mismatch is reported only once for the whole input.
    const Reading reading = read(MarcReader::Layout::Iso2709, record + record, QString());
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.messages, QStringList{QStringLiteral("znaki są zapisane w UTF-8, a czytane jako MARC-8")});
    // Read as UTF-8 it is what the bytes say, with nothing to warn of.
    const Reading asUtf8 = read(MarcReader::Layout::Iso2709, record);
    EXPECT_EQ(asUtf8.records[0].back().second, QStringLiteral("^aŁódź"));
    EXPECT_TRUE(asUtf8.messages.isEmpty());
}

// The field's 35 bytes follow a 37-byte base, and with the record terminator this makes the length
// 73. Reading stops at the field terminator even though an escape sequence is still open.
TEST(Iso2709Reader, AMarc8EscapeCutOffAtTheEndOfAFieldEndsTheField)
{
    // An escape into another set, then junk and a diacritic with nothing after it.
    const QByteArray field = QByteArray::fromHex("31301f61506a1f639a61286e7cf545eaca0f62ab1f61661f61776971619e8f1b78ef") + "\x1e";
    const QByteArray record = QByteArray("00073nam  2200037   4500"
                                         "245003500000"
                                         "\x1e")
                              + field + "\x1d";
    const Reading reading = read(MarcReader::Layout::Iso2709, record, QStringLiteral("marc8"));
    ASSERT_EQ(reading.records.size(), 1u);
    EXPECT_TRUE(reading.records[0].back().second.startsWith(QStringLiteral("^aPj ^c"))) << reading.records[0].back().second.toStdString();
    // The unfinished sequence at the field's end becomes U+FFFD instead of swallowing the
    // terminator or the bytes that follow.
    EXPECT_TRUE(reading.records[0].back().second.endsWith(QChar(0xFFFD)));
}

namespace {

// One record of data fields with blank indicators and the given contents, in MARC-8 (leader 09
// blank), its directory worked out.
QByteArray marc8Record(const std::vector<std::pair<QByteArray, QByteArray>> &fields)
{
    // The directory entries, 12 bytes each: tag, a four-digit field length and a five-digit start
    // offset within the data.
    QByteArray directory;
    QByteArray data;
    for (const auto &[tag, content] : fields) {
        // Two blank indicators, the content and a field terminator. For content "\x1f" "aA" this
        // gives 6 bytes.
        const QByteArray field = "  " + content + "\x1e";
        directory += tag + QByteArray::number(field.size()).rightJustified(4, '0') + QByteArray::number(data.size()).rightJustified(5, '0');
        data += field;
    }
    // Base address: 24 leader bytes, the directory and its terminator. With one field this is 24 +
    // 12 + 1 = 37, and a 6-byte field then gives a length of 37 + 6 + 1 = 44.
    const int base = 24 + int(directory.size()) + 1;
    const int length = base + int(data.size()) + 1;
    return QByteArray::number(length).rightJustified(5, '0') + "nam  22" + QByteArray::number(base).rightJustified(5, '0') + "   4500"
           + directory + "\x1e" + data + "\x1d";
}

} // namespace

// Each case becomes its own field, with tags from 500 upward, so a set left open at the end of one
// field would show in the next one's value.
TEST(Iso2709Reader, Marc8EscapesIntoOtherSetsOfOneByteACharacter)
{
    // Each field begins in ASCII and ANSEL whatever set the one before it ended in.
    const struct {
        QByteArray content;
        QString value;
    } cases[] = {
        {"\x1f" "ax\x1b" "p1\x1b" "s", QStringLiteral("^ax\u00b9")},                         // superscript one
        {"\x1f" "aH\x1b" "b2\x1b" "sO", QStringLiteral("^aH\u2082O")},                       // subscript two
        {"\x1f" "a\x1b" "ga\x1b" "s-\x1b" "gb\x1b" "s", QStringLiteral("^a\u03b1-\u03b2")}, // Greek symbols
        {"\x1f" "a\x1b(NA\x1b(B \xe2" "e", QStringLiteral("^a\u0430 \u00e9")},              // Cyrillic, back, an acute e
        {"\x1f" "a\x1b(NA", QStringLiteral("^a\u0430")},                                      // the field ends in Cyrillic
        {"\x1f" "aA", QStringLiteral("^aA")},
    };
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    for (const auto &c : cases)
        fields.emplace_back(QByteArray::number(500 + int(fields.size())), c.content);
    const Reading reading = read(MarcReader::Layout::Iso2709, marc8Record(fields), QStringLiteral("marc8"));
    ASSERT_EQ(reading.records.size(), 1u);
    // One more entry than there are cases, for the leader variable L.1, which is why value i is
    // looked up at index i + 1.
    ASSERT_EQ(reading.records[0].size(), std::size(cases) + 1) << reading.messages.join(u'\n').toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reading.records[0][i + 1].second, cases[i].value) << i;
    EXPECT_TRUE(reading.messages.isEmpty()) << reading.messages.join(u'\n').toStdString();
}

// Leader position 9 is 'a', so with no charset given the bytes are read as UTF-8. The field is 8
// bytes, and 37 + 8 + 1 = 46.
TEST(Iso2709Reader, ComposesLettersWrittenWithCombiningMarks)
{
    // "é" written as e and a combining acute accent (UTF-8 CC 81).
    const QByteArray record = QByteArray("00046nam a2200037   4500"
                                         "100000800000"
                                         "\x1e"
                                         "1 \x1f" "ae\xcc\x81\x1e"
                                         "\x1d");
    const Reading reading = read(MarcReader::Layout::Iso2709, record, QString());
    ASSERT_EQ(reading.records.size(), 1u);
    // The letter and the combining accent come out as the one precomposed character U+00E9.
    EXPECT_EQ(reading.records[0].back(), std::make_pair(QStringLiteral("100Z.1.1.1.1"), QStringLiteral("^a\u00e9")));
}

TEST(TextReader, ReadsTheLayoutOfTheRejectedRecordsFile)
{
    // Each line holds a three-character tag, two indicator characters and the content. "%"
    // followed by a letter starts a subfield, "%%" is a literal percent and "%#" with two hex
    // digits gives that byte. A line that opens with five blanks continues the previous field, and
    // an empty line ends a record.
    const QByteArray text = "x\n"
                            "LDR  %a?????nam  22?????   4500\n"
                            "001  %a12345\n"
                            "24510%aTitle with 100%% %bSub\n"
                            "     continued%#1Bend\n"
                            "650 0%aCats\n"
                            "650 0%aDogs\n"
                            "\n"
                            "LDR  %a?????nam  22?????   4500\n"
                            "245  %aSecond\n";
    const Reading reading = read(MarcReader::Layout::Text, text);
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.records[0], (Variables{{QStringLiteral("L.1"), QStringLiteral("?????nam  22?????   4500")},
                                             {QStringLiteral("001Z.1.1.1.1"), QStringLiteral("12345")},
                                             {QStringLiteral("245A.1.1.1.1"), QStringLiteral("1")},
                                             {QStringLiteral("245B.1.1.1.1"), QStringLiteral("0")},
                                             // a continuation line goes on without a blank
                                             {QStringLiteral("245Z.1.1.1.1"),
                                              QStringLiteral("^aTitle with 100% ^bSubcontinued\x1b" "end")},
                                             {QStringLiteral("650B.1.1.1.1"), QStringLiteral("0")},
                                             {QStringLiteral("650Z.1.1.1.1"), QStringLiteral("^aCats")},
                                             {QStringLiteral("650B.1.1.2.1"), QStringLiteral("0")},
                                             {QStringLiteral("650Z.1.1.2.1"), QStringLiteral("^aDogs")}}));
    // The last record ends at the end of the text with no empty line after it and is still
    // returned.
    EXPECT_EQ(reading.records[1].back(), std::make_pair(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aSecond")));
}

// The leader is kept exactly as written, its length and base address included, unlike the masked
// leaders of the binary reader.
TEST(MarcXmlReader, ReadsWhatRealFilesHold)
{
    // No declaration, a namespace prefix, a character reference, a single record as the root.
    const QByteArray single = "<marc:record xmlns:marc=\"http://www.loc.gov/MARC21/slim\">"
                              "<marc:leader>00000nam a2200000 a 4500</marc:leader>"
                              "<marc:controlfield tag=\"001\">a</marc:controlfield>"
                              "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"\">"
                              "<marc:subfield code=\"a\">&#321;&#243;d&#378; &amp; okolice</marc:subfield>"
                              "<marc:subfield code=\"b\">e&#769;</marc:subfield></marc:datafield>"
                              "</marc:record>";
    const Reading reading = read(MarcReader::Layout::MarcXml, single);
    ASSERT_EQ(reading.records.size(), 1u);
    // ind2="" gives no 245B variable. The entity for a combining acute after "e" is composed to é,
    // as in the binary reader.
    EXPECT_EQ(reading.records[0], (Variables{{QStringLiteral("L.1"), QStringLiteral("00000nam a2200000 a 4500")},
                                             {QStringLiteral("001Z.1.1.1.1"), QStringLiteral("a")},
                                             {QStringLiteral("245A.1.1.1.1"), QStringLiteral("1")},
                                             {QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aŁódź & okolice ^b\u00e9")}}));

    // Elements are recognised by the default namespace without a prefix, and an XML declaration
    // may come first.
    const QByteArray collection = "<?xml version=\"1.0\"?><collection xmlns=\"http://www.loc.gov/MARC21/slim\">"
                                  "<datafield tag=\"245\"><subfield code=\"a\">stray</subfield></datafield>"
                                  "<record><datafield tag=\"650\" ind2=\"0\"><subfield code=\"a\">A</subfield></datafield>"
                                  "<datafield tag=\"650\" ind2=\"0\"><subfield code=\"a\">B</subfield></datafield></record>"
                                  "</collection>";
    const Reading two = read(MarcReader::Layout::MarcXml, collection);
    ASSERT_EQ(two.records.size(), 1u);
    EXPECT_EQ(two.records[0].back(), std::make_pair(QStringLiteral("650Z.1.1.2.1"), QStringLiteral("^aB")));
    // The 245 outside any record is reported and dropped, while the record after it is still read.
    EXPECT_EQ(two.messages, QStringList{QStringLiteral("Element \"datafield\" poza rekordem został pominięty")});
}

// In all three layouts a literal "^" in the data is written as "^^", so it cannot be taken for a
// subfield marker.
TEST(MarcReaders, WriteTheMarkerCharacterOfTheDataTwice)
{
    // "^" in the data is not a subfield: the record holds it doubled, as the marker editor reads it.
    const QString expected = QStringLiteral("^aRabat 50% dla ^^ członków ^b^^");
    const QByteArray iso = QByteArray("00072nam a2200037   4500"
                                      "500003400000"
                                      "\x1e"
                                      "  \x1f" "aRabat 50% dla ^ cz\xc5\x82onk\xc3\xb3w\x1f" "b^\x1e"
                                      "\x1d");
    // In the text layout "%%" stands for the literal "%" that the other two layouts write plainly.
    const QByteArray text = "LDR  %a?????nam a22?????   4500\n"
                            "500  %aRabat 50%% dla ^ cz\xc5\x82onk\xc3\xb3w %b^\n";
    const QByteArray xml = "<record><leader>00000nam a2200000   4500</leader>"
                           "<datafield tag=\"500\" ind1=\" \" ind2=\" \"><subfield code=\"a\">Rabat 50% dla ^ cz\xc5\x82onk\xc3\xb3w</subfield>"
                           "<subfield code=\"b\">^</subfield></datafield></record>";
    for (const auto &[layout, bytes] : {std::pair{MarcReader::Layout::Iso2709, iso}, std::pair{MarcReader::Layout::Text, text},
                                        std::pair{MarcReader::Layout::MarcXml, xml}}) {
        const Reading reading = read(layout, bytes);
        ASSERT_EQ(reading.records.size(), 1u) << int(layout);
        EXPECT_EQ(reading.records[0].back(), std::make_pair(QStringLiteral("500Z.1.1.1.1"), expected)) << int(layout);
        EXPECT_TRUE(reading.messages.isEmpty()) << reading.messages.join(u'\n').toStdString();
    }
}

// Every file is read twice per charset and option: once through next() and the encode lambda, and
// once through nextLines(). The bytes produced and the messages raised must match.
TEST(Iso2709Reader, LinesWrittenFromTheBytesAreTheLinesOfTheVariables)
{
    // Every ISO 2709 file of the tests, in the set its leaders declare and in UTF-8, MARC-8 and
    // Windows-1250: nextLines gives what next() and an encoder of the variables give, whether it
    // writes a record from its bytes or not.
    const QString folder = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/");
    const QStringList files{QStringLiteral("camel.usmarc"),    QStringLiteral("cameleof.usmarc"),   QStringLiteral("filler.usmarc"),
                            QStringLiteral("baddir.usmarc"),   QStringLiteral("marc4.marc"),        QStringLiteral("makrbrkr.mrc"),
                            QStringLiteral("marc7.marc"),      QStringLiteral("cyrillic.marc"),     QStringLiteral("utf8.marc"),
                            QStringLiteral("marc0.marc"),      QStringLiteral("marccol1.u8.marc"),  QStringLiteral("damaged-lengths.mrc"),
                            QStringLiteral("damaged-junk.mrc"), QStringLiteral("damaged-cut.mrc"), QStringLiteral("damaged-base.mrc")};
    // Writes one "name=value" line per variable and an empty line after each record. nextLines()
    // is handed the same function, so both paths share one output format.
    const auto encode = [](const VariableList &variables, QByteArray &out) {
        for (const VariableList::Variable &variable : variables.variables())
            out += (variable.name + u'=' + variable.value + u'\n').toUtf8();
        out += '\n';
    };
    // A "^" of the data and a control field whose codes stay, beside the files' own records.
    const QByteArray extra = QByteArray("00072nam a2200037   4500"
                                        "500003400000"
                                        "\x1e"
                                        "  \x1f" "aRabat 50% dla ^ cz\xc5\x82onk\xc3\xb3w\x1f" "b^\x1e"
                                        "\x1d");
    // An empty string gives no decoder, so each record is read in the set its leader declares.
    for (const QString &charset : {QString(), QStringLiteral("utf8"), QStringLiteral("marc8"), QStringLiteral("cp1250")}) {
        for (const bool keepCodes : {false, true}) {
            for (const QString &name : files) {
                QFile file(folder + name);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
                const QByteArray bytes = file.readAll() + extra;
                std::unique_ptr<PieceDecoder> decoder = charset.isEmpty() ? nullptr : PieceDecoder::forCharsetName(charset);
                ReaderOptions options;
                // Runs every file with control subfields both removed and kept.
                options.removeControlSubfields = !keepCodes;
                QStringList viaVariables, viaLines;
                // Builds a collector for the given list. Each reader gets its own list, so their
                // messages can be compared.
                const auto keep = [](QStringList &into) { return [&into](const QString &message) { into << message; }; };
                auto slow = MarcReader::create(MarcReader::Layout::Iso2709, bytes, options, decoder.get(), {keep(viaVariables), keep(viaVariables)}, nullptr);
                auto fast = MarcReader::create(MarcReader::Layout::Iso2709, bytes, options, decoder.get(), {keep(viaLines), keep(viaLines)}, nullptr);
                QByteArray expected, lines;
                VariableList variables;
                while (slow->next(variables))
                    encode(variables, expected);
                // nextLines() appends to lines by itself; the loop only runs it until it reports
                // nothing more.
                while (fast->nextLines(lines, encode)) {
                }
                EXPECT_EQ(lines, expected) << name.toStdString() << " " << charset.toStdString() << " " << keepCodes;
                EXPECT_EQ(viaLines, viaVariables) << name.toStdString();
            }
        }
    }
}

// The first record is complete, but the file breaks off in the second. No record is returned at
// all, and the error text starts with the fixed prefix checked below.
TEST(MarcXmlReader, AFileThatIsNotWellFormedIsRefusedWhole)
{
    const Reading reading = read(MarcReader::Layout::MarcXml, "<collection><record><leader>x</leader></record><record>");
    EXPECT_TRUE(reading.records.empty());
    EXPECT_TRUE(reading.error.startsWith(QStringLiteral("Błąd pliku źródłowego: "))) << reading.error.toStdString();
}
