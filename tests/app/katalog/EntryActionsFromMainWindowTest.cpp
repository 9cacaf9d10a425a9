// What the actions of index entries start from the main window, against a development server of
// its own: outside programs, the catalogue's programs, attached files, pictures and labels.
#include "app/katalog/MainWindowFixture.h"
#include "browse/OutsidePrograms.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "import/exportgui/ExportWindow.h"
#include "records/files/FileTypes.h"
#include "reports/gui/CopyLabelPrinter.h"
#include "reports/kinds/CopyLabel.h"
#include "reports/table/tbl_report.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/TOknoParametrow.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture helpers shared by every test below: each test starts its own window through the fixture
// and acts on the entry that the active index has selected, the same way a click in the entry's
// cell would.
class EntryActionsFromMainWindow : public MainWindowFixture
{
protected:
    // The window logged in, showing `record` on its first tab.
    std::unique_ptr<TForm1> showing(const QString &record)
    {
        auto window = startWindow(QStringLiteral("katalog"));
        // The record has to be in the "Idź do" field before goToRecord() is called, because
        // goToRecord() jumps to whatever that field holds.
        window->desk()->goToField()->setEditText(record);
        window->desk()->goToRecord();
        return window;
    }
    // The action of the selected entry, as a click in its cell would send it.
    static void act(TForm1 &window, const QString &action)
    {
        LMBrowser *browser = window.desk()->activeBrowser();
        // A failed ASSERT inside this void helper returns only from the helper, so the calling
        // test goes on running and its later expectations also report failures.
        ASSERT_TRUE(browser && browser->selectedKey());
        browser->source().action(*browser->selectedKey(), action);
    }
    // Waits (bounded) for a file to appear.
    static bool appears(const QString &file)
    {
        // Polls every 50 ms for up to 10 000 ms, which is about 200 checks. The final existence
        // check also counts a file that appears at the very last moment.
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired())
            QTest::qWait(50);
        return QFileInfo::exists(file);
    }
};

} // namespace

