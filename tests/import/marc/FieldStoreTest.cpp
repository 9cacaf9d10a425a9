// Storing fields (store_field) as a table of cases: the occurrence rules, indicators, control
// fields with and without their subfield codes, holdings, and what is dropped with a message;
// the rejected-records file and how it reads back; which fields may repeat; a record replaced.
#include "import/marc/FieldStore.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/Iso2709Record.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"
#include "import/marc/RecordReplacement.h"
#include "import/marc/Repeatability.h"
#include "import/charset/converter.h"
#include "records/model/my_record.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Variables = std::vector<std::pair<QString, QString>>;

// Collects each field's name and value in the record's own order, so comparisons check order as
// well as content.
Variables variablesOf(const my_record &record)
{
    Variables out;
    for (const auto &field : record.fields())
        out.emplace_back(field->name(), field->value());
    return out;
}

// The MARC subfield delimiter, given to store as the delimiter and put before each subfield code
// in the texts below.
const QChar D(0x1F);
const QString P(QChar(0x1E)); // the placeholder a field's text starts with

} // namespace

// A stored field becomes variables named tag + letter + ".1.1.n.1", n being the occurrence: A for
// the first indicator, B for the second, Z for the content; blank indicators store nothing, and
// each subfield after the first gets a space before its "^".
TEST(StoreField, FollowsTheRulesOfEachKindOfField)
{
    struct Field {
        QString tag, text;
    };
    struct Case {
        const char *name;
        std::vector<Field> fields;
        ReaderOptions options;
        Variables variables;
        QStringList errors, notices;
        // Defaults to empty so cases that drop nothing can leave it out.
        std::vector<FieldText> dropped = {};
    };
    ReaderOptions keepCodes;
    keepCodes.removeControlSubfields = false;
    ReaderOptions noHoldings;
    noHoldings.dropHoldings = true;
    ReaderOptions limited;
    // A limit of one occurrence per tag makes a second 650 go over it.
    limited.occurrenceLimit = 1;
    ReaderOptions plain;
    plain.form = RecordForm::Plain;
    // The literal "^" in "Note ^" comes out doubled as "^^", and the lone indicator "1" is padded
    // to "1 " in the dropped text, while a control tag drops with no indicators at all.
    const Case cases[] = {
        // Every occurrence is kept, of the tags that may not repeat too (the import judges).
        {"two 250, two 245 and two 650",
         {{"250", P + "  " + D + "a2nd ed."}, {"245", P + "  " + D + "aFirst"}, {"250", P + "  " + D + "a3rd ed."},
          {"245", P + "  " + D + "aSecond"}, {"650", P + " 0" + D + "aA"}, {"650", P + " 0" + D + "aB"}},
         {},
         {{"250Z.1.1.1.1", "^a2nd ed."}, {"245Z.1.1.1.1", "^aFirst"}, {"250Z.1.1.2.1", "^a3rd ed."}, {"245Z.1.1.2.1", "^aSecond"},
          {"650B.1.1.1.1", "0"}, {"650Z.1.1.1.1", "^aA"}, {"650B.1.1.2.1", "0"}, {"650Z.1.1.2.1", "^aB"}},
         {},
         {}},
        {"a single indicator", {{"245", P + "1" + D + "aTitle"}}, {}, {{"245A.1.1.1.1", "1"}, {"245Z.1.1.1.1", "^aTitle"}}, {}, {}},
        {"blank indicators", {{"245", P + "  " + D + "aTitle" + D + "bSub"}}, {}, {{"245Z.1.1.1.1", "^aTitle ^bSub"}}, {}, {}},
        {"a delimiter after a blank", {{"245", P + "10" + D + "aTitle /" + D + "cBy"}}, {},
         {{"245A.1.1.1.1", "1"}, {"245B.1.1.1.1", "0"}, {"245Z.1.1.1.1", "^aTitle / ^cBy"}}, {}, {}},
        {"a control field with a code", {{"001", P + "  " + D + "a12345"}}, {}, {{"001Z.1.1.1.1", "12345"}}, {}, {}},
        {"its code kept", {{"001", P + "  " + D + "a12345"}}, keepCodes, {{"001Z.1.1.1.1", "^a12345"}}, {}, {}},
        {"holdings dropped", {{"949", P + "  " + D + "pX"}, {"500", P + "  " + D + "aNote"}}, noHoldings, {{"500Z.1.1.1.1", "^aNote"}}, {}, {}},
        {"too short", {{"500", P + "1"}}, {}, {}, {}, {}},
        {"a tag that is no number", {{"5X0", P + "1" + D + "aNote ^" + D + "bx"}}, {}, {}, {"TRANSLATE: znacznik pola \"5X0\" nie jest liczbą"}, {},
         {{"5X0", "1 ", "^aNote ^^ ^bx"}}},
        {"a control tag that is no number", {{"00X", P + "  " + D + "a12"}}, {}, {}, {"TRANSLATE: znacznik pola \"00X\" nie jest liczbą"}, {},
         {{"00X", "", "^a12"}}},
        {"over the limit",
         {{"650", P + "  " + D + "aA"}, {"650", P + "  " + D + "aB"}},
         limited,
         {{"650Z.1.1.1.1", "^aA"}},
         {"Za duża liczba wystąpień pola \"650" + P + "  " + D + "aB\". Dane zostały pominięte."},
         {},
         {{"650", "  ", "^aB"}}},
        {"plain form", {{"245", P + "10" + D + "aTitle"}, {"650", P + " 0" + D + "aA"}, {"650", P + " 0" + D + "aB"}}, plain,
         {{"245.1", "10 ^aTitle"}, {"650.1", " 0 ^aA"}, {"650.2", " 0 ^aB"}}, {}, {}},
    };
    for (const Case &c : cases) {
        my_record record;
        QStringList errors, notices;
        std::vector<FieldText> dropped;
        // The three callbacks take errors, notices and dropped fields, in that order, each into
        // its own list checked below.
        const ReaderMessages messages{[&errors](const QString &m) { errors << m; }, [&notices](const QString &m) { notices << m; },
                                      [&dropped](const FieldText &f) { dropped.push_back(f); }};
        FieldStore store(record, c.options, messages);
        for (const Field &field : c.fields)
            store.store(field.tag, D, field.text);
        EXPECT_EQ(variablesOf(record), c.variables) << c.name;
        EXPECT_EQ(errors, c.errors) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(dropped.size(), c.dropped.size()) << c.name;
        // The loop stops at the shorter list, so a size mismatch already reported above cannot
        // index past an end.
        for (std::size_t i = 0; i < std::min(dropped.size(), c.dropped.size()); ++i)
            EXPECT_TRUE(dropped[i] == c.dropped[i]) << c.name << ": " << dropped[i].tag.toStdString() << "|"
                                                   << dropped[i].indicators.toStdString() << "|" << dropped[i].content.toStdString();
    }
}

