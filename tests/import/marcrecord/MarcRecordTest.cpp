/*
 * Checks the reading side of the MARC code. MarcRecords parses ISO 2709 bytes and MARC XML into
 * MarcRecord values, and decides whether a record is UNIMARC or MARC 21. CatalogueMarc turns a
 * catalogue record's transfer-text variables back into MARC fields and subfields. Problems met
 * while reading are appended as Polish messages to a QStringList the caller passes in, and a
 * failed parse gives an empty optional. kIso is one small two-field record that the first test
 * alters byte by byte; unimarc() builds a record in memory that the format test varies one field
 * at a time.
 */
#include "import/marcrecord/CatalogueMarc.h"
#include "import/marcrecord/MarcRecord.h"

#include "records/model/my_record.h"

#include <gtest/gtest.h>

namespace {

// The ISO 2709 arithmetic behind this leader: 24 leader bytes, two 12-byte directory entries and
// the directory terminator give the base address 49. Field 001 takes 6 bytes ("12345" plus its
// terminator). Field 245 takes 15: two indicators, two delimiters, "aTitle", "bSub" and a
// terminator, so 2 + 2 + 6 + 4 + 1. Then 49 + 6 + 15 + the record terminator = 71.
const QByteArray kIso = QByteArrayLiteral("00071nam a2200049 i 4500"
                                          "001000600000"
                                          "245001500006"
                                          "\x1e"
                                          "12345\x1e"
                                          "10\x1f" "aTitle\x1f" "bSub\x1e"
                                          "\x1d");

TEST(MarcRecords, ReadsIso2709FieldByField)
{
    QStringList problems;
    const std::optional<MarcRecord> record = MarcRecords::fromIso2709(kIso, nullptr, &problems);
    ASSERT_TRUE(record);
    EXPECT_TRUE(problems.isEmpty());
    // The leader is kept exactly as read, with its length and base address.
    EXPECT_EQ(record->leader, QStringLiteral("00071nam a2200049 i 4500"));
    ASSERT_EQ(record->fields.size(), 2);
    // A control field carries its text in data, with blank indicators and no subfields; a data
    // field is the reverse, with empty data and its text in subfields.
    EXPECT_EQ(record->fields[0], (MarcRecordField{QStringLiteral("001"), QStringLiteral("12345"), u' ', u' ', {}}));
    EXPECT_EQ(record->fields[1],
              (MarcRecordField{QStringLiteral("245"), {}, u'1', u'0', {{u'a', QStringLiteral("Title")}, {u'b', QStringLiteral("Sub")}}}));
    // MARC-8 by the leader's blank position 9; a directory entry past the end is told.
    QByteArray marc8 = kIso;
    marc8[9] = ' ';
    // The five bytes of "Title" are swapped for five others, so the directory's length of 15 still
    // matches; the expected text shows each combining byte joined to the letter after it.
    marc8.replace(marc8.indexOf("Title"), 5, QByteArray("\xa1\xe2o d", 5));
    EXPECT_EQ(MarcRecords::fromIso2709(marc8)->subfield(QStringLiteral("245"), u'a'), QStringLiteral("Łó d"));
    QByteArray cut = kIso;
    // Offset 36 is the second directory entry (24 leader bytes plus one 12-byte entry); its new
    // length of 99 runs past the 71-byte record, so field 245 is reported and left out while a
    // record still comes back.
    cut.replace(36, 12, "245009900006");
    ASSERT_TRUE(MarcRecords::fromIso2709(cut, nullptr, &problems));
    EXPECT_EQ(problems, QStringList{QStringLiteral("Pole 245 wykracza poza rekord. Pominięto je")});
    // Four bytes cannot hold a 24-byte leader, so no record comes back.
    EXPECT_FALSE(MarcRecords::fromIso2709("0007"));
    // Twenty-six bytes are longer than a leader, yet they form no record, and the parse still
    // fails.
    EXPECT_FALSE(MarcRecords::fromIso2709("abcdefghijklmnopqrstuvwxyz"));
}

TEST(MarcRecords, ReadsMarcXmlWithOrWithoutNamespace)
{
    // The MARC record sits inside an SRU searchRetrieveResponse, under its own namespace prefix;
    // the reader finds it there.
    const QByteArray document = QByteArrayLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\"><zs:records><zs:record><zs:recordData>"
        "<marc:record xmlns:marc=\"http://www.loc.gov/MARC21/slim\"><marc:leader>00000cam a2200000 a 4500</marc:leader>"
        "<marc:controlfield tag=\"001\">  7 </marc:controlfield>"
        "<marc:datafield tag=\"100\" ind1=\"1\" ind2=\"\"><marc:subfield code=\"a\">Mickiewicz, Adam</marc:subfield></marc:datafield>"
        "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">Pan Tadeusz</marc:subfield>"
        "<marc:subfield code=\"b\">cze" "s\xcc\x81" "c\xcc\x81" "</marc:subfield></marc:datafield>"
        "</marc:record></zs:recordData></zs:record></zs:records></zs:searchRetrieveResponse>");
    const auto records = MarcRecords::fromMarcXml(document);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    const MarcRecord &record = records->front();
    EXPECT_EQ(record.leader, QStringLiteral("00000cam a2200000 a 4500"));
    // Control-field text keeps its leading and trailing blanks.
    EXPECT_EQ(record.fields[0].data, QStringLiteral("  7 "));
    // An empty ind2 attribute is read as a blank indicator.
    EXPECT_EQ(record.fields[1].indicator2, QChar(u' '));
    // Letters with combining marks come out composed.
    EXPECT_EQ(record.subfield(QStringLiteral("245"), u'b'), QStringLiteral("cześć"));
    QString error;
    // An unterminated document gives no records and fills the error text.
    EXPECT_FALSE(MarcRecords::fromMarcXml("<collection><record>", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A UNIMARC record: title in 200, general processing data in 100 $a, no 245.
MarcRecord unimarc()
{
    MarcRecord record;
    record.leader = QStringLiteral("00000nam0 2200000   450 ");
    record.fields.append({QStringLiteral("001"), QStringLiteral("1"), u' ', u' ', {}});
    record.fields.append({QStringLiteral("100"), {}, u' ', u' ', {{u'a', QStringLiteral("20040115d2003    k  y0polb0103    ba")}}});
    record.fields.append({QStringLiteral("200"), {}, u'1', u' ', {{u'a', QStringLiteral("Lalka")}}});
    return record;
}

TEST(MarcRecords, UnimarcIsToldApart)
{
    // Here the leader and the fields both point to UNIMARC.
    EXPECT_EQ(MarcRecords::formatOf(unimarc()), MarcFormat::Unimarc);
    // By the fields alone: a MARC 21 leader, but 100 $a is processing data.
    MarcRecord byFields = unimarc();
    byFields.leader = QStringLiteral("00000nam a2200000 a 4500");
    EXPECT_EQ(MarcRecords::formatOf(byFields), MarcFormat::Unimarc);
    // A MARC 21 record with a field 200 of its own, and one whose 100 is a name.
    MarcRecord marc21 = byFields;
    marc21.fields.append({QStringLiteral("245"), {}, u'1', u'0', {{u'a', QStringLiteral("Lalka")}}});
    // A 245 of its own outweighs the UNIMARC-looking 100 and 200.
    EXPECT_EQ(MarcRecords::formatOf(marc21), MarcFormat::Marc21);
    marc21 = byFields;
    marc21.fields[1].subfields[0].data = QStringLiteral("Prus, Bolesław");
    // Once 100 $a holds a name, the 200 alone no longer makes the record UNIMARC.
    EXPECT_EQ(MarcRecords::formatOf(marc21), MarcFormat::Marc21);
    // The server's word.
    EXPECT_EQ(MarcRecords::formatOf(MarcRecord{}, MarcRecords::unimarcSyntax()), MarcFormat::Unimarc);
    // The kIso bytes, with a MARC 21 leader and a 245, come out as MARC 21.
    EXPECT_EQ(MarcRecords::formatOf(kIso), MarcFormat::Marc21);
}

TEST(CatalogueMarc, ContentValuesBackIntoSubfields)
{
    // Each case pairs a catalogue content string, where "^" followed by a code starts a subfield,
    // with the subfields expected back. Text before any marker becomes $a, and one blank before a
    // marker is dropped. "^^" stands for one literal caret, and a trailing "^" with no code goes.
    // "^a" alone gives an empty $a, and empty content gives no subfields.
    struct Case {
        QString content;
        QList<MarcSubfield> subfields;
    } const cases[] = {
        {QStringLiteral("^aTitle ^bSub"), {{u'a', QStringLiteral("Title")}, {u'b', QStringLiteral("Sub")}}},
        {QStringLiteral("^aTitle^bSub"), {{u'a', QStringLiteral("Title")}, {u'b', QStringLiteral("Sub")}}},
        // Only the one blank the import puts before a marker goes; the last subfield keeps its own.
        {QStringLiteral("^aTwo  ^bend "), {{u'a', QStringLiteral("Two ")}, {u'b', QStringLiteral("end ")}}},
        {QStringLiteral("^aRabat 50% dla ^^ członków"), {{u'a', QStringLiteral("Rabat 50% dla ^ członków")}}},
        {QStringLiteral("No code ^bSub"), {{u'a', QStringLiteral("No code")}, {u'b', QStringLiteral("Sub")}}},
        {QStringLiteral("Plain"), {{u'a', QStringLiteral("Plain")}}},
        {QStringLiteral("^a"), {{u'a', QString()}}},
        {QStringLiteral("^aEnd^"), {{u'a', QStringLiteral("End")}}},
        {QString(), {}},
    };
    // The content is printed on failure so that the failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(CatalogueMarc::subfieldsOfContent(c.content), c.subfields) << c.content.toStdString();
}

TEST(CatalogueMarc, RecordBackIntoFields)
{
    // Variables are separated by "\r". L holds the leader; a "*" marks control field 001. For data
    // fields, A and B give the two indicators and Z the content, and the numbers after the dot
    // give the occurrence.
    const my_record record = my_record::parse_transfer_text(QStringLiteral(
        "L.1=?????nam a22????? i 4500\r"
        "*001Z.1.1.1.1=U12\r"
        "650Z.1.1.2.1=^aPoezja\r"
        "245A.1.1.1.1=1\r245B.1.1.1.1=0\r245Z.1.1.1.1=^aPan Tadeusz ^cAdam Mickiewicz.\r"
        "100A.1.1.1.1=1\r100Z.1.1.1.1=^aMickiewicz, Adam\r"
        "650B.1.1.1.1=4\r650Z.1.1.1.1=^aEpopeja\r"
        "700A.1.1.1.1=1\r"
        "DOK_IDO=VESK #12\r#stan=1\r"
        "008A.1.1.1.1=0\r"
        "008Z.1.1.1.1=240115s1834    pl            000 1 pol d"));
    QStringList notes;
    const MarcRecord marc = CatalogueMarc::fromCatalogueRecord(record, &notes);
    // The leader passes through with its "?" placeholders untouched.
    EXPECT_EQ(marc.leader, QStringLiteral("?????nam a22????? i 4500"));
    QStringList tags;
    for (const MarcRecordField &field : marc.fields)
        tags << field.tag;
    // Fields come out in tag order, and within 650 by occurrence. 650Z.1.1.1.1 (Epopeja) comes
    // before 650Z.1.1.2.1 (Poezja), though the text lists Poezja first.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("001"), QStringLiteral("008"), QStringLiteral("100"), QStringLiteral("245"),
                                 QStringLiteral("650"), QStringLiteral("650")}));
    EXPECT_EQ(marc.fields[0].data, QStringLiteral("U12"));
    EXPECT_EQ(marc.fields[3], (MarcRecordField{QStringLiteral("245"), {}, u'1', u'0',
                                         {{u'a', QStringLiteral("Pan Tadeusz")}, {u'c', QStringLiteral("Adam Mickiewicz.")}}}));
    // No 650A was given, so the first indicator is blank; 650B supplies the 4.
    EXPECT_EQ(marc.fields[4], (MarcRecordField{QStringLiteral("650"), {}, u' ', u'4', {{u'a', QStringLiteral("Epopeja")}}}));
    EXPECT_EQ(marc.fields[5].subfields, (QList<MarcSubfield>{{u'a', QStringLiteral("Poezja")}}));
    // 008 is still written despite its stray indicator. The 700, which has an indicator but no
    // content, is dropped. Of the two variables that are not fields, only DOK_IDO is named.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("Pole kontrolne 008 nie ma wskaźników; pominięto je"),
                                  QStringLiteral("Pole 700 (wystąpienie 1) nie ma treści; pominięto je"),
                                  QStringLiteral("Pominięto zmienne, które nie są polami MARC 21: DOK_IDO")}));
}

