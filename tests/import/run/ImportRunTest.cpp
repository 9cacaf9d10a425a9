// Imports into the development server: fresh records saved, duplicates under each action, a
// conversion script's errors, the rejected-records file read back, a resumed, an aborted and a
// cut-off run.
#include "import/run/ImportRun.h"

#include "act/client/ClientActCatalogue.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/PieceDecoder.h"
#include "net/TVeskClient.h"
#include "records/editing/TEdycja.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test data folder, under the source tree given at build time through KATALOG_SOURCE_DIR.
const QString kData = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/");

// Answers the grids as told and keeps what the run said.
class ScriptedHost : public ImportHost
{
public:
    // Each question's text is recorded, then answered with the preset choice.
    RejectionChoice askAboutDuplicate(const QString &text) override
    {
        asked << text;
        return duplicateAnswer;
    }
    RejectionChoice askAboutError(const QString &text) override
    {
        asked << text;
        return errorAnswer;
    }
    // Records the shown record's name, and reports it saved under shownSavedAs when shownSaves is
    // set; the record itself is left as it was.
    bool showRecord(my_record &, const QString &name, QString &savedNumber) override
    {
        shown << name;
        savedNumber = shownSavedAs;
        return shownSaves;
    }
    // Whether "Pokaż" saves the record, and as what number (empty: not known).
    bool shownSaves = false;
    QString shownSavedAs;
    bool continueAfterShowing() override { return true; }
    void showMessage(const QString &message) override { messages << message; }
    void readerMessage(const QString &message) override { readerMessages << message; }
    // When abortAfter is set, asks the run to stop once the record count reaches it; run is set
    // only while ImportRunTest::import has a run going.
    void progress(int, int records) override
    {
        if (abortAfter > 0 && records >= abortAfter && run)
            run->requestAbort();
    }

    // With these defaults, a duplicate or an error is answered by skipping the record.
    RejectionChoice duplicateAnswer = RejectionChoice::Skip;
    RejectionChoice errorAnswer = RejectionChoice::Skip;
    // asked keeps the questions' texts, shown the names of shown records, messages what the run
    // showed as messages, and readerMessages the file reader's messages.
    QStringList asked, shown, messages, readerMessages;
    int abortAfter = 0;
    ImportRun *run = nullptr;
};

// An empty string comes back when the file cannot be opened, so a missing log fails the contains
// checks instead of crashing.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The record's variables, as sorted name-value pairs.
std::vector<std::pair<QString, QString>> variablesOf(const my_record &record)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto &field : record.fields())
        out.emplace_back(field->name(), field->value());
    std::sort(out.begin(), out.end());
    return out;
}

// The first record of the rejected-records file, read in the set its leader declares, holds every
// variable of the first record of the source file.
void expectRejectedHoldTheFile(const QString &source, MarcReader::Layout layout, const QString &rejects)
{
    QString error;
    // The source is read in its own layout; the rejects file is always read in the text layout.
    auto original = MarcReader::open(source, layout, {}, nullptr, {}, &error);
    auto rejected = MarcReader::open(rejects, MarcReader::Layout::Text, {}, nullptr, {}, &error);
    ASSERT_TRUE(original && rejected) << error.toStdString();
    const std::optional<my_record> before = original->next();
    const std::optional<my_record> after = rejected->next();
    ASSERT_TRUE(before && after);
    const auto kept = variablesOf(*after);
    for (const auto &variable : variablesOf(*before))
        EXPECT_NE(std::find(kept.begin(), kept.end(), variable), kept.end()) << variable.first.toStdString();
}

class ImportRunTest : public testing::Test
{
protected:
    // Each test starts its own development server and logs the fixture's catalogue in to it.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    }

    // charset is cleared, and the log and rejects files go in the test's temporary folder. With an
    // empty name, file is only the data folder, and callers then set their own.
    ImportSettings settings(const QString &file)
    {
        ImportSettings s;
        s.file = kData + file;
        s.charset.clear();
        s.logFile = folder.filePath(QStringLiteral("import.log"));
        s.rejectsFile = folder.filePath(QStringLiteral("import.bad"));
        return s;
    }

