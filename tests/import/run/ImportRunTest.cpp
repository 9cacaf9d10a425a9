// Imports into the development server: fresh records saved, duplicates under each action, a
// conversion script's errors, the rejected-records file read back, a resumed, an aborted and a
// cut-off run.
#include "import/run/ImportRun.h"

#include "act/client/ClientActCatalogue.h"
#include "import/marc/ImportFiles.h"
#include "import/marc/PieceDecoder.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/");

// Answers the grids as told and keeps what the run said.
class ScriptedHost : public ImportHost
{
public:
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
    bool showRecord(my_record &, const QString &name) override
    {
        shown << name;
        return false;
    }
    bool continueAfterShowing() override { return true; }
    void showMessage(const QString &message) override { messages << message; }
    void progress(int, int records) override
    {
        if (abortAfter > 0 && records >= abortAfter && run)
            run->requestAbort();
    }

    RejectionChoice duplicateAnswer = RejectionChoice::Skip;
    RejectionChoice errorAnswer = RejectionChoice::Skip;
    QStringList asked, shown, messages;
    int abortAfter = 0;
    ImportRun *run = nullptr;
};

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::vector<std::pair<QString, QString>> variablesOf(const my_record &record)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto &field : record.fields())
        out.emplace_back(field->name(), field->value());
    std::sort(out.begin(), out.end());
    return out;
}

class ImportRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
    }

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
        vesk_files &target = in ? *in : catalogue;
        ClientActCatalogue act(target);
        ImportRun run(*target.client(), &act, s, host);
        host.run = &run;
        EXPECT_TRUE(run.prepare()) << host.messages.join(u'\n').toStdString();
        const ImportCounts counts = run.run();
        host.run = nullptr;
        return counts;
    }

    // One record with a control number the demo catalogue does not have.
    QString oneRecordFile()
    {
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

    QTemporaryDir folder;
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
};

} // namespace

TEST_F(ImportRunTest, SavesFreshRecordsAndMeetsThemAgainAsDuplicates)
{
    ScriptedHost host;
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
    ASSERT_EQ(import(again, second).saved, 1);
    ScriptedHost third;
    const ImportCounts skipped = import(again, third);
    EXPECT_EQ(skipped.rejected, 1);
    ASSERT_EQ(third.asked.size(), 1);
    EXPECT_TRUE(third.asked[0].startsWith(QStringLiteral("Wykryto duplikat|Rekord jest duplikatem rekordu "))) << third.asked[0].toStdString();
    EXPECT_TRUE(readAll(again.logFile).contains(QStringLiteral("Pominięto rekord #1\n")));

    // The rejected record reads back through the text layout as it was to be saved: what the
    // file gave, and what the server's new record brought.
    QString error;
    auto original = MarcReader::open(again.file, MarcReader::Layout::Iso2709, {}, nullptr, {}, &error);
    const std::unique_ptr<PieceDecoder> utf8 = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
    auto rejected = MarcReader::open(again.rejectsFile, MarcReader::Layout::Text, {}, utf8.get(), {}, &error);
    ASSERT_TRUE(original && rejected);
    const std::optional<my_record> before = original->next();
    const std::optional<my_record> after = rejected->next();
    ASSERT_TRUE(before && after);
    const auto kept = variablesOf(*after);
    for (const auto &variable : variablesOf(*before))
        EXPECT_NE(std::find(kept.begin(), kept.end(), variable), kept.end()) << variable.first.toStdString();
}