TEST_F(EntryActionsFromMainWindow, OnlyTheConfiguredOutsideProgramsStart)
{
    // A harmless program: it leaves a mark with its argument next to itself.
    const QString marker = folder.filePath(QStringLiteral("znacznik"));
    QFile script(marker);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to slad.tmp and then renames it to slad.txt, so appears() never sees a
    // half-written mark.
    script.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s' \"$1\" > \"$d/slad.tmp\"\nmv \"$d/slad.tmp\" \"$d/slad.txt\"\n");
    script.close();
    // Only the owner may read, write and execute the script; without the execute bit it could not
    // be started at all.
    QFile::setPermissions(marker, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The expected question names `marker` by its full path, so %INI% here resolves to the
    // fixture's `folder`.
    writeConfiguration(QStringLiteral("[PROGRAMY_ZEWNETRZNE]\nznak=%INI%znacznik\n\n"));

    auto window = showing(QStringLiteral("U8"));
    // The answer is set before the action because the action asks its confirmation question
    // synchronously.
    messages.answerWith(Messages::kYes);
    act(*window, QStringLiteral("@znacznik|U8"));
    ASSERT_TRUE(appears(folder.filePath(QStringLiteral("slad.txt")))) << messages.texts().join(u'\n').toStdString();
    QFile mark(folder.filePath(QStringLiteral("slad.txt")));
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_EQ(mark.readAll(), QByteArray("U8"));
    // Exactly one message is expected: the confirmation question itself, with no error after it.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().front(), QStringLiteral("Uruchomić program ") + marker + QStringLiteral(" z parametrami U8?"));

    // A program the workstation does not list is refused, and nothing is asked.
    messages.clear();
    // The action has the form "@program|argument", here with a program that is not in the
    // configuration.
    act(*window, QStringLiteral("@/bin/touch|") + folder.filePath(QStringLiteral("nie.txt")));
    EXPECT_EQ(messages.texts(), QStringList{OutsidePrograms::refusal(QStringLiteral("/bin/touch"))});
    // The 200 ms pause gives a wrongly started program time to create its file, so the file's
    // absence shows that nothing ran.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nie.txt"))));
}

TEST_F(EntryActionsFromMainWindow, ADeletedRecordOpenInATabLosesItsTab)
{
    auto window = showing(QStringLiteral("U2"));
    TOknoEdycji *edit = editWindow(*window);
    control(*window, MainWindowAction::OpenRecordButton)->trigger();
    ASSERT_EQ(edit->tabCount(), 1) << messages.texts().join(u'\n').toStdString();

    // "Nie" keeps the record and its tab.
    control(*window, MainWindowAction::DeleteRecordButton)->trigger();
    // No yes-answer has been set in this test, so the delete question is answered "Nie".
    EXPECT_EQ(edit->tabCount(), 1);
    messages.clear();

    QComboBox *goTo = window->desk()->goToField();
    // The record must be listed before the delete, so that its absence afterwards proves the
    // delete removed it.
    ASSERT_NE(goTo->findText(QStringLiteral("U2")), -1);
    messages.answerWith(Messages::kYes);
    control(*window, MainWindowAction::DeleteRecordButton)->trigger();
    // Only the question may appear; any error or information message would be a second kind in the
    // list.
    EXPECT_EQ(messages.kinds(), std::vector{MessageRequest::Kind::Question}) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(edit->tabCount(), 0);
    // "Idź do" neither lists the deleted record nor completes to it.
    EXPECT_EQ(goTo->findText(QStringLiteral("U2")), -1);
    ASSERT_NE(goTo->completer(), nullptr);
    goTo->completer()->setCompletionPrefix(QStringLiteral("U"));
    // Every completion for the prefix "U" is visited in turn, so the deleted record cannot hide at
    // any row.
    for (int row = 0; row < goTo->completer()->completionCount(); ++row) {
        goTo->completer()->setCurrentRow(row);
        EXPECT_NE(goTo->completer()->currentCompletion(), QStringLiteral("U2"));
    }
    // With the only open record gone, the button that shows open records has nothing to show and
    // is disabled.
    EXPECT_FALSE(control(*window, MainWindowAction::ShowOpenRecordsButton)->isEnabled());
    TAnswer answer;
    // The record is fetched straight from the server to check what is stored there, not what the
    // window shows.
    window->session().catalogue()->client()->OpenRecord(QStringLiteral("U2"), answer);
    EXPECT_FALSE(answer.line(2).contains(QStringLiteral("245"))) << answer.line(2).toStdString();
    window->close();
}

TEST_F(EntryActionsFromMainWindow, FetchedPicturesAreKeptInAPrivateCacheFolder)
{
    auto window = startWindow();
    const QString cache = PictureCache::instance().cacheFolder();
    EXPECT_EQ(cache, QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("obrazki")));
    // The fixture points the standard cache location into its own `folder`, so the cache folder
    // has to lie below folder/cache.
    EXPECT_TRUE(cache.startsWith(folder.filePath(QStringLiteral("cache/"))));
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's "user" bits (0x0700),
    // which only mirror the current user. The folder must end up rwx for the owner and closed to
    // everyone else.
    EXPECT_EQ(QFileInfo(cache).permissions() & 0x7077,
              (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) & 0x7077);
}

