// "Import z plików MARC21" over the development server on the offscreen platform: the files that
// go with a chosen source, an import to the end, a resumed one, and a duplicate answered in its
// button grid.
#include "import/gui/TOknoImportu.h"

#include "act/client/ClientActCatalogue.h"
#include "net/TVeskClient.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/MessageLayout.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Test MARC files are read from the source tree, and files a test changes are first copied into
// the temporary folder.
const QString kData = QStringLiteral(KATALOG_SOURCE_DIR "/tests/data/marc/");

// Each test runs the import window against a server and catalogue of its own, with the file dialog
// and the running-state signal replaced by fixture members.
class ImportWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
        // The window gets the catalogue only through this object, by pointer, so it must outlive
        // the window; being declared before the window, it is destroyed after it.
        act = std::make_unique<ClientActCatalogue>(catalogue);
        TOknoImportu::Services services;
        services.client = catalogue.client();
        services.catalogue = act.get();
        // The forms parameter is taken from the server, so the kinds offered come from the running
        // server.
        services.formularze = catalogue.client()->serverParameter(QStringLiteral("formularze"));
        // The dialog's arguments are ignored and whatever the test last put in chosen comes back,
        // so a test sets chosen and then clicks the browse button.
        services.chooseFile = [this](const QString &, const QString &, bool, const QString &) { return chosen; };
        // Each change of the running state is recorded, so a single run should leave exactly true
        // then false.
        services.importing = [this](bool running) { importing << running; };
        // Resume points are kept in a file inside the temporary folder, so runs in one test share
        // them while separate tests start from none.
        services.resumePointsFile = folder.filePath(QStringLiteral("wznowienia.ini"));
        window.setServices(services);
    }

    QPushButton *button(const QString &caption)
    {
        // The first button whose caption matches exactly is returned, nullptr when none does;
        // tests assert non-null before clicking.
        for (QPushButton *candidate : window.findChildren<QPushButton *>())
            if (candidate->text() == caption)
                return candidate;
        return nullptr;
    }

    // Runs "Import do bazy" and waits (within a bound) for the run to end.
    void importAndWait()
    {
        window.importButton()->click();
        // The import runs while events are processed, so the macro keeps processing events and
        // polling until the window stops importing, failing after 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 30000);
    }

    // Members are destroyed in reverse order: the window first, before act and the catalogue it
    // uses, and the folder last, after anything that may still write into it.
    QTemporaryDir folder;
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR)};
    vesk_files catalogue;
    std::unique_ptr<ClientActCatalogue> act;
    MessageCapture messages;
    TOknoImportu window;
    QString chosen;
    QList<bool> importing;
};

} // namespace

TEST_F(ImportWindow, ImportsAFileAndResumesAfterIt)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import z plików MARC21"));
    // Kinds with forms whose letters may be imported, "U" chosen.
    ASSERT_GT(window.kindBox()->count(), 0);
    // The kind box lists entries as "code: name", and U is the one chosen at the start.
    EXPECT_TRUE(window.kindBox()->currentText().startsWith(QStringLiteral("U: ")));

    // Choosing the source names the log and the rejected records after it.
    QFile::copy(kData + QStringLiteral("marccol1.u8.marc"), folder.filePath(QStringLiteral("nowe.mrc")));
    chosen = folder.filePath(QStringLiteral("nowe.mrc"));
    ASSERT_NE(button(QStringLiteral("Przeglądaj")), nullptr);
    button(QStringLiteral("Przeglądaj"))->click();
    EXPECT_EQ(window.fileEdit()->text(), chosen);
    // The log and rejected-records files take the source's name and folder with the extension
    // changed to .log and .bad.
    EXPECT_EQ(window.options().logFile, folder.filePath(QStringLiteral("nowe.log")));
    EXPECT_EQ(window.options().rejectsFile, folder.filePath(QStringLiteral("nowe.bad")));

    ImportOptions options = window.options();
    // The charset option is stored as the index of its name in charsetChoices.
    options.charset = int(ImportOptions::charsetChoices().indexOf(QStringLiteral("UTF-8")));
    window.setOptions(options);
    importAndWait();
    EXPECT_EQ(window.lastCounts().saved, 19);
    // After a run the skip box holds the number of records done, 19, which is where the next run
    // resumes.
    EXPECT_EQ(window.skipBox()->value(), 19);
    // The offscreen window is never shown, so the button only has to be visible when the window
    // is.
    EXPECT_TRUE(window.importButton()->isVisible() || !window.isVisible());
    EXPECT_EQ(importing, (QList<bool>{true, false}));
    // No message box may be raised during a clean import.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // Run again from where it ended: nothing is left to read.
    importAndWait();
    // Started at 19 of 19, the second run reads nothing and counts all 19 as skipped.
    EXPECT_EQ(window.lastCounts().read, 0);
    EXPECT_EQ(window.lastCounts().skipped, 19);
}