TEST_F(ImportRunTest, EachDuplicateAction)
{
    ImportSettings s = settings(QString());
    s.file = oneRecordFile();
    ScriptedHost host;
    ASSERT_EQ(import(s, host).saved, 1);

    struct Case {
        const char *name;
        int action;
        RejectionChoice answer;
        int saved, replaced, rejected;
        bool stopped;
        const char *logged;
    } cases[] = {
        {"skip", ImportSettings::SkipDuplicate, {}, 0, 0, 1, false, "Pominięto rekord #1"},
        {"replace", ImportSettings::Replace, {}, 0, 1, 0, false, "Zastąpiono istniejący rekord "},
        {"add holdings", ImportSettings::AddHoldings, {}, 0, 1, 0, false, "zastąpiono: 1"},
        {"change 001", ImportSettings::ChangeControlNumber, {}, 1, 0, 0, false, "Zmieniono pole 001"},
        {"asked: stop", ImportSettings::AskDuplicate, RejectionChoice::Stop, 0, 0, 0, true, "Przerwano import na rekordzie 1"},
        // the record is as the last run left it: nothing to save, nothing logged but the count
        {"asked: always replace", ImportSettings::AskDuplicate, RejectionChoice::AlwaysReplace, 0, 1, 0, false, "zastąpiono: 1"},
    };
    // The replacement script marks what it touched, so that a replaced record differs.
    const QString script = folder.filePath(QStringLiteral("zastap.apr"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN GRUPA('590Z') POLE = '^azastapiony ' + LP BACK END\n");
    file.close();
    int run = 0;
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
        EXPECT_EQ(counts.rejected, c.rejected) << c.name;
        EXPECT_EQ(counts.stopped, c.stopped) << c.name;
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
    file.write("BEGIN IF LP = '2' PRINT('Brak sygnatury|949Z.1.1.1.1') ENDIF END\n");
    file.close();
    s.conversionScript = script;
    ScriptedHost host;
    host.errorAnswer = RejectionChoice::AlwaysSkip;
    const ImportCounts counts = import(s, host);
    EXPECT_EQ(counts.saved, 18);
    EXPECT_EQ(counts.rejected, 1);
    EXPECT_EQ(host.asked, QStringList{QStringLiteral("Wykryto błąd|Brak sygnatury")});
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Pominięto rekord #2\n   Brak sygnatury\n")));
    EXPECT_TRUE(readAll(s.rejectsFile).startsWith(QStringLiteral("\nLDR  %a")));

    // A script that does not compile stops the import before it starts.
    QFile broken(script);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BEGIN PRINT( END\n");
    broken.close();
    ClientActCatalogue act(catalogue);
    ScriptedHost refused;
    ImportRun run(*catalogue.client(), &act, s, refused);
    EXPECT_FALSE(run.prepare());
    EXPECT_FALSE(refused.messages.isEmpty());
}

TEST_F(ImportRunTest, ResumesAfterTheSkippedRecordsAndStopsWhenAsked)
{
    ImportSettings s = settings(QStringLiteral("marccol1.u8.marc"));
    ScriptedHost aborting;
    aborting.abortAfter = 5;
    const ImportCounts first = import(s, aborting);
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.saved, 5);
    EXPECT_EQ(first.resumeFrom, 5);
    EXPECT_TRUE(readAll(s.logFile).contains(QStringLiteral("Przerwano import na rekordzie 5")));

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
    EXPECT_EQ(none.skipped, 19);
    EXPECT_EQ(none.read, 0);
    EXPECT_EQ(none.resumeFrom, 19);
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
    EXPECT_EQ(resumed.saved, 19);
    EXPECT_EQ(resumed.rejected, 0);
}

TEST(ImportRunRefusals, AFirstGenerationCatalogueImportsNothingAndSaysSo)
{
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    vesk_files catalogue;
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.legacyPort()));
    ScriptedHost host;
    ImportSettings s;
    s.file = kData + QStringLiteral("utf8.marc");
    ImportRun run(*catalogue.client(), nullptr, s, host);
    ASSERT_TRUE(run.prepare());
    const ImportCounts counts = run.run();
    EXPECT_EQ(counts.read, 0);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Do katalogu tego typu (VESK1) nie można importować rekordów")});

    ImportSettings missing;
    missing.file = kData + QStringLiteral("nie-ma.mrc");
    ScriptedHost told;
    ImportRun none(*catalogue.client(), nullptr, missing, told);
    EXPECT_FALSE(none.prepare());
    EXPECT_EQ(told.messages, QStringList{QStringLiteral("Plik do importu \"") + missing.file + QStringLiteral("\" nie istnieje!")});
}