    ImportCounts import(const ImportSettings &s, ScriptedHost &host, vesk_files *in = nullptr)
    {
        // Without a catalogue given, the fixture's own is the target.
        vesk_files &target = in ? *in : catalogue;
        ClientActCatalogue act(target);
        ImportRun run(*target.client(), &act, s, host);
        // The host reaches the run through this pointer to abort it; the pointer is cleared before
        // the local run goes out of scope.
        host.run = &run;
        // A failed prepare is reported with the host's messages, and the test goes on to run.
        EXPECT_TRUE(run.prepare()) << host.messages.join(u'\n').toStdString();
        const ImportCounts counts = run.run();
        host.run = nullptr;
        return counts;
    }

    // One record with a control number the demo catalogue does not have.
    QString oneRecordFile()
    {
        // The length 75 is built as follows. 24 leader bytes, two 12-byte entries and a terminator
        // give the base address 49. "kat-0001" with its terminator is 9 bytes at offset 0. Field
        // 245 is 16 bytes at offset 9: two indicators, a delimiter, "aImport test" and a
        // terminator. The record terminator adds the last byte.
        const QString path = folder.filePath(QStringLiteral("jeden.mrc"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("00075nam a2200049   4500"
                   "001000900000"
                   "245001600009"
                   "\x1e"
                   "kat-0001\x1e"
                   "00\x1f" "aImport test\x1e"
                   "\x1d");
        return path;
    }

    // A file in the text layout (UTF-8), written as given.
    QString textFile(const QString &name, const QByteArray &text)
    {
        // The bytes are written unconverted, and the file is closed when it goes out of scope.
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // The record as the server has it now (opened and released).
    my_record stored(const QString &number)
    {
        // Opening takes the record for editing, so it is released at once, leaving it free for the
        // imports and checks that follow.
        TEdycja editing(*catalogue.client(), folder.path());
        TEdycja::Opened opened = editing.openRecord(number);
        EXPECT_TRUE(opened.record) << opened.message.toStdString();
        editing.releaseRecord(number);
        // An empty record comes back when opening failed.
        return opened.record ? std::move(*opened.record) : my_record();
    }

    QTemporaryDir folder;
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
};

} // namespace

TEST_F(ImportRunTest, SavesFreshRecordsAndMeetsThemAgainAsDuplicates)
{
    ScriptedHost host;
    // marccol1.u8.marc holds 19 records; all of them are new and saved, and resumeFrom points past
    // the last.
    const ImportCounts first = import(settings(QStringLiteral("marccol1.u8.marc")), host);
    EXPECT_EQ(first.read, 19);
    EXPECT_EQ(first.saved, 19);
    EXPECT_EQ(first.rejected, 0);
    EXPECT_EQ(first.resumeFrom, 19);
    EXPECT_FALSE(first.lastSaved.isEmpty());
    EXPECT_TRUE(host.asked.isEmpty());

    // Asked, and skipped: the log names the record, the rejected record keeps what it was.
    ImportSettings again = settings(QString());
    again.file = oneRecordFile();
    ScriptedHost second;
    // The first import saves the record, so the next one meets it as a duplicate.
    ASSERT_EQ(import(again, second).saved, 1);
    ScriptedHost third;
    // The default duplicate action asks, and the host's default answer skips.
    const ImportCounts skipped = import(again, third);
    EXPECT_EQ(skipped.rejected, 1);
    ASSERT_EQ(third.asked.size(), 1);
    EXPECT_TRUE(third.asked[0].startsWith(QStringLiteral("Wykryto duplikat|Rekord jest duplikatem rekordu "))) << third.asked[0].toStdString();
    EXPECT_TRUE(readAll(again.logFile).contains(QStringLiteral("Pominięto rekord #1\n")));

    // The rejected record reads back through the text layout as it was to be saved: what the
    // file gave, and what the server's new record brought.
    expectRejectedHoldTheFile(again.file, MarcReader::Layout::Iso2709, again.rejectsFile);
}

TEST_F(ImportRunTest, ARecordSavedThroughShowingIsLoggedWithItsNumberWhenKnown)
{
    ImportSettings s = settings(QString());
    s.file = oneRecordFile();
    // With showEachRecord, each record goes through showRecord, and its answer decides whether the
    // record counts as saved.
    s.showEachRecord = true;
    const struct {
        const char *savedAs;
        const char *logged;
    } cases[] = {
        {"U777", "Zapisano rekord #1 (od bajtu 0) w oknie edycji jako U777\n"},
        {"", "Zapisano rekord #1 (od bajtu 0) w oknie edycji\n"},
    };
    for (const auto &c : cases) {
        // The log is removed before each case so that the check sees only that run's lines.
        QFile::remove(s.logFile);
        ScriptedHost host;
        host.shownSaves = true;
        host.shownSavedAs = QString::fromUtf8(c.savedAs);
        const ImportCounts counts = import(s, host);
        EXPECT_EQ(host.shown, QStringList{QStringLiteral("#U1")});
        EXPECT_EQ(counts.saved, 1) << c.logged;
        // lastSaved is what showRecord reported, and is empty when it reported nothing.
        EXPECT_EQ(counts.lastSaved, QString::fromUtf8(c.savedAs));
        EXPECT_TRUE(readAll(s.logFile).contains(QString::fromUtf8(c.logged))) << readAll(s.logFile).toStdString();
    }
}

TEST_F(ImportRunTest, EachDuplicateAction)
{
    ImportSettings s = settings(QString());
    s.file = oneRecordFile();
    ScriptedHost host;
    // The record is saved once, so that every case below meets it as a duplicate.
    ASSERT_EQ(import(s, host).saved, 1);

    // Expected counts for each duplicate action; the answer only matters with AskDuplicate.
    struct Case {
        const char *name;
        int action;
        RejectionChoice answer;
        int saved, replaced, unchanged, rejected;
        bool stopped;
        const char *logged;
    } cases[] = {
        {"skip", ImportSettings::SkipDuplicate, {}, 0, 0, 0, 1, false, "Pominięto rekord #1"},
        {"replace", ImportSettings::Replace, {}, 0, 1, 0, 0, false, "Zastąpiono istniejący rekord "},
        // the imported record brings no holdings: the existing one is left as it was, and says so
        {"add holdings", ImportSettings::AddHoldings, {}, 0, 0, 1, 0, false, "który ma już wszystkie jego pola 949; rekordu nie zmieniono"},
        {"change 001", ImportSettings::ChangeControlNumber, {}, 1, 0, 0, 0, false, "Zmieniono pole 001"},
        {"asked: stop", ImportSettings::AskDuplicate, RejectionChoice::Stop, 0, 0, 0, 0, true, "Przerwano import na rekordzie 1"},
        // the record is as the last replace left it: nothing to save
        {"asked: always replace", ImportSettings::AskDuplicate, RejectionChoice::AlwaysReplace, 0, 0, 1, 0, false,
         "który jest taki sam; rekordu nie zmieniono"},
    };
    // The replacement script marks what it touched, so that a replaced record differs.
    const QString script = folder.filePath(QStringLiteral("zastap.apr"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN GRUPA('590Z') POLE = '^azastapiony ' + LP BACK END\n");
    file.close();
    int run = 0;
    // The cases share one server, so each meets the record as the case before left it. After
    // "replace", "always replace" finds nothing to change, and "change 001" saves a new record of
    // its own.
    for (const Case &c : cases) {
        QFile::remove(s.logFile);
        s.duplicateAction = c.action;
        s.replacementScript = script;
        ScriptedHost asked;
        asked.duplicateAnswer = c.answer;
        const ImportCounts counts = import(s, asked);
        ++run;
        EXPECT_EQ(counts.saved, c.saved) << c.name;
        EXPECT_EQ(counts.replaced, c.replaced) << c.name;
        EXPECT_EQ(counts.unchanged, c.unchanged) << c.name;
        EXPECT_EQ(counts.rejected, c.rejected) << c.name;
        EXPECT_EQ(counts.stopped, c.stopped) << c.name;
        // A stopped run resumes from 0, since its only record was not finished; any other run
        // resumes from 1.
        EXPECT_EQ(counts.resumeFrom, c.stopped ? 0 : 1) << c.name;
        EXPECT_TRUE(readAll(s.logFile).contains(QString::fromUtf8(c.logged))) << c.name << readAll(s.logFile).toStdString();
    }
}

TEST_F(ImportRunTest, AConversionScriptsErrorsRejectTheRecord)
{
    ImportSettings s = settings(QStringLiteral("marccol1.u8.marc"));
    const QString script = folder.filePath(QStringLiteral("konwersja.apr"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The conversion script reports one error, for record 2 alone.
    file.write("BEGIN IF LP = '2' PRINT('Brak sygnatury|949Z.1.1.1.1') ENDIF END\n");
    file.close();
    s.conversionScript = script;
    ScriptedHost host;
    host.errorAnswer = RejectionChoice::AlwaysSkip;
    const ImportCounts counts = import(s, host);
    // The other 18 records are saved; only record 2 is rejected and asked about.
    EXPECT_EQ(counts.saved, 18);
    EXPECT_EQ(counts.rejected, 1);
    EXPECT_EQ(host.asked, QStringList{QStringLiteral("Wykryto błąd|Brak sygnatury")});
    // The log puts the error text under the record's line, indented by three blanks.
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Pominięto rekord #2\n   Brak sygnatury\n")));
    // The rejects file is in the text layout, starting with a blank line and then the leader line.
    EXPECT_TRUE(readAll(s.rejectsFile).startsWith(QStringLiteral("\nLDR  %a")));

    // A script that does not compile stops the import before it starts.
    QFile broken(script);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BEGIN PRINT( END\n");
    broken.close();
    ClientActCatalogue act(catalogue);
    ScriptedHost refused;
    ImportRun run(*catalogue.client(), &act, s, refused);
    // prepare refuses the script that does not compile, so run is not called.
    EXPECT_FALSE(run.prepare());
    EXPECT_FALSE(refused.messages.isEmpty());
}

TEST_F(ImportRunTest, ResumesAfterTheSkippedRecordsAndStopsWhenAsked)
{
    ImportSettings s = settings(QStringLiteral("marccol1.u8.marc"));
    ScriptedHost aborting;
    // The host asks for an abort once 5 records are counted; the five saved give resumeFrom 5.
    aborting.abortAfter = 5;
    const ImportCounts first = import(s, aborting);
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.saved, 5);
    EXPECT_EQ(first.resumeFrom, 5);
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Przerwano import na rekordzie 5")));

    // The resume skips the five saved records; the other 14 are read and saved with no duplicate
    // question.
    s.skip = first.resumeFrom;
    ScriptedHost resumed;
    const ImportCounts second = import(s, resumed);
    EXPECT_FALSE(second.stopped);
    EXPECT_EQ(second.skipped, 5);
    EXPECT_EQ(second.read, 14);
    EXPECT_EQ(second.saved, 14);
    EXPECT_TRUE(resumed.asked.isEmpty()) << resumed.asked.join(u'\n').toStdString();

    // More to skip than the file holds: the whole file is read and nothing is imported.
    s.skip = 100;
    ScriptedHost beyond;
    const ImportCounts none = import(s, beyond);
    // skipped counts only the 19 records the file has, and resumeFrom stays at the file's end.
    EXPECT_EQ(none.skipped, 19);
    EXPECT_EQ(none.read, 0);
    EXPECT_EQ(none.resumeFrom, 19);
}

TEST_F(ImportRunTest, RepeatedFieldsAreKeptAndWhatCannotRepeatGoesToTheLogAndTheRejects)
{
    ImportSettings s = settings(QString());
    // In the text layout, a line is a tag, two indicator positions and "%" before each subfield
    // code; "%%" stands for one literal percent sign.
    s.layout = MarcReader::Layout::Text;
    s.file = textFile(QStringLiteral("powtorzone.txt"), "LDR  %a?????nam a22?????   4500\n"
                                                       "001  %akat-rep-1\n"
                                                       "1002 %aNowak-Kowalski, Jan\n"
                                                       "24510%aPierwszy tytu\xc5\x82\n"
                                                       "24500%aDrugi tytu\xc5\x82\n"
                                                       "250  %aWyd. 2.\n"
                                                       "250  %aWyd. 3.\n"
                                                       "260  %aWarszawa\n"
                                                       "260  %aKrak\xc3\xb3w\n"
                                                       "500  %aRabat 50%% dla ^ cz\xc5\x82onk\xc3\xb3w\n");
    ScriptedHost host;
    const ImportCounts counts = import(s, host);
    ASSERT_EQ(counts.saved, 1) << host.messages.join(u'\n').toStdString();
    // The record is saved but counted incomplete, since its second 245 was not kept.
    EXPECT_EQ(counts.incomplete, 1);
    const my_record record = stored(counts.lastSaved);
    struct Expected {
        const char *name, *value;
    } expected[] = {{"100A.1.1.1.1", "2"},
                    {"245Z.1.1.1.1", "^aPierwszy tytuł"},
                    {"245Z.1.1.2.1", ""},
                    {"250Z.1.1.1.1", "^aWyd. 2."},
                    {"250Z.1.1.2.1", "^aWyd. 3."},
                    {"260Z.1.1.1.1", "^aWarszawa"},
                    {"260Z.1.1.2.1", "^aKraków"},
                    // the "^" of the data is one character of the text, not a subfield
                    {"500Z.1.1.1.1", "^aRabat 50% dla ^^ członków"}};
    for (const Expected &e : expected)
        EXPECT_EQ(record.get_value(QString::fromUtf8(e.name)), QString::fromUtf8(e.value)) << e.name;
    // The second title, which a record cannot have, is in the log with its text, and the record
    // whole in the rejected-records file, which reads back as the file had it.
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Rekord #1 (od bajtu 0): pole 245 nie może się powtarzać; kolejne wystąpienie "
                                                           "nie zostanie zapisane: 24500%aDrugi tytuł")))
        << readAll(s.logFile).toStdString();
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Zapisano rekord #1 (od bajtu 0) jako ") + counts.lastSaved.trimmed()));
    // All the file had, with what the server's new record brought (008, 040).
    expectRejectedHoldTheFile(s.file, MarcReader::Layout::Text, s.rejectsFile);
}

TEST_F(ImportRunTest, ReplaceLeavesNoFieldOfTheOldRecordButItsHoldings)
{
    ImportSettings s = settings(QString());
    s.layout = MarcReader::Layout::Text;
    // 245 here has a blank first indicator and 0 as the second.
    s.file = textFile(QStringLiteral("zastap.txt"), "LDR  %a?????nam a22?????   4500\n"
                                                   "001  %akat-zast-1\n"
                                                   "1002 %aNowak-Kowalski, Jan\n"
                                                   "245 0%aTytu\xc5\x82 z pliku\n");
    ScriptedHost first;
    const ImportCounts saved = import(s, first);
    ASSERT_EQ(saved.saved, 1);
    // The trimmed number opens the record directly and is matched in the log.
    const QString number = saved.lastSaved.trimmed();
    {
        // The cataloguer adds a local note, an indicator and a copy.
        TEdycja editing(*catalogue.client(), folder.path());
        TEdycja::Opened opened = editing.openRecord(number);
        ASSERT_TRUE(opened.record);
        opened.record->set_value(QStringLiteral("599Z.1.1.1.1"), QStringLiteral("^aUwaga lokalna"));
        opened.record->set_value(QStringLiteral("245A.1.1.1.1"), QStringLiteral("1"));
        opened.record->set_value(QStringLiteral("949Z.1.1.1.1"), QStringLiteral("^pX-1 ^hA 12"));
        // This edit must be saved before the replace, so that the import meets a record that
        // differs from the file.
        ASSERT_TRUE(editing.save(number, *opened.record).ok);
    }
    s.duplicateAction = ImportSettings::Replace;
    ScriptedHost second;
    const ImportCounts replaced = import(s, second);
    EXPECT_EQ(replaced.replaced, 1);
    const my_record record = stored(number);
    // The replace drops the local 599 and the hand-set 245A, keeps 245B and 100A as the file gives
    // them, and carries the 949 copy over.
    EXPECT_EQ(record.get_value(QStringLiteral("599Z.1.1.1.1")), QString());
    EXPECT_EQ(record.get_value(QStringLiteral("245A.1.1.1.1")), QString());
    EXPECT_EQ(record.get_value(QStringLiteral("245B.1.1.1.1")), QStringLiteral("0"));
    EXPECT_EQ(record.get_value(QStringLiteral("100A.1.1.1.1")), QStringLiteral("2"));
    EXPECT_EQ(record.get_value(QStringLiteral("949Z.1.1.1.1")), QStringLiteral("^pX-1 ^hA 12"));
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Zastąpiono istniejący rekord ") + number + QStringLiteral(" rekordem #1 (od bajtu 0)")));
    {
        // Replaced, the record is not kept locked: another cataloguer opens it.
        vesk_files other;
        // A second login on the same server plays the other cataloguer.
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(other, server.port()));
        TEdycja editing(*other.client(), folder.path());
        const TEdycja::Opened opened = editing.openRecord(number);
        EXPECT_TRUE(opened.record) << opened.message.toStdString();
        // The record is released so that it is not held locked during the next import.
        editing.releaseRecord(number);
    }

    // Once more: nothing left to change, which the log and the counts say.
    ScriptedHost third;
    // Replaced a second time from the same file, the record already matches and is counted
    // unchanged.
    const ImportCounts again = import(s, third);
    EXPECT_EQ(again.replaced, 0);
    EXPECT_EQ(again.unchanged, 1);
}

TEST_F(ImportRunTest, ADamagedRecordIsNotSavedAsIfItWereWholeAndNothingElseIsLost)
{
    // marccol1.u8.marc with its third record cut off in the middle: the fourth follows at once.
    QFile whole(kData + QStringLiteral("marccol1.u8.marc"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // An ISO 2709 leader starts with the record length in five digits, so adding the first two
    // lengths gives where record 3 begins.
    qsizetype third = 0;
    for (int i = 0; i < 2; ++i)
        third += bytes.mid(third, 5).toInt();
    const qsizetype length = bytes.mid(third, 5).toInt();
    // The second half of record 3 goes. For a length of 1001, the 501 bytes from offset 500 are
    // removed, so record 4 begins right after the first 500.
    bytes.remove(third + length / 2, length - length / 2);
    ImportSettings s = settings(QString());
    // textFile writes raw bytes, so it serves for ISO 2709 data too.
    s.file = textFile(QStringLiteral("uszkodzony.mrc"), bytes);
    // With SkipError, the damaged record is rejected without a question.
    s.errorAction = ImportSettings::SkipError;
    ScriptedHost host;
    const ImportCounts counts = import(s, host);
    // The damaged record still counts as read; with 18 saved and 1 rejected, none of the records
    // after it is lost.
    EXPECT_EQ(counts.read, 19);
    EXPECT_EQ(counts.saved, 18);
    EXPECT_EQ(counts.rejected, 1);
    // The reading's messages come as a list, each naming its record, none as a box to answer.
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    ASSERT_FALSE(host.readerMessages.isEmpty());
    // Each reader message is prefixed with its record's number.
    EXPECT_TRUE(host.readerMessages[0].startsWith(QStringLiteral("Rekord 3: Rekord jest niepełny"))) << host.readerMessages[0].toStdString();
    const QString log = readAll(s.logFile);
    EXPECT_TRUE(log.contains(QStringLiteral("Pominięto rekord #3\n   Rekord uszkodzony w pliku: rekord jest niepełny"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rekord 3: Rekord jest niepełny")));
    EXPECT_TRUE(readAll(s.rejectsFile).startsWith(QStringLiteral("\nLDR  %a")));
}

TEST_F(ImportRunTest, ANewControlNumberThatDoesNotHelpNamesTheFieldThatMakesTheDuplicate)
{
    // The first record of camel.usmarc is in the demo catalogue, by its control number and its ISBN.
    QFile camel(kData + QStringLiteral("camel.usmarc"));
    ASSERT_TRUE(camel.open(QIODevice::ReadOnly));
    const QByteArray bytes = camel.readAll();
    ImportSettings s = settings(QString());
    // Only the first record is kept: its five-digit leader length says how many bytes to take.
    s.file = textFile(QStringLiteral("jeden.mrc"), bytes.left(bytes.left(5).toInt()));
    ScriptedHost host;
    // Every duplicate is answered by changing 001.
    host.duplicateAnswer = RejectionChoice::AlwaysChangeControlNumber;
    const ImportCounts counts = import(s, host);
    EXPECT_EQ(counts.saved, 0);
    EXPECT_EQ(counts.rejected, 1);
    ASSERT_EQ(host.asked.size(), 1);
    // The question names 001 as the field making the duplicate; after the change, the log names
    // 020.
    EXPECT_TRUE(host.asked[0].endsWith(QStringLiteral("(pole 001)"))) << host.asked[0].toStdString();
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("zmiana pola 001 nie pomogła, rekord jest nadal duplikatem rekordu ")))
        << readAll(s.logFile).toStdString();
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("(pole 020)")));
}

TEST_F(ImportRunTest, EachRecordThatContradictsItsCharacterSetIsNamed)
{
    // Two records in UTF-8 whose leaders declare MARC-8, read as the leaders say.
    ImportSettings s = settings(QString());
    s.layout = MarcReader::Layout::Text;
    // Leader position 9 is blank, which declares MARC-8, while the bytes of 245 are UTF-8.
    s.file = textFile(QStringLiteral("kodowanie.txt"), "LDR  %a?????nam  22?????   4500\n"
                                                      "245  %a\xc5\x81\xc3\xb3" "d\xc5\xba\n"
                                                      "\n"
                                                      "LDR  %a?????nam  22?????   4500\n"
                                                      "245  %aKrak\xc3\xb3w\n");
    ScriptedHost host;
    import(s, host);
    // There is one reader message for each contradicting record, each with its number.
    EXPECT_EQ(host.readerMessages, (QStringList{QStringLiteral("Rekord 1: znaki są zapisane w UTF-8, a czytane jako MARC-8"),
                                                QStringLiteral("Rekord 2: znaki są zapisane w UTF-8, a czytane jako MARC-8")}));
    // Reader messages also reach the log.
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Rekord 2: znaki są zapisane w UTF-8")));
}

TEST(ImportRunCut, ABrokenConnectionEndsTheRunWithItsResumeNumber)
{
    // The second save's answer is cut off; the record is not stored.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR),
                            {QStringLiteral("--fault"), QStringLiteral("drop-mid-save"), QStringLiteral("--fault-times"), QStringLiteral("1")}};
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    QTemporaryDir folder;
    ImportSettings s;
    s.file = kData + QStringLiteral("marccol1.u8.marc");
    s.charset.clear();
    s.logFile = folder.filePath(QStringLiteral("import.log"));
    ImportCounts counts;
    {
        vesk_files catalogue;
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
        ClientActCatalogue act(catalogue);
        ScriptedHost host;
        ImportRun run(*catalogue.client(), &act, s, host);
        ASSERT_TRUE(run.prepare());
        counts = run.run();
    }
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.saved, 0);
    // Nothing was finished, so the resume starts from 0 and the whole file is read again.
    EXPECT_EQ(counts.resumeFrom, 0);
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Przerwano import na rekordzie 1: "))) << readAll(s.logFile).toStdString();
    // Resumed over a new connection: every record arrives once.
    vesk_files again;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(again, server.port()));
    ClientActCatalogue act(again);
    ScriptedHost host;
    s.skip = counts.resumeFrom;
    ImportRun run(*again.client(), &act, s, host);
    ASSERT_TRUE(run.prepare());
    const ImportCounts resumed = run.run();
    // All 19 saved and none rejected shows that the interrupted record was not stored by the first
    // run, for it would now meet itself as a duplicate.
    EXPECT_EQ(resumed.saved, 19);
    EXPECT_EQ(resumed.rejected, 0);
}

TEST(ImportRunRefusals, AFirstGenerationCatalogueImportsNothingAndSaysSo)
{
    // The server also listens on a legacy port, and the client logs in through that one.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.legacyPort()));
    ScriptedHost host;
    ImportSettings s;
    s.file = kData + QStringLiteral("utf8.marc");
    // No act is passed; prepare still succeeds, and the refusal comes from run.
    ImportRun run(*catalogue.client(), nullptr, s, host);
    ASSERT_TRUE(run.prepare());
    const ImportCounts counts = run.run();
    // Nothing is read from the file, and the one message names the catalogue type.
    EXPECT_EQ(counts.read, 0);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Do katalogu tego typu (VESK1) nie można importować rekordów")});

    ImportSettings missing;
    missing.file = kData + QStringLiteral("nie-ma.mrc");
    ScriptedHost told;
    // A missing file stops prepare, and the message quotes the path.
    ImportRun none(*catalogue.client(), nullptr, missing, told);
    EXPECT_FALSE(none.prepare());
    EXPECT_EQ(told.messages, QStringList{QStringLiteral("Plik do importu \"") + missing.file + QStringLiteral("\" nie istnieje!")});
}