TEST_F(EntryActionsFromMainWindow, TheLocalCollectionIsExportedAsAMarcFile)
{
    auto window = startWindow(QStringLiteral("katalog"));
    QAction *item = control(*window, MainWindowAction::RecordExport);
    ASSERT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("&Eksportuj"));
    // Two records in the local collection.
    for (const QString &record : {QStringLiteral("U2"), QStringLiteral("U8")}) {
        window->desk()->goToField()->setEditText(record);
        window->desk()->goToRecord();
        // Each "*" action puts the selected entry's record into the local collection, which gives
        // the count of 2 checked below.
        act(*window, QStringLiteral("*"));
    }
    const QString file = folder.filePath(QStringLiteral("eksport"));
    QString local, remote;
    // The handler is registered before item->trigger() because the export window is modal and
    // trigger() returns only after it closes.
    inNextModal([&](QWidget *modal) {
        auto *w = qobject_cast<ExportWindow *>(modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Eksport rekordów"));
        // The caption is copied inside the handler because the window no longer exists once
        // trigger() returns.
        local = w->localButton()->text();
        EXPECT_TRUE(w->localButton()->isChecked());
        w->xmlButton()->setChecked(true);
        // After choosing XML, the MARC-8 encoding option has to be disabled.
        EXPECT_FALSE(w->marc8Button()->isEnabled());
        w->fileField()->setText(file);
        w->exportButton()->click();
    });
    item->trigger();
    EXPECT_EQ(local, QStringLiteral("Kolekcja lokalna (2)"));
    // The export adds ".xml" to the name typed into the file field.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Zapisano 2 rekordy w pliku ") + file + QStringLiteral(".xml.")});
    QFile written(file + QStringLiteral(".xml"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_EQ(xml.count("<record"), 2) << xml.left(400).toStdString();
}

// The gear runs a catalogue program by name; "BAR" prints copy labels; "BLOB" shows the record's
// file. None of them answers with the action's own text.
TEST_F(EntryActionsFromMainWindow, TheGearLabelsAndAttachedFilesOfAnEntryWork)
{
    auto window = startWindow(QStringLiteral("admin"));
    window->desk()->goToField()->setEditText(QStringLiteral("U8"));
    window->desk()->goToRecord();
    // The action has the form "OPERACJA" + program name, then "|#.1|" and the record. A known
    // program runs without any message.
    act(*window, QStringLiteral("OPERACJAPrzebuduj indeksy|#.1|U8"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    act(*window, QStringLiteral("OPERACJANie ma takiej|#.1|U8"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Operacja nie jest dostępna")});
    messages.clear();

    QStringList labels;
    // The route replaces real printing, collects each label's rows and reports success.
    CopyLabelPrinter::shared().setRoute([&labels](tbl_report &label, QWidget *, const QString &, QString *) {
        labels << label.rows();
        return true;
    });
    // The guard resets the route even when an ASSERT leaves the test early, so later tests print
    // through the default route.
    const auto restoreRoute = qScopeGuard([] { CopyLabelPrinter::shared().setRoute({}); });
    // The literal is split after each \x1b because a hex escape would otherwise swallow the digits
    // that follow, so "\x1b20" would be read as one escape. The fields alternate call number and
    // barcode, and the expected rows take them barcode first.
    act(*window, QStringLiteral("BAR Sygn. 12\x1b" "20000008\x1b" "Sygn. 13\x1b" "20000010"));
    EXPECT_EQ(labels, (QStringList{CopyLabel::row(QStringLiteral("20000008"), QStringLiteral("Sygn. 12")),
                                   CopyLabel::row(QStringLiteral("20000010"), QStringLiteral("Sygn. 13"))}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // The record's file, opened by its file type; a file the record does not have is said to be
    // missing, and nothing asks whether to connect anew.
    QStringList opened;
    // The launcher is replaced so that no real program opens the file; it only records the path it
    // was given.
    FileTypes::setLauncher({{}, [&opened](const QString &file) {
                                opened << file;
                                return true;
                            }});
    const QString contents = folder.filePath(QStringLiteral("spis.txt"));
    QFile text(contents);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Spis treści\n");
    text.close();
    TVeskClient &client = *window->session().catalogue()->client();
    // BlobSaveAs returns an empty string on success. It stores the file under the name "spis
    // treści" for U8's index form.
    ASSERT_EQ(client.BlobSaveAs(window->session().catalogue()->numbers().indexForm(QStringLiteral("U8")), QStringLiteral("spis treści"),
                                contents),
              QString());
    act(*window, QStringLiteral("BLOBspis treści"));
    ASSERT_EQ(opened.size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    act(*window, QStringLiteral("BLOBokładka"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Brak pliku okładka")});
    // Neither action moved the window away from the record it was showing.
    EXPECT_EQ(window->desk()->goToField()->currentText(), QStringLiteral("U8"));
}

TEST_F(EntryActionsFromMainWindow, SwitchingCataloguesAsksBeforeItLogsTheUserOut)
{
    auto window = startWindow(QStringLiteral("katalog"));
    ASSERT_TRUE(window->session().isLoggedIn());
    // The catalogue menu's first item opens a catalogue, and with a user logged in it asks first.
    QAction *demo = window->menu(MainWindowAction::CatalogueMenu)->actions().value(0);
    ASSERT_NE(demo, nullptr);
    // "Nie": nothing changes.
    demo->trigger();
    // No yes-answer is set at this point, so the question is answered "Nie" and the login stays.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Otwarcie innego katalogu wyloguje użytkownika katalog. Czy kontynuować?")});
    EXPECT_TRUE(window->session().isLoggedIn());
    messages.clear();
    messages.answerWith(Messages::kYes);
    demo->trigger();
    EXPECT_FALSE(window->session().isLoggedIn());
    // Logging out keeps the chosen catalogue in place; only the login is dropped.
    EXPECT_NE(window->session().catalogue(), nullptr);
    // Without a login nothing is asked.
    messages.clear();
    // A third trigger with nobody logged in must switch catalogues without asking anything.
    demo->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(EntryActionsFromMainWindow, AProgramRunOverEitherCollectionSaysHowManyRecords)
{
    auto window = startWindow(QStringLiteral("katalog"));
    for (const QString &record : {QStringLiteral("U2"), QStringLiteral("U8")}) {
        window->desk()->goToField()->setEditText(record);
        window->desk()->goToRecord();
        act(*window, QStringLiteral("*"));
    }
    // "Dopisz uwagę" over a scope, its parameters confirmed as they come; what it said.
    const auto addNote = [&](const QString &scope) {
        // Finds the "Dopisz uwagę" submenu of the operations menu and, inside it, the item for the
        // given scope.
        QAction *item = nullptr;
        for (QAction *action : window->menu(MainWindowAction::OperationMenu)->actions())
            if (action->menu() && action->text() == QStringLiteral("Dopisz uwagę"))
                item = menuItem(action->menu(), scope);
        EXPECT_NE(item, nullptr) << scope.toStdString();
        if (!item)
            return QStringList();
        messages.clear();
        // The parameter window is modal, so its handler is set before the trigger and confirms the
        // parameters unchanged.
        inNextModal([](QWidget *modal) {
            auto *w = qobject_cast<TOknoParametrow *>(modal);
            ASSERT_NE(w, nullptr);
            w->executeButton()->click();
        });
        item->trigger();
        return messages.texts();
    };
    const QString said = QStringLiteral("Operacja „Dopisz uwagę” objęła 2 rekordy.");
    EXPECT_EQ(addNote(QStringLiteral("rekordy kolekcji lokalnej")), QStringList{said});
    TAnswer answer;
    window->session().catalogue()->client()->OpenRecord(QStringLiteral("U8"), answer);
    // The note has to be stored on the server, not only reported in a message.
    EXPECT_TRUE(answer.line(2).contains(QStringLiteral("Sprawdzono"))) << answer.line(2).toStdString();
    // Each OpenRecord is paired with a LeaveRecord so the record does not stay held open.
    window->session().catalogue()->client()->LeaveRecord(QStringLiteral("U8"), answer);

    // Over the remote collection (the same records, copied there) the count is the one the
    // server gave for the collection.
    messages.clear();
    control(*window, MainWindowAction::CopyLocalToRemote)->trigger();
    // This precondition makes the remote run cover the same two records as the local run.
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("Kolekcja zdalna zawiera 2 rekordy")});
    EXPECT_EQ(addNote(QStringLiteral("rekordy kolekcji zdalnej")), QStringList{said});
    window->session().catalogue()->client()->OpenRecord(QStringLiteral("U2"), answer);
    // U2 took part in both runs, so its line carries two notes.
    EXPECT_EQ(answer.line(2).count(QStringLiteral("Sprawdzono")), 2) << answer.line(2).toStdString();
    window->session().catalogue()->client()->LeaveRecord(QStringLiteral("U2"), answer);
}
