// Copy cataloguing's duplicate check: the identifiers of a record, the look-up and its
// confirmation over a catalogue of records held here, the two records side by side, and the
// development server's catalogue asked for real, with a replace that leaves no old field.
#include "import/duplicates/DuplicateFinder.h"
#include "import/duplicates/RecordComparison.h"
#include "import/duplicates/ServerCatalogueLookup.h"

#include "import/charset/SharedConverters.h"
#include "import/marc/Iso2709Record.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Builds a record from name and value pairs, set in the given order. Names are as the record
// stores them, such as "L.1" for the leader or "245Z.1.1.1.1".
my_record recordOf(std::initializer_list<std::pair<const char *, const char *>> variables)
{
    my_record record;
    for (const auto &[name, value] : variables)
        record.set_value(QString::fromUtf8(name), QString::fromUtf8(value));
    return record;
}

// A catalogue held here: the queries it is asked and what each finds, and its records.
class HeldCatalogue : public CatalogueLookup
{
public:
    // Tests change criteriaNames between finds to steer which criterion a query uses.
    QStringList criteria() override { return criteriaNames; }
    // Records every query in asked and returns at most most numbers. A query with nothing in found
    // gives an empty list, never nullopt, so this look-up never fails.
    std::optional<QStringList> find(const QString &query, int most, QString *) override
    {
        asked << query;
        return found.value(query).mid(0, most);
    }
    // Returns a copy built field by field, so a caller changing it leaves the held record alone.
    // An unknown number sets the message and returns nullopt.
    std::optional<my_record> read(const QString &number, QString *error) override
    {
        const auto held = records.find(number);
        if (held == records.end()) {
            *error = QStringLiteral("Brak rekordu ") + number;
            return std::nullopt;
        }
        my_record copy;
        for (const auto &field : held->second.fields())
            copy.set_value(field->name(), field->value());
        return copy;
    }
    // Replacing is not exercised against this catalogue; a default Stored is returned.
    Stored replace(const QString &, const my_record &, bool) override { return {}; }

    QStringList criteriaNames{QStringLiteral("Autor"), QStringLiteral("Numer")};
    QHash<QString, QStringList> found;
    std::map<QString, my_record> records;
    QStringList asked;
};

} // namespace

TEST(IncomingIdentifiers, AreTheNumbersAsSearchedAndAsCompared)
{
    // The identifiers come out in field order. Searched keeps subfield a as written, trimmed and
    // without qualifiers such as "(paper)" or ^c. Compared drops hyphens and raises x to X. 001
    // takes its agency from 003, and the second 020's ^z is not taken.
    const my_record record = recordOf({{"001Z.1.1.1.1", " ocm12345 "},
                                       {"003Z.1.1.1.1", "OCoLC"},
                                       {"010Z.1.1.1.1", "^a   00020737 "},
                                       {"020Z.1.1.1.1", "^a0-471-38314-7 (paper) ^c$35"},
                                       {"020Z.1.1.2.1", "^z9999999999 ^a047138315x"},
                                       {"022Z.1.1.1.1", "^a1234-5678"}});
    const std::vector<RecordIdentifier> identifiers = identifiersOf(record);
    struct Expected {
        const char *tag, *searched, *compared, *agency;
    } expected[] = {{"001", "ocm12345", "ocm12345", "OCoLC"},
                    {"010", "00020737", "00020737", ""},
                    {"020", "0-471-38314-7", "0471383147", ""},
                    {"020", "047138315x", "047138315X", ""},
                    {"022", "1234-5678", "12345678", ""}};
    ASSERT_EQ(identifiers.size(), std::size(expected));
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        EXPECT_EQ(identifiers[i].tag, QString::fromLatin1(expected[i].tag)) << i;
        EXPECT_EQ(identifiers[i].searched, QString::fromLatin1(expected[i].searched)) << i;
        EXPECT_EQ(identifiers[i].compared, QString::fromLatin1(expected[i].compared)) << i;
        EXPECT_EQ(identifiers[i].agency, QString::fromLatin1(expected[i].agency)) << i;
    }
    // A control number of another agency is another record's.
    EXPECT_FALSE((RecordIdentifier{"001", "1", "1", "DLC"}).sameAs({"001", "1", "1", "OCoLC"}));
    // An empty agency is not treated as a different agency.
    EXPECT_TRUE((RecordIdentifier{"001", "1", "1", "DLC"}).sameAs({"001", "1", "1", ""}));
    // "^^" is a literal caret, texts are trimmed, and each occurrence of the code is returned in
    // order.
    EXPECT_EQ(subfieldTexts(QStringLiteral("^aA ^^ B ^bC ^aD"), u'a'), (std::vector<QString>{"A ^ B", "D"}));
}