TEST(CatalogueMarc, HeadingKeptUnder100GoesBackToItsTag)
{
    // 100R holds the tag the heading really has, so this 100 is written back as a 110, with 100A
    // as its first indicator.
    const my_record record = my_record::parse_transfer_text(
        QStringLiteral("100R.1.1.1.1=110\r100A.1.1.1.1=2\r100Z.1.1.1.1=^aKomitet Redakcyjny\r245Z.1.1.1.1=^aT"));
    const MarcRecord marc = CatalogueMarc::fromCatalogueRecord(record);
    ASSERT_EQ(marc.fields.size(), 2);
    EXPECT_EQ(marc.fields[0], (MarcRecordField{QStringLiteral("110"), {}, u'2', u' ', {{u'a', QStringLiteral("Komitet Redakcyjny")}}}));
    QStringList notes;
    // An R value that is not a tag gets the R variable itself reported as no MARC 21 field.
    CatalogueMarc::fromCatalogueRecord(my_record::parse_transfer_text(QStringLiteral("100R.1.1.1.1=xyz\r100Z.1.1.1.1=^aA")), &notes);
    EXPECT_EQ(notes, QStringList{QStringLiteral("Pominięto zmienne, które nie są polami MARC 21: 100R.1.1.1.1")});
}

} // namespace