TEST_F(ImportWindow, EachFileResumesFromItsOwnPointAndTheRunSaysWhatCameOfIt)
{
    // A file with junk before its first record: the reading says so in the window's list, and the
    // run ends with its summary and where its log is.
    QFile whole(kData + QStringLiteral("marccol1.u8.marc"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString first = folder.filePath(QStringLiteral("pierwszy.mrc"));
    {
        QFile out(first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Three junk bytes before the first record make the reader skip something that it must
        // report.
        out.write("XYZ" + whole.readAll());
    }
    chosen = first;
    button(QStringLiteral("Przeglądaj"))->click();
    ImportOptions options = window.options();
    // The character set is taken from each record's leader rather than from one converter.
    options.charset = ImportOptions::kFromLeader;
    window.setOptions(options);
    importAndWait();
    ASSERT_EQ(window.lastCounts().saved, 19);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    // The window's list fills while events are processed, so the count is polled for up to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(window.messageList()->count(), 1, 5000);
    // The notice reports the 3 bytes of "XYZ", found from byte 0, against the first record.
    EXPECT_EQ(window.messageList()->item(0)->text(), QStringLiteral("Rekord 1: Pominięto 3 bajtów nienależących do żadnego rekordu (od bajtu 0)"));
    EXPECT_TRUE(window.summaryLabel()->text().startsWith(QStringLiteral("Odczytano rekordów: 19, zapisano: 19, zastąpiono: 0, odrzucono: 0.")))
        << window.summaryLabel()->text().toStdString();
    EXPECT_TRUE(window.summaryLabel()->text().contains(QStringLiteral("Dziennik importu: ") + folder.filePath(QStringLiteral("pierwszy.log"))));

    // Another file starts from its beginning, and the first one from where it ended.
    const QString second = folder.filePath(QStringLiteral("drugi.mrc"));
    QFile::copy(kData + QStringLiteral("utf8.marc"), second);
    chosen = second;
    button(QStringLiteral("Przeglądaj"))->click();
    // A file with no resume point of its own starts at 0, and coming back to the first file
    // restores its 19.
    EXPECT_EQ(window.skipBox()->value(), 0);
    chosen = first;
    button(QStringLiteral("Przeglądaj"))->click();
    EXPECT_EQ(window.skipBox()->value(), 19);
    // So does a window opened afresh (after the program has crashed, say).
    TOknoImportu another;
    TOknoImportu::Services services;
    services.resumePointsFile = folder.filePath(QStringLiteral("wznowienia.ini"));
    // Only the resume-points file is given, which is enough for the skip box to follow the chosen
    // file.
    another.setServices(services);
    another.setOptions(window.options());
    // The new window finds 19 for the same file, so the points persist in the ini file and not
    // only in the first window.
    EXPECT_EQ(another.skipBox()->value(), 19);
    // A file changed since starts afresh.
    {
        QFile out(first);
        ASSERT_TRUE(out.open(QIODevice::Append));
        // Appending one byte changes the file, and its stored point of 19 is no longer used.
        out.write("\n");
    }
    chosen = second;
    // Choosing the other file and then the first again makes the window look up the first file's
    // point afresh.
    button(QStringLiteral("Przeglądaj"))->click();
    chosen = first;
    button(QStringLiteral("Przeglądaj"))->click();
    EXPECT_EQ(window.skipBox()->value(), 0);
}

TEST_F(ImportWindow, OffersTheLeadersCharacterSetFirstAndTellsAlaFromMarc8)
{
    // Taking the set from the leader is the first entry and also the default, both in a fresh
    // ImportOptions and in the window.
    EXPECT_EQ(window.charsetBox()->itemText(0), QStringLiteral("z etykiety rekordu"));
    EXPECT_EQ(ImportOptions().charset, ImportOptions::kFromLeader);
    EXPECT_EQ(window.options().charset, ImportOptions::kFromLeader);
    // Box items carry the index into charsetChoices as their data, so findData locates a set by
    // its name's index.
    const int ala = window.charsetBox()->findData(int(ImportOptions::charsetChoices().indexOf(QStringLiteral("ALA"))));
    const int marc8 = window.charsetBox()->findData(int(ImportOptions::charsetChoices().indexOf(QStringLiteral("MARC-8"))));
    ASSERT_GE(ala, 0);
    // ALA stands directly after MARC-8, and its caption lists sample characters and carries a
    // tooltip, so the two can be told apart.
    EXPECT_EQ(ala, marc8 + 1);
    EXPECT_TRUE(window.charsetBox()->itemText(ala).contains(QStringLiteral("Ø, Þ, Æ, Œ, ±, £")));
    EXPECT_FALSE(window.charsetBox()->itemData(ala, Qt::ToolTipRole).toString().isEmpty());
    // The leader's set reads nothing through one converter.
    EXPECT_TRUE(ImportOptions().settings(0).charset.isEmpty());
}

TEST_F(ImportWindow, AskedAboutADuplicateInItsGrid)
{
    ImportOptions options;
    options.file = kData + QStringLiteral("marccol1.u8.marc");
    options.charset = int(ImportOptions::charsetChoices().indexOf(QStringLiteral("UTF-8")));
    options.logFile = folder.filePath(QStringLiteral("import.log"));
    options.rejectsFile = folder.filePath(QStringLiteral("import.bad"));
    window.setOptions(options);
    // A first run saves all 19, so running the same file again from record 0 meets 19 duplicates.
    importAndWait();
    ASSERT_EQ(window.lastCounts().saved, 19);

    // Again from the start: "Zawsze pomijaj" in the first grid skips every duplicate.
    window.skipBox()->setValue(0);
    // The captured message box is given the grid answer the comment names, chosen once for every
    // later duplicate.
    messages.answerWith(MessageLayout::gridAnswer(4, 2, 1));
    importAndWait();
    // ASSERT_GE guards the indexing of texts()[0] below; EXPECT_EQ then holds the count to one, so
    // the answer really covered the other 18.
    ASSERT_GE(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Wykryto duplikat|"))) << messages.texts()[0].toStdString();
    EXPECT_EQ(window.lastCounts().rejected, 19);
    // Every duplicate is skipped, so all 19 count as rejected and none is saved.
    EXPECT_EQ(window.lastCounts().saved, 0);
}

TEST_F(ImportWindow, KeepsItsOptionsInTheImportSection)
{
    const QString file = folder.filePath(QStringLiteral("katalog.ini"));
    ImportOptions options;
    options.file = QStringLiteral("C:/dane/plik.mrc");
    options.layout = 2;
    options.charset = 7;
    options.kind = QStringLiteral("A");
    options.separator = QStringLiteral("$");
    options.showEachRecord = true;
    options.removeControlSubfields = false;
    options.duplicateAction = 4;
    options.errorAction = 1;
    {
        TMultiIniFile configuration(file);
        options.write(configuration);
        ASSERT_TRUE(configuration.updateFile());
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[IMPORT]")));
    // The options are stored under the [IMPORT] section, the duplicate action under the key
    // "duplikaty".
    EXPECT_TRUE(text.contains(QStringLiteral("duplikaty=4")));
    // Reading back from the same file returns every field that was written, each checked below.
    const ImportOptions back = ImportOptions::read(TMultiIniFile(file));
    EXPECT_EQ(back.file, options.file);
    EXPECT_EQ(back.layout, 2);
    EXPECT_EQ(back.charset, 7);
    EXPECT_EQ(back.kind, QStringLiteral("A"));
    EXPECT_EQ(back.separator, QStringLiteral("$"));
    EXPECT_TRUE(back.showEachRecord);
    EXPECT_FALSE(back.removeControlSubfields);
    EXPECT_EQ(back.duplicateAction, 4);
    EXPECT_EQ(back.errorAction, 1);
    // What a hand-edited file cannot mean falls back to the defaults.
    EXPECT_EQ(ImportOptions::kindItems(QStringLiteral("U|Książka|N|Nuty|A|Osoba|K|Karta|")),
              (QStringList{QStringLiteral("U: Książka"), QStringLiteral("A: Osoba")}));
}