TEST(DuplicateFinder, KeepsOnlyTheRecordsWhoseNumbersAgree)
{
    HeldCatalogue catalogue;
    const my_record incoming = recordOf({{"L.1", "00000nam a2200000 a 4500"},
                                         {"001Z.1.1.1.1", "ocm1"},
                                         {"003Z.1.1.1.1", "OCoLC"},
                                         {"020Z.1.1.1.1", "^a0-471-38314-7"}});
    // Queries take the form: criterion name in quotes, POCZĄTEK, searched text in quotes.
    const QString byControlNumber = QStringLiteral("\"Numer\" POCZĄTEK \"ocm1\"");
    const QString byIsbn = QStringLiteral("\"Numer\" POCZĄTEK \"0-471-38314-7\"");
    // ocm1 begins ocm10's number too; U3 has the ISBN written otherwise; A4 is an authority.
    catalogue.found[byControlNumber] = {QStringLiteral("U2"), QStringLiteral("U5")};
    catalogue.found[byIsbn] = {QStringLiteral("U3"), QStringLiteral("U2"), QStringLiteral("A4")};
    catalogue.records[QStringLiteral("U2")] = recordOf({{"L.1", "00000nam a2200000 a 4500"}, {"001Z.1.1.1.1", "ocm10"}});
    catalogue.records[QStringLiteral("U3")] =
        recordOf({{"L.1", "00000nam a2200000 a 4500"}, {"001Z.1.1.1.1", "ocm1"}, {"020Z.1.1.1.1", "^a0471383147 (pbk.)"}});
    catalogue.records[QStringLiteral("A4")] = recordOf({{"L.1", "00000nz  a2200000n  4500"}, {"020Z.1.1.1.1", "^a0471383147"}});
    catalogue.records[QStringLiteral("U5")] = recordOf({{"L.1", "00000nam a2200000 a 4500"}, {"001Z.1.1.1.1", "ocm1"}, {"003Z.1.1.1.1", "DLC"}});
    DuplicateFinder finder(catalogue);
    // Each hit is read and confirmed by its numbers. U2's ocm10 only begins with ocm1, U5 has the
    // same number under the agency DLC, and A4 is dropped as an authority. So only U3 remains, its
    // ISBN agreeing once normalised.
    const std::vector<FoundDuplicate> found = finder.find(incoming);
    // One query per identifier, in the identifiers' order.
    EXPECT_EQ(catalogue.asked, (QStringList{byControlNumber, byIsbn}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].number, QStringLiteral("U3"));
    // matchedBy lists every tag whose numbers agree, in tag order.
    EXPECT_EQ(found[0].matchedBy, (QStringList{QStringLiteral("001"), QStringLiteral("020")}));
    EXPECT_TRUE(finder.error().isEmpty());

    // The criterion made for a number is preferred to the general one.
    catalogue.criteriaNames << QStringLiteral("isbn");
    catalogue.asked.clear();
    finder.find(incoming);
    // The ISBN query, asked last, now uses the "isbn" criterion.
    EXPECT_EQ(catalogue.asked.back(), QStringLiteral("\"isbn\" POCZĄTEK \"0-471-38314-7\""));

    // A catalogue without a criterion for numbers cannot be asked, and says so.
    catalogue.criteriaNames = {QStringLiteral("Autor")};
    EXPECT_TRUE(finder.find(incoming).empty());
    // The refusal sets error, which the next find clears.
    EXPECT_FALSE(finder.error().isEmpty());
    // A record without numbers has no duplicates to look for.
    EXPECT_TRUE(finder.find(recordOf({{"245Z.1.1.1.1", "^aTitle"}})).empty());
    EXPECT_TRUE(finder.error().isEmpty());
}