// Holdings are matched by their ^p copy identifier: Replace puts the imported field in place of
// the existing one and moves the existing ^j to its end, dropping an imported ^j (which leaves the
// double space); Add leaves a matched copy alone and only appends copies that are new; an
// identifier containing "-000000-" never matches, so it is appended even under Replace.
TEST(Holdings, MergeByCopyIdentifier)
{
    struct Case {
        const char *name;
        Holdings::Mode mode;
        QStringList existing, imported, result;
    } cases[] = {
        {"replace keeps the existing j at the end", Holdings::Mode::Replace, {"^pA1 ^jshelf 3 ^dold"}, {"^pA1 ^dnew"}, {"^pA1 ^dnew ^jshelf 3"}},
        {"replace drops an imported copy of the j", Holdings::Mode::Replace, {"^pA1 ^jS3"}, {"^pA1 ^jS3 ^dnew"}, {"^pA1  ^dnew ^jS3"}},
        {"add leaves the existing field", Holdings::Mode::Add, {"^pA1 ^dold"}, {"^pA1 ^dnew"}, {"^pA1 ^dold"}},
        {"a new copy is appended", Holdings::Mode::Add, {"^pA1"}, {"^pB2", "^pA1 ^dx"}, {"^pA1", "^pB2"}},
        {"-000000- never matches", Holdings::Mode::Replace, {"^p1-000000-1"}, {"^p1-000000-1 ^dx"}, {"^p1-000000-1", "^p1-000000-1 ^dx"}},
    };
    for (const Case &c : cases) {
        my_record existing, imported;
        for (int i = 0; i < c.existing.size(); ++i)
            existing.set_value(QStringLiteral("949Z.1.1.%1.1").arg(i + 1), c.existing[i]);
        for (int i = 0; i < c.imported.size(); ++i)
            imported.set_value(QStringLiteral("949Z.1.1.%1.1").arg(i + 1), c.imported[i]);
        Holdings::merge_holdings(existing, imported, c.mode);
        QStringList result;
        // last_occurrence with "?" gives the highest occurrence number present, so the read covers
        // every field the merge left.
        for (int n = 1; n <= existing.last_occurrence(QStringLiteral("949Z.1.1.?.1")); ++n)
            result << existing.get_value(QStringLiteral("949Z.1.1.%1.1").arg(n));
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST(RejectedRecords, AreWrittenInTheTextLayout)
{
    my_record record;
    record.set_value(QStringLiteral("L.1"), QStringLiteral("?????nam  22?????   4500"));
    record.set_value(QStringLiteral("245A.1.1.1.1"), QStringLiteral("1"));
    // The value holds a literal "%", a doubled "^", which stands for one "^", and an ESC
    // character.
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^a100% pure ^^ ^b\x1b" "D"));
    record.set_value(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("12345^x"));
    record.set_value(QStringLiteral("650Z.1.1.2.1"), QStringLiteral("^aSecond"));
    const std::vector<FieldText> extra{{"245", "00", "^aAnother"}, {"CAT", "  ", "^aa1"}};
    // The leader says the file is UTF-8; the doubled marker is the one character again.
    EXPECT_EQ(ImportFiles::rejectedRecord(record, u'%', extra), QStringLiteral("\n"
                                                                               "LDR  %a?????nam a22?????   4500\n"
                                                                               "001  %a12345^x\n"
                                                                               "2451 %a100%% pure ^ %b%#1BD\n"
                                                                               "24500%aAnother\n"
                                                                               "650  %aSecond\n"
                                                                               "CAT  %aa1\n"));
    // With "$" and no extras, control lines are only separated by a space, the leader not at all,
    // "%" is not doubled and ESC stays raw.
    EXPECT_EQ(ImportFiles::rejectedRecord(record, u'$'), QStringLiteral("\n"
                                                                        "LDR?????nam a22?????   4500\n"
                                                                        "001 12345^x\n"
                                                                        "2451 $a100% pure ^ $b\x1b" "D\n"
                                                                        "650  $aSecond\n"));
    // An empty record gives an empty string; any other starts with "\n".
    EXPECT_TRUE(ImportFiles::rejectedRecord(my_record(), u'%').isEmpty());
}

TEST(RejectedRecords, ReadBackAsTheRecordWas)
{
    // Every kind of value the text layout must carry: a "%", a "^", control characters, a
    // control field with a "^" of its own, repeated fields, an indicator alone.
    my_record record;
    const Variables variables{{"L.1", "?????nam a22?????   4500"},
                              {"001Z.1.1.1.1", "kat^1 100%"},
                              {"008Z.1.1.1.1", "991231s1999    pl a          000 0 pol d"},
                              {"100A.1.1.1.1", "2"},
                              {"100Z.1.1.1.1", "^aNowak-^^Kowalski, Jan"},
                              {"245A.1.1.1.1", "1"},
                              {"245B.1.1.1.1", "0"},
                              {"245Z.1.1.1.1", "^aRabat 50% dla ^^ członków : ^bwydanie\x1b/drugie ^c^^"},
                              {"250Z.1.1.1.1", "^aWyd. 2."},
                              {"250Z.1.1.2.1", "^aWyd. 3."},
                              {"650B.1.1.1.1", "4"},
                              {"650Z.1.1.1.1", "^aKoty"},
                              {"650B.1.1.2.1", "4"},
                              {"650Z.1.1.2.1", "^a%%"}};
    for (const auto &[name, value] : variables)
        record.set_value(name, value);
    const QString text = ImportFiles::rejectedRecord(record, u'%');
    const std::unique_ptr<PieceDecoder> utf8 = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
    QStringList messages;
    const auto report = [&messages](const QString &m) { messages << m; };
    // The text written above is read back as the Text layout, with one callback taking both kinds
    // of message.
    std::unique_ptr<MarcReader> reader = MarcReader::create(MarcReader::Layout::Text, text.toUtf8(), {}, nullptr, {report, report}, nullptr);
    const std::optional<my_record> back = reader->next();
    ASSERT_TRUE(back);
    // The record read back has the same variables in the same order, so every special value
    // survives the round trip.
    EXPECT_EQ(variablesOf(*back), variables);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST(Repeatability, TakesOutTheOccurrencesAFormatDoesNotAllow)
{
    struct Case {
        const char *name;
        const char *leader;
        Variables variables;
        Variables kept;
        std::vector<FieldText> taken;
    } cases[] = {
        {"a book: 245 and 100 once, 250 and 260 as often as they come", "?????nam a22?????   4500",
         {{"100Z.1.1.1.1", "^aA"}, {"100A.1.1.2.1", "1"}, {"100Z.1.1.2.1", "^aB"}, {"245Z.1.1.1.1", "^aT"}, {"245Z.1.1.2.1", "^aU"},
          {"250Z.1.1.1.1", "^a2"}, {"250Z.1.1.2.1", "^a3"}, {"260Z.1.1.1.1", "^aX"}, {"260Z.1.1.2.1", "^aY"}},
         {{"100Z.1.1.1.1", "^aA"}, {"245Z.1.1.1.1", "^aT"}, {"250Z.1.1.1.1", "^a2"}, {"250Z.1.1.2.1", "^a3"},
          {"260Z.1.1.1.1", "^aX"}, {"260Z.1.1.2.1", "^aY"}},
         {{"100", "1 ", "^aB"}, {"245", "  ", "^aU"}}},
        {"an authority: 245 is not its field", "?????nz  a22?????n  4500",
         {{"100Z.1.1.1.1", "^aA"}, {"245Z.1.1.1.1", "^aT"}, {"245Z.1.1.2.1", "^aU"}},
         {{"100Z.1.1.1.1", "^aA"}, {"245Z.1.1.1.1", "^aT"}, {"245Z.1.1.2.1", "^aU"}},
         {}},
        {"a control field twice", "?????nam a22?????   4500",
         {{"008Z.1.1.1.1", "one"}, {"008Z.1.1.2.1", "two"}},
         {{"008Z.1.1.1.1", "one"}},
         {{"008", "", "two"}}},
    };
    for (const Case &c : cases) {
        // The leader is set first, so it is the first variable, erased from kept below.
        my_record record;
        record.set_value(QStringLiteral("L.1"), QString::fromLatin1(c.leader));
        for (const auto &[name, value] : c.variables)
            record.set_value(name, value);
        // Occurrences the format does not allow are taken out and returned as field texts, a
        // second 100 keeping its indicators "1 "; occurrences that may repeat, like 250 and 260
        // here, stay.
        const std::vector<FieldText> taken = Repeatability::takeExtraOccurrences(record);
        Variables kept = variablesOf(record);
        // Drops the leader, which the cases leave out of kept.
        kept.erase(kept.begin());
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_TRUE(taken == c.taken) << c.name << " " << taken.size();
    }
}

TEST(RecordReplacement, LeavesTheImportedRecordAndTheExistingHoldings)
{
    // The existing record has a local note, a field at occurrence 2 of 650, two holdings and a
    // variable of its own (DOK_IDO), none of which the imported record has.
    my_record existing = my_record::parse_transfer_text(QStringLiteral("*001Z.1.1.1.1=U12\r"
                                                                       "L.1=00000nam a2200000 i 4500\r"
                                                                       "100A.1.1.1.1=1\r"
                                                                       "100Z.1.1.1.1=^aOld, Author\r"
                                                                       "245Z.1.1.1.1=^aOld title\r"
                                                                       "599Z.1.1.1.1=^aLocal note\r"
                                                                       "650Z.1.1.2.1=^aGone\r"
                                                                       "949Z.1.1.1.1=^pA1 ^jshelf 3\r"
                                                                       "949Z.1.1.2.1=^pA2\r"
                                                                       "DOK_IDO=kept\r"));
    my_record imported;
    for (const auto &[name, value] : Variables{{"001Z.1.1.1.1", "ocm1"},
                                               {"L.1", "00000cam a2200000 a 4500"},
                                               {"100Z.1.1.1.1", "^aNew, Author"},
                                               // a heading under its own tag: no word of it
                                               {"100R.1.1.1.1", "100"},
                                               {"245A.1.1.1.1", "1"},
                                               {"245Z.1.1.1.1", "^aNew title"},
                                               {"949Z.1.1.1.1", "^pA1 ^dnew"}})
        imported.set_value(name, value);
    // Replace rewrites existing in place: it takes the imported leader and fields but keeps the
    // existing 001, DOK_IDO and holdings, merging the holding A1 as Replace mode does above;
    // existing fields the import lacks, 100A, 599 and 650, are emptied, and the imported 245A, new
    // to the record, comes last.
    RecordReplacement::replace(existing, imported);
    Variables result;
    for (const auto &field : existing.fields())
        if (!field->value().isEmpty())
            result.emplace_back(field->name(), field->value());
    EXPECT_EQ(result, (Variables{{"001Z.1.1.1.1", "U12"},
                                 {"L.1", "00000cam a2200000 a 4500"},
                                 {"100Z.1.1.1.1", "^aNew, Author"},
                                 {"245Z.1.1.1.1", "^aNew title"},
                                 {"949Z.1.1.1.1", "^pA1 ^dnew ^jshelf 3"},
                                 {"949Z.1.1.2.1", "^pA2"},
                                 {"DOK_IDO", "kept"},
                                 {"245A.1.1.1.1", "1"}}));
    // What is gone is sent as an empty value, which the server takes for a field removed.
    EXPECT_TRUE(existing.changes_text().contains(QStringLiteral("599Z.1.1.1.1=\r")));
    EXPECT_TRUE(existing.changes_text().contains(QStringLiteral("100A.1.1.1.1=\r")));
}

TEST(ImportLog, NamesTheRecordItSpeaksOf)
{
    my_record record;
    record.set_value(QStringLiteral("001Z.1.1.1.1"), QStringLiteral("* nowy rekord *"));
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aTitle"));
    record.set_value(QStringLiteral("100Z.1.1.1.1"), QStringLiteral("^aAuthor"));
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 5, 7));
    // The timestamp is written as year-month-day and time to the second, then the message, then
    // 100 and 245 indented in tag order though set in the other order; the 001 is not listed.
    EXPECT_EQ(ImportFiles::logEntry(when, QStringLiteral("Pominięto rekord #3"), record),
              QStringLiteral("2026-12-13 09:05:07: Pominięto rekord #3\n   100: ^aAuthor\n   245: ^aTitle\n"));
}

TEST(ParseIso2709String, StoresARecordReceivedWhole)
{
    // Two headings (100, 110) and a control field with a code; through the identity table.
    const QByteArray bytes = QByteArray("00082nz   2200061   4500"
                                        "001000800000"
                                        "100000600008"
                                        "110000600014"
                                        "\x1e"
                                        "\x1f" "a12345\x1e"
                                        "1 \x1f" "aA\x1e"
                                        "2 \x1f" "aB\x1e"
                                        "\x1d");
    // An identity converter leaves the bytes as they are, so the expected values can be compared
    // with the bytes directly.
    const converter identity;
    QStringList errors;
    // Only the error callback is set; the notice callback is left empty.
    const ReaderMessages messages{[&errors](const QString &m) { errors << m; }, {}};
    my_record record = parse_iso2709_string(bytes, identity, false, messages);
    // Every heading is the one 100, the last one read naming its real tag.
    EXPECT_EQ(variablesOf(record), (Variables{{"L.1", "00082nz   2200061   4500"},
                                              {"001Z.1.1.1.1", "12345"},
                                              {"100R.1.1.1.1", "110"},
                                              {"100A.1.1.1.1", "2"},
                                              {"100Z.1.1.1.1", "^aB"}}));
    EXPECT_EQ(record.identifier(), QStringLiteral("A"));
    // The whole record parses with no error reported.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(RecordKind, FollowsTheLeader)
{
    struct Case {
        const char *leader;
        const char *kind;
    } cases[] = {{"?????cz  a22?????n  4500", "A"}, {"?????nzu a22?????n  4500", "C"}, {"?????nzx", "C"},
                 {"?????nam a22", "U"},           {"?????nz", "U"},                {"", "U"}};
    for (const Case &c : cases) {
        my_record record;
        record.set_value(QStringLiteral("L.1"), QString::fromLatin1(c.leader));
        EXPECT_EQ(record_kind_of(record), QString::fromLatin1(c.kind)) << c.leader;
    }
}