TEST(RecordComparison, ShowsBothRecordsFieldByFieldAndMarksWhatDiffers)
{
    const my_record incoming = recordOf({{"L.1", "00714cam a2200205 a 4500"},
                                         {"001Z.1.1.1.1", "ocm1"},
                                         {"100A.1.1.1.1", "1"},
                                         {"100Z.1.1.1.1", "^aNowak, Jan"},
                                         {"650B.1.1.1.1", "0"},
                                         {"650Z.1.1.1.1", "^aKoty"},
                                         {"650B.1.1.2.1", "0"},
                                         {"650Z.1.1.2.1", "^aPsy"}});
    const my_record existing = recordOf({{"L.1", "00000cam a2200000 a 4500"},
                                         {"001Z.1.1.1.1", "ocm1"},
                                         {"005Z.1.1.1.1", "20260101120000.0"},
                                         {"100A.1.1.1.1", "1"},
                                         {"100Z.1.1.1.1", "^aNowak, Jan,"},
                                         {"650B.1.1.1.1", "0"},
                                         {"650Z.1.1.1.1", "^aKoty"},
                                         {"949Z.1.1.1.1", "^pX1"}});
    // Rows follow the tags of both records merged, one row per occurrence. A field that only one
    // record has leaves the other side empty and is marked as differing.
    const std::vector<ComparedField> rows = compareRecords(incoming, existing);
    // Indicators show a blank as "_" before the subfields. The leader row is not marked, though
    // the two leaders differ in their first five characters and in positions 12 to 16. The
    // existing record's 005 gets no row at all.
    struct Row {
        const char *tag;
        int occurrence;
        const char *incoming, *existing;
        bool differs;
    } expected[] = {{"LDR", 1, "00714cam a2200205 a 4500", "00000cam a2200000 a 4500", false},
                    {"001", 1, "ocm1", "ocm1", false},
                    {"100", 1, "1_ ^aNowak, Jan", "1_ ^aNowak, Jan,", true},
                    {"650", 1, "_0 ^aKoty", "_0 ^aKoty", false},
                    {"650", 2, "_0 ^aPsy", "", true},
                    {"949", 1, "", "__ ^pX1", true}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].tag, QString::fromLatin1(expected[i].tag)) << i;
        EXPECT_EQ(rows[i].occurrence, expected[i].occurrence) << i;
        EXPECT_EQ(rows[i].incoming, QString::fromUtf8(expected[i].incoming)) << i;
        EXPECT_EQ(rows[i].existing, QString::fromUtf8(expected[i].existing)) << i;
        EXPECT_EQ(rows[i].differs, expected[i].differs) << i;
    }
}

// The first record of camel.usmarc, as a Z39.50 server sends it; the demo catalogue holds it.
my_record firstCamelRecord()
{
    QFile file(QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/camel.usmarc"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An ISO 2709 record begins with its length in five digits, so only the first record of the
    // file is parsed. It is read with the ALA converter that the default record source uses.
    return parse_iso2709_string(bytes.left(bytes.left(5).toInt()), SharedConverters::ala_to_windows(), true, {});
}

TEST(ServerCatalogueLookup, FindsARecordOfTheCatalogueAndReplacesIt)
{
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    // The server's log is printed if it fails to start.
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    QTemporaryDir folder;
    // The look-up works through the logged-in client and uses the temporary folder.
    ServerCatalogueLookup lookup(*catalogue.client(), folder.path());
    EXPECT_TRUE(lookup.criteria().contains(QStringLiteral("Numer")));

    my_record incoming = firstCamelRecord();
    DuplicateFinder finder(lookup);
    const std::vector<FoundDuplicate> found = finder.find(incoming);
    ASSERT_EQ(found.size(), 1u) << finder.error().toStdString();
    // The demo catalogue's copy agrees on 001, 010 and 020, and the record read has the same
    // title.
    EXPECT_EQ(found[0].matchedBy, (QStringList{QStringLiteral("001"), QStringLiteral("010"), QStringLiteral("020")}));
    EXPECT_EQ(found[0].record.get_value(QStringLiteral("245Z.1.1.1.1")), incoming.get_value(QStringLiteral("245Z.1.1.1.1")));

    // "Dodaj 949" with no holdings changes nothing; "Zastąp" leaves no field the incoming record
    // lacks, and the second time nothing is left to change.
    const QString number = found[0].number;
    // This runs before the title is changed, so replacing in this mode has nothing to do and
    // reports unchanged.
    EXPECT_TRUE(lookup.replace(number, incoming, true).unchanged);
    // Changing the title gives the next replace something to write.
    incoming.set_value(QStringLiteral("245Z.1.1.1.1"), incoming.get_value(QStringLiteral("245Z.1.1.1.1")) + QStringLiteral(" (nowe)"));
    const CatalogueLookup::Stored replaced = lookup.replace(number, incoming, false);
    EXPECT_TRUE(replaced.ok) << replaced.message.toStdString();
    EXPECT_FALSE(replaced.unchanged);
    QString error;
    const std::optional<my_record> after = lookup.read(number, &error);
    ASSERT_TRUE(after) << error.toStdString();
    EXPECT_TRUE(after->get_value(QStringLiteral("245Z.1.1.1.1")).endsWith(QStringLiteral(" (nowe)")));
    // The same replace again finds the stored record already equal and reports unchanged.
    EXPECT_TRUE(lookup.replace(number, incoming, false).unchanged);
    {
        // Nor is the record kept locked: another cataloguer opens it.
        vesk_files other;
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(other, server.port()));
        ServerCatalogueLookup elsewhere(*other.client(), folder.path());
        QString refusal;
        EXPECT_TRUE(elsewhere.read(number, &refusal)) << refusal.toStdString();
    }

    // A record the catalogue has not got.
    EXPECT_TRUE(finder.find(recordOf({{"001Z.1.1.1.1", "nie-ma-takiego"}, {"020Z.1.1.1.1", "^a9999999999"}})).empty());
    EXPECT_TRUE(finder.error().isEmpty()) << finder.error().toStdString();
}
