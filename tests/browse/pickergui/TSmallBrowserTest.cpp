// The record picker over the development server's catalogue: each mode's result on OK and on
// cancel, the kind check on both generations, the tabs of an index filter, the collection without
// OK, the rows of a tree format and the hooks of the structure pick window. The modal window is
// driven from timers, each wait bounded.
#include "browse/pickergui/TSmallBrowser.h"

#include "browse/gui/EntryActions.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "browse/gui/PictureCache.h"
#include "browse/picker/PickerRules.h"
#include "browse/query/QueryHistory.h"
#include "net/TVeskClient.h"
#include "session/TMultiIniFile.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The bound for each wait. The watchdog in run allows three times this for a whole pick.
constexpr int kWaitMs = 15000;

// Saves what the window looks like, for a person to look at.
void saveShot(QWidget &window, const QString &name)
{
    // mkpath creates the folder when it is missing. A failed save is not checked, so a shot never
    // fails a test.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    window.grab().save(QStringLiteral("/tmp/shots/picker-%1.png").arg(name));
}

// Each test gets its own picture folder, a running dev server with a legacy port, a logged-in
// catalogue and one picker. The picker is reused by every run of that test.
class Picker : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program's own pictures in a folder of the test's: the picker fetches the server's
        // pictures into the folder while it is open.
        const QDir bundled(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures"));
        // Only the bundled .bmp files are copied into a fresh temporary folder. Pictures fetched
        // during the test land there.
        for (const QString &name : bundled.entryList({QStringLiteral("*.bmp")}))
            QFile::copy(bundled.filePath(name), QDir(pictures.path()).filePath(name));
        PictureCache::instance().setFolder(pictures.path());
        // Emptying the cache keeps pictures from an earlier test from being served.
        PictureCache::instance().clear();
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        open(catalogue, server.port());
    }

    // Opens the catalogue at the local address and logs in. Login returns an empty string on
    // success, which is what the assertion expects.
    static void open(vesk_files &target, int port)
    {
        target.open({QStringLiteral("127.0.0.1"), port, {}, true, QString(), {}, {}, true, 0, {}});
        ASSERT_TRUE(target.ready()) << target.errorText().toStdString();
        ASSERT_EQ(target.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
    }

    // Runs `pick` (which shows the picker modally) while `drive` works on the window once it has
    // gone to its start. Whatever happens, the window is closed after a bounded time.
    QString run(const std::function<void()> &drive, const std::function<QString()> &pick)
    {
        // The zero-delay timer fires inside the event loop that pick starts for the modal window.
        // qWaitFor keeps events flowing while it waits for the picker to be shown and positioned.
        bool driven = false;
        QTimer::singleShot(0, &picker, [&] {
            const bool ready = QTest::qWaitFor([&] { return picker.isVisible() && picker.positioned(); }, kWaitMs);
            EXPECT_TRUE(ready) << "the picker did not come to its start";
            if (ready)
                drive();
            // Set even when the wait failed. The check after pick then tells a drive that never
            // started apart from one that did not finish.
            driven = true;
        });
        // The watchdog rejects the picker so that pick returns, and records a failure. It stops
        // when run returns and the timer is destroyed.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &picker, [this] {
            ADD_FAILURE() << "the picker was still open";
            picker.reject();
        });
        watchdog.start(3 * kWaitMs);
        // Blocks until the picker is closed by drive, by the watchdog or by the picker itself.
        const QString result = pick();
        EXPECT_TRUE(driven);
        return result;
    }

    // The record of the entry the browser has selected, in display form.
    QString selectedRecord()
    {
        // Empty when there is no browser, no selection, no source, or no record for the key.
        const std::optional<QString> key = picker.browser() ? picker.browser()->selectedKey() : std::nullopt;
        if (!key || !picker.source())
            return {};
        const std::optional<EntryRecord> record = picker.source()->recordOf(*key);
        return record ? record->displayNumber : QString();
    }

    // "Idź do" with a record typed into the history box.
    void goTo(const QString &record)
    {
        // The text goes into the editable history box and Return is pressed, the same path a user
        // takes.
        picker.history()->setEditText(record);
        QTest::keyClick(picker.history()->lineEdit(), Qt::Key_Return);
    }

    int collectionOf(const QString &records)
    {
        // Asks the server for a collection of the records listed with bars. The answer must be a
        // collection, and its number is what pickFromCollection takes.
        const QueryTexts::QueryAnswer answer = QueryRun::send(*catalogue.client(), QStringLiteral("REKORD \"%1\"").arg(records));
        EXPECT_EQ(answer.kind, QueryTexts::QueryAnswer::Kind::Collection) << answer.text.toStdString();
        return answer.collection;
    }

    QTemporaryDir pictures;
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
    vesk_files catalogue;
    MessageCapture messages;
    TSmallBrowser picker;
};

} // namespace

TEST_F(Picker, TheIndexModeReturnsTheChosenRecordOnOkAndTheStartOnCancel)
{
    const QString chosen = run(
        [&] {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz rekord"));
            // At the start record, which is the history's only item and the chosen record.
            EXPECT_EQ(picker.history()->count(), 1);
            // The start record U8 is the history's only item, and it is also selected and chosen.
            EXPECT_EQ(picker.history()->itemText(0), QStringLiteral("U8"));
            EXPECT_EQ(selectedRecord(), QStringLiteral("U8"));
            EXPECT_EQ(picker.chosen(), QStringLiteral("U8"));
            EXPECT_TRUE(picker.okPanel()->isVisible());
            EXPECT_FALSE(picker.tree()->isVisible());
            // Outside the tree mode the bottom bar is 29 pixels high; in the tree mode it is 100.
            EXPECT_EQ(picker.bottomBar()->height(), 29);
            // The view menu offers the presentation formats and the reference's description.
            QStringList formats;
            for (QAction *item : picker.viewMenu()->actions())
                formats << item->text();
            EXPECT_EQ(formats, (QStringList{QStringLiteral("Opis skrócony"), QStringLiteral("Opis pełny"),
                                            QStringLiteral("Format MARC"), QStringLiteral("Opis do odsyłacza"),
                                            QStringLiteral("Opis demonstracyjny")}));
            // The reference format shows the record at the start.
            picker.viewMenu()->actions().at(3)->trigger();
            // Entry 3, Opis do odsyłacza, has selector 5. Triggering it sets both the catalogue's
            // selector and the picker's cursor, and U8 stays selected.
            EXPECT_EQ(catalogue.selector(), 5);
            EXPECT_EQ(picker.source()->cursor().selector, 5);
            EXPECT_EQ(selectedRecord(), QStringLiteral("U8"));
            // A format of the menu: the catalogue's cursors and the picker's show it.
            picker.viewMenu()->actions().at(1)->trigger();
            // Entry 1, Opis pełny, has selector 2 and becomes the checked entry.
            EXPECT_EQ(catalogue.selector(), 2);
            EXPECT_EQ(picker.source()->cursor().selector, 2);
            EXPECT_TRUE(picker.viewMenu()->actions().at(1)->isChecked());
            picker.viewMenu()->actions().at(0)->trigger();
            // U9 goes on top of the history with U8 below it, two items in all.
            goTo(QStringLiteral("U9"));
            EXPECT_EQ(selectedRecord(), QStringLiteral("U9"));
            EXPECT_EQ(picker.history()->itemText(0), QStringLiteral("U9"));
            EXPECT_EQ(picker.history()->count(), 2);
            saveShot(picker, QStringLiteral("index"));
            picker.okButton()->click();
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), true); });
    // OK returns the record chosen at that moment, U9, not the start record.
    EXPECT_EQ(chosen, QStringLiteral("U9"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // Cancelled: the start record, whatever was chosen meanwhile.
    const QString cancelled = run(
        [&] {
            goTo(QStringLiteral("U9"));
            // Set up anew: the earlier call's history is gone.
            EXPECT_EQ(picker.history()->count(), 2);
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), true); });
    // Rejecting returns the start record U8, even though U9 had been chosen.
    EXPECT_EQ(cancelled, QStringLiteral("U8"));
}

TEST_F(Picker, OkWantsARecordAndSearchFindsByText)
{
    const QString chosen = run(
        [&] {
            // With no start record nothing is chosen, so OK only shows a message and the window
            // stays open.
            EXPECT_TRUE(picker.chosen().isEmpty());
            picker.okButton()->click();
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Najpierw trzeba zaznaczyć rekord")});
            EXPECT_TRUE(picker.isVisible());
            // "Szukaj" in the title index.
            picker.tabs()->setCurrentIndex(2);
            // Tab 2 must be the title index. Return in the search field then searches it and
            // selects an entry whose key contains the text.
            ASSERT_EQ(picker.tabs()->tabText(2), QStringLiteral("Tytuł"));
            picker.searchField()->setText(QStringLiteral("programming"));
            QTest::keyClick(picker.searchField(), Qt::Key_Return);
            EXPECT_TRUE(picker.isVisible());
            ASSERT_TRUE(picker.browser()->selectedKey().has_value());
            EXPECT_TRUE(picker.browser()->selectedKey()->contains(QStringLiteral("programming"), Qt::CaseInsensitive));
            // The chosen record follows the browser's selection.
            EXPECT_EQ(picker.chosen(), selectedRecord());
            picker.okButton()->click();
        },
        [&] { return picker.pickRecord(catalogue, QString(), QString(), true); });
    EXPECT_FALSE(chosen.isEmpty());
    // There is only the first OK's message; the second OK closed the picker without another.
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST_F(Picker, AStartSearchTextIsSearchedAndAOneCharacterStartDoesNotMove)
{
    const QString found = run(
        [&] {
            // The last two arguments give a start search text and a start tab. The text fills the
            // search field on tab 1 and selects the entry it finds.
            EXPECT_EQ(picker.searchField()->text(), QStringLiteral("Wall"));
            ASSERT_TRUE(picker.browser()->selectedKey().has_value());
            EXPECT_EQ(picker.tabs()->currentIndex(), 1);
            EXPECT_EQ(picker.chosen(), selectedRecord());
            picker.okButton()->click();
        },
        [&] { return picker.pickRecord(catalogue, QString(), QString(), true, QStringLiteral("Wall"), 1); });
    EXPECT_FALSE(found.isEmpty());

    const QString cancelled = run(
        [&] {
            // The browser stands at the index's first entry, nothing selected, no history.
            EXPECT_EQ(picker.history()->count(), 0);
            EXPECT_FALSE(picker.browser()->selectedKey().has_value());
            ASSERT_FALSE(picker.browser()->cells().empty());
            EXPECT_EQ(picker.browser()->cells().front()->key(), picker.source()->first());
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U"), QString(), true); });
    // Cancelling returns the one-character start record exactly as it was given.
    EXPECT_EQ(cancelled, QStringLiteral("U"));
}

TEST_F(Picker, AnIndexFilterShowsTheIndexesOfItsRestrictions)
{
    struct Case {
        const char *filter;
        QStringList tabs;
    };
    const Case cases[] = {
        {"WZAWZC", {QStringLiteral("Kartoteka osobowa"), QStringLiteral("Kartoteka przedmiotowa")}},
        {"ROK", {QStringLiteral("Rok wydania")}},
    };
    for (const Case &c : cases) {
        run(
            [&] {
                QStringList tabs;
                for (int i = 0; i < picker.tabs()->count(); ++i)
                    tabs << picker.tabs()->tabText(i);
                // WZAWZC shows the two indexes whose restrictions it contains, and ROK shows only
                // Rok wydania.
                EXPECT_EQ(tabs, c.tabs) << c.filter;
                picker.reject();
            },
            [&] { return picker.pickRecord(catalogue, QString(), QString::fromUtf8(c.filter), true); });
    }
    // No filter: every index, the remote collection's too.
    run(
        [&] {
            // Without a filter there is one tab for each of the description's indexes.
            EXPECT_EQ(picker.tabs()->count(), catalogue.description().indexes.size());
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QString(), QString(), true); });
    // The start tab counts among those shown.
    run(
        [&] {
            // Start tab 1 counts among the filtered tabs only: it is the second one shown,
            // restricted to WZC.
            EXPECT_EQ(picker.tabs()->currentIndex(), 1);
            EXPECT_EQ(picker.source()->cursor().restriction, QStringLiteral("WZC"));
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QString(), QStringLiteral("WZAWZC"), true, QString(), 1); });
}

TEST_F(Picker, ARecordOfAnotherKindIsRefusedOnNumberedCatalogues)
{
    const QString chosen = run(
        [&] {
            // With false as the last argument the kind check applies. A26's first character
            // differs from U8's, yet A26 is still chosen.
            goTo(QStringLiteral("A26"));
            EXPECT_EQ(picker.chosen(), QStringLiteral("A26"));
            picker.okButton()->click();
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Rodzaj wskazanego rekordu nie jest odpowiedni")});
            EXPECT_TRUE(picker.isVisible());
            // A double-click is refused the same way.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("*"));
            // The action "*" brings the same refusal text a second time, and the picker stays
            // open.
            EXPECT_EQ(messages.texts().size(), 2);
            EXPECT_TRUE(picker.isVisible());
            goTo(QStringLiteral("U9"));
            // U9 has the start record's kind, so the same action closes the picker with it.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("*"));
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), false); });
    EXPECT_EQ(chosen, QStringLiteral("U9"));

    // Any kind: the same record is taken.
    const QString anyKind = run(
        [&] {
            goTo(QStringLiteral("A26"));
            // With true as the last argument the kind check is not made. Return on the OK button
            // takes the record as a click does.
            QTest::keyClick(picker.okButton(), Qt::Key_Return);
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), true); });
    EXPECT_EQ(anyKind, QStringLiteral("A26"));
}

TEST_F(Picker, OnTheFirstGenerationEveryRecordPasses)
{
    vesk_files legacy;
    ASSERT_NO_FATAL_FAILURE(open(legacy, server.legacyPort()));
    ASSERT_EQ(legacy.databaseType(), DatabaseType::Vesk1);
    // Record numbers are plain numbers there: a record whose first character differs from the
    // start record's is taken all the same.
    const QString chosen = run(
        [&] {
            // The legacy start record 10 is selected as soon as the picker opens.
            EXPECT_EQ(selectedRecord(), QStringLiteral("10"));
            goTo(QStringLiteral("31"));
            EXPECT_EQ(picker.chosen(), QStringLiteral("31"));
            picker.okButton()->click();
        },
        [&] { return picker.pickRecord(legacy, QStringLiteral("10"), QString(), false); });
    EXPECT_EQ(chosen, QStringLiteral("31"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(Picker, TheReaderModeShowsTheReaderIndexes)
{
    QString reader;
    const QString chosen = run(
        [&] {
            // Only the reader indexes from the structure text are shown. The cursor takes index
            // code 18, the first index's mode 3 and selector 1, and the catalogue's selector
            // becomes 1 too.
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz czytelnika"));
            ASSERT_EQ(picker.tabs()->count(), 2);
            EXPECT_EQ(picker.tabs()->tabText(0), QStringLiteral("Czytelnicy według nazwiska"));
            EXPECT_EQ(picker.tabs()->tabText(1), QStringLiteral("Czytelnicy według numeru karty"));
            EXPECT_EQ(picker.source()->cursor().indexCode, 18);
            EXPECT_EQ(picker.source()->cursor().mode, 3);
            EXPECT_EQ(picker.source()->cursor().selector, 1);
            EXPECT_EQ(catalogue.selector(), 1);
            // One format only: no view menu.
            EXPECT_EQ(picker.viewMenu()->actions().size(), 1);
            EXPECT_FALSE(picker.viewMenu()->menuAction()->isVisible());
            // The start search text found a reader.
            EXPECT_EQ(picker.searchField()->text(), QStringLiteral("Sh"));
            reader = selectedRecord();
            // The record found by the start text Sh has a number starting with A.
            EXPECT_TRUE(reader.startsWith(u'A')) << reader.toStdString();
            // The other tab: reader indexes find no record by number, so at its first entry.
            picker.tabs()->setCurrentIndex(1);
            // The second reader index has mode 4 and starts with nothing selected.
            EXPECT_EQ(picker.source()->cursor().mode, 4);
            EXPECT_FALSE(picker.browser()->selectedKey().has_value());
            ASSERT_FALSE(picker.browser()->cells().empty());
            EXPECT_EQ(picker.browser()->cells().front()->key(), picker.source()->first());
            // With no new selection, the reader chosen before is kept, and OK returns it.
            EXPECT_EQ(picker.chosen(), reader);
            saveShot(picker, QStringLiteral("reader"));
            picker.okButton()->click();
        },
        [&] { return picker.pickReader(catalogue, QString(), QStringLiteral("Sh")); });
    EXPECT_EQ(chosen, reader);
    // Cancelled, the start reader A1 comes back.
    const QString cancelled = run([&] { picker.reject(); }, [&] { return picker.pickReader(catalogue, QStringLiteral("A1")); });
    EXPECT_EQ(cancelled, QStringLiteral("A1"));
}

TEST_F(Picker, ACollectionWithoutAllowedKindsHasNoOk)
{
    // A remote collection of three records is made on the server. Its number becomes the cursor's
    // mode under index code 99.
    const int collection = collectionOf(QStringLiteral("U8|A26|U9|"));
    const QString caption = QStringLiteral("Kolekcja 3 rekordów");
    const QString cancelled = run(
        [&] {
            EXPECT_EQ(picker.windowTitle(), caption);
            ASSERT_EQ(picker.tabs()->count(), 1);
            EXPECT_EQ(picker.tabs()->tabText(0), QStringLiteral("Kolekcja"));
            EXPECT_EQ(picker.source()->cursor().indexCode, 99);
            EXPECT_EQ(picker.source()->cursor().mode, collection);
            // With no allowed kinds the OK panel is hidden, so the collection can only be browsed.
            EXPECT_FALSE(picker.okPanel()->isVisible());
            // The browser starts at the start record, selected.
            EXPECT_EQ(selectedRecord(), QStringLiteral("A26"));
            EXPECT_EQ(picker.browser()->popupMenu() != nullptr, true);
            // A double-click only selects.
            const std::optional<QString> first = picker.source()->first();
            ASSERT_TRUE(first.has_value());
            picker.source()->action(*first, QStringLiteral("*"));
            EXPECT_TRUE(picker.isVisible());
            // The first entry is U8, which is now chosen while the picker stays open.
            EXPECT_EQ(picker.chosen(), QStringLiteral("U8"));
            saveShot(picker, QStringLiteral("collection"));
            picker.reject();
        },
        [&] { return picker.pickFromCollection(caption, catalogue, QString(), QStringLiteral("A26"), collection); });
    // Cancelling returns the start record A26.
    EXPECT_EQ(cancelled, QStringLiteral("A26"));

    // With allowed kinds: OK, and the allowed kinds pass the kind check.
    const QString chosen = run(
        [&] {
            // Allowed kind A brings the OK panel back.
            EXPECT_TRUE(picker.okPanel()->isVisible());
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("*"));
        },
        [&] { return picker.pickFromCollection(caption, catalogue, QStringLiteral("A"), QStringLiteral("U8"), collection); });
    // The start record U8 stands first: a double-click on it takes it (its own kind).
    EXPECT_EQ(chosen, QStringLiteral("U8"));
    const QString other = run(
        [&] {
            // Walks the collection from its first key to A26's entry. next gives nullopt at the
            // end, and the assertion then fails.
            std::optional<QString> key = picker.source()->first();
            while (key && picker.source()->recordOf(*key)->displayNumber != QStringLiteral("A26"))
                key = picker.source()->next(*key);
            ASSERT_TRUE(key.has_value());
            // The action "!" selects without closing. A26 passes the check because A is an allowed
            // kind.
            picker.source()->action(*key, QStringLiteral("!"));
            EXPECT_EQ(picker.chosen(), QStringLiteral("A26"));
            picker.okButton()->click();
        },
        [&] { return picker.pickFromCollection(caption, catalogue, QStringLiteral("A"), QStringLiteral("U8"), collection); });
    EXPECT_EQ(other, QStringLiteral("A26"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(Picker, TheTreeModeGivesTheValueOfAChosenRow)
{
    const QString value = run(
        [&] {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz rekord"));
            // The tree mode shows the tree, makes the bottom bar 100 pixels high and the cells 60.
            EXPECT_TRUE(picker.tree()->isVisible());
            EXPECT_EQ(picker.bottomBar()->height(), 100);
            EXPECT_EQ(picker.browser()->cellHeight(), 60);
            EXPECT_EQ(picker.history()->itemText(0), QStringLiteral("U8"));
            EXPECT_EQ(selectedRecord(), QStringLiteral("U8"));
            // The copies of U8 drawn in the format "egzemplarze": a level and its leaves.
            ASSERT_EQ(picker.tree()->topLevelItemCount(), 1);
            QTreeWidgetItem *top = picker.tree()->topLevelItem(0);
            EXPECT_EQ(top->text(0), QStringLiteral("Egzemplarze"));
            ASSERT_GE(top->childCount(), 1);
            EXPECT_TRUE(top->isExpanded());
            // One value per tree item: the level first, with an empty value, then one per leaf.
            EXPECT_EQ(picker.treeValues().size(), top->childCount() + 1);
            EXPECT_EQ(picker.treeValues().front(), QString());
            // The browser's own cells keep their format.
            EXPECT_EQ(picker.source()->cursor().selector, catalogue.description().indexes.first().selector);
            saveShot(picker, QStringLiteral("tree"));
            // Without a selected row, OK refuses with a message.
            picker.okButton()->click();
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Najpierw trzeba zaznaczyć wiersz")});
            // A double-click on a row is OK with it.
            const QPoint row = picker.tree()->visualItemRect(top->child(0)).center();
            // Real mouse events are sent at the row's centre. A click selects the row, and a
            // double-click ends the pick with its value.
            QTest::mouseClick(picker.tree()->viewport(), Qt::LeftButton, {}, row);
            EXPECT_TRUE(top->child(0)->isSelected());
            QTest::mouseDClick(picker.tree()->viewport(), Qt::LeftButton, {}, row);
        },
        [&] { return picker.pickInStructureTree(catalogue, QStringLiteral("U8"), QStringLiteral("egzemplarze")); });
    EXPECT_FALSE(value.isEmpty());
    EXPECT_EQ(value.size(), 8) << value.toStdString(); // a copy identifier

    const QString cancelled = run([&] { picker.reject(); },
                                  [&] { return picker.pickInStructureTree(catalogue, QStringLiteral("U8"), QStringLiteral("egzemplarze")); });
    // Cancelling the tree mode returns an empty string, not the start record.
    EXPECT_EQ(cancelled, QString());
}

TEST_F(Picker, TheTreeFollowsTheSelection)
{
    run(
        [&] {
            const int before = picker.tree()->topLevelItemCount();
            EXPECT_EQ(before, 1);
            // Another record: its own rows ("-Brak egzemplarzy|" for a record without copies).
            goTo(QStringLiteral("A26"));
            ASSERT_EQ(picker.tree()->topLevelItemCount(), 1);
            EXPECT_EQ(picker.tree()->topLevelItem(0)->text(0), QStringLiteral("Brak egzemplarzy"));
            // The line has no bar, so its single row has an empty value.
            EXPECT_EQ(picker.treeValues(), QStringList{QString()});
            picker.reject();
        },
        [&] { return picker.pickInStructureTree(catalogue, QStringLiteral("U8"), QStringLiteral("egzemplarze")); });
}

TEST_F(Picker, TheStructureWindowsHooks)
{
    QList<TSmallBrowser::StructureRequest> requests;
    QWidget structureWindow;
    // The picker calls this hook to get a structure window, then shows it and later hides it. Each
    // request is kept for checking.
    picker.openStructure = [&](const TSmallBrowser::StructureRequest &request) {
        requests << request;
        return &structureWindow;
    };
    const QString chosen = run(
        [&] {
            const QString key = *picker.browser()->selectedKey();
            // powiazania without a kind asks for the structure of the selected record. Outside the
            // tree mode the tree format is 0.
            picker.source()->action(key, QStringLiteral("powiazania"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.isEmpty(); }, kWaitMs));
            EXPECT_EQ(requests.last().record, QStringLiteral("U8"));
            EXPECT_EQ(requests.last().linkKind, QStringLiteral("struktura"));
            EXPECT_EQ(requests.last().treeFormat, 0);
            EXPECT_EQ(requests.last().catalogue, &catalogue);
            EXPECT_TRUE(structureWindow.isVisible());
            // STRUKTURA U9 asks for U9's structure in a second request.
            picker.source()->action(key, QStringLiteral("STRUKTURA U9"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, kWaitMs));
            EXPECT_EQ(requests.last().record, QStringLiteral("U9"));
            // Coming back to the picker closes the structure window; the hooks stay usable.
            QEvent activate(QEvent::WindowActivate);
            // A WindowActivate event is sent directly, as when the user comes back to the picker.
            QApplication::sendEvent(&picker, &activate);
            EXPECT_FALSE(structureWindow.isVisible());
            // Outside the tree mode, the choose hook takes nothing; going to a record closes
            // the picker with it, and the structure window with it.
            EXPECT_FALSE(requests.last().choose(QStringLiteral("x")));
            EXPECT_TRUE(requests.last().goTo(QStringLiteral("U9")));
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), true); });
    EXPECT_EQ(chosen, QStringLiteral("U9"));
    // Closing the picker through goTo hid the structure window as well.
    EXPECT_FALSE(structureWindow.isVisible());

    // Tree mode: going to a record moves the browser; choosing a row's value closes with it.
    const QString value = run(
        [&] {
            // In the tree mode, the kind egzemplarze carries that format's id in the request.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("powiazania egzemplarze"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return requests.size() == 3; }, kWaitMs));
            const TSmallBrowser::StructureRequest request = requests.last();
            EXPECT_EQ(request.linkKind, QStringLiteral("egzemplarze"));
            EXPECT_EQ(request.treeFormat, catalogue.formatIdByType(QStringLiteral("egzemplarze")));
            // goTo moves the browser and answers true, but leaves the picker open. An unknown
            // record answers false.
            EXPECT_TRUE(request.goTo(QStringLiteral("U9")));
            EXPECT_EQ(selectedRecord(), QStringLiteral("U9"));
            EXPECT_TRUE(picker.isVisible());
            EXPECT_FALSE(request.goTo(QStringLiteral("U99999")));
            // An empty value is not taken. A non-empty one closes the picker and becomes its
            // result.
            EXPECT_FALSE(request.choose(QString()));
            EXPECT_TRUE(picker.isVisible());
            EXPECT_TRUE(request.choose(QStringLiteral("20000008")));
        },
        [&] { return picker.pickInStructureTree(catalogue, QStringLiteral("U8"), QStringLiteral("egzemplarze")); });
    EXPECT_EQ(value, QStringLiteral("20000008"));
}

TEST_F(Picker, LinksToAnIndexChangeTheTab)
{
    run(
        [&] {
            const QString key = *picker.browser()->selectedKey();
            // An index named by its restriction, with a record number.
            picker.source()->action(key, QStringLiteral("rekordU8 ROK"));
            // The check waits, bounded, for the tab to move away from 0. ROK is a restriction, so
            // it names Rok wydania, and U8 stays selected.
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker.tabs()->currentIndex() != 0; }, kWaitMs));
            EXPECT_EQ(picker.tabs()->tabText(picker.tabs()->currentIndex()), QStringLiteral("Rok wydania"));
            EXPECT_EQ(picker.source()->cursor().restriction, QStringLiteral("ROK"));
            EXPECT_EQ(selectedRecord(), QStringLiteral("U8"));
            // An index and a search text.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("WZA|Wall"));
            // WZA|Wall switches to the index restricted to WZA and searches for Wall there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker.source()->cursor().restriction == QStringLiteral("WZA"); }, kWaitMs));
            ASSERT_TRUE(picker.browser()->selectedKey().has_value());
            // A program named by the server that the workstation does not list is refused.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("@notatnik|plik.txt"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, kWaitMs));
            // notatnik is not in the configured list, so the action is refused with that program's
            // refusal text.
            EXPECT_EQ(messages.texts(), QStringList{OutsidePrograms::refusal(QStringLiteral("notatnik"))});
            // A listed one starts only when the user agrees.
            messages.clear();
            // The list is set only for this call and emptied again once the question has been
            // asked, so later runs see no configured program.
            OutsidePrograms::setConfigured(OutsidePrograms({QStringLiteral("/opt/narzedzia/notatnik")}));
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("@notatnik|plik.txt"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, kWaitMs));
            OutsidePrograms::setConfigured(OutsidePrograms());
            // The question names the configured full path and the parameters. MessageCapture's
            // default reply decides whether the program starts.
            EXPECT_EQ(messages.texts(), QStringList{EntryActions::outsideProgramQuestion(QStringLiteral("/opt/narzedzia/notatnik"),
                                                                                         QStringLiteral("plik.txt"))});
            // An index the catalogue does not have: nothing.
            const int tab = picker.tabs()->currentIndex();
            // Tytuł is a label, not a restriction, so no index is found on this catalogue. The
            // short wait lets any late tab change show.
            picker.source()->action(*picker.browser()->selectedKey(), QStringLiteral("Tytuł|x"));
            QTest::qWait(50);
            EXPECT_EQ(picker.tabs()->currentIndex(), tab);
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QStringLiteral("U8"), QString(), true); });
}

TEST_F(Picker, ZoomPopupAndSettings)
{
    // While the picker is open its own catalogue brings the missing pictures; the earlier
    // fetcher comes back afterwards.
    int earlierCalls = 0;
    // setFetcher returns the fetcher it replaces. This counting one must not be called while the
    // picker is open, and must be back in place afterwards.
    PictureCache::instance().setFetcher([&earlierCalls](const QString &, const QString &) {
        ++earlierCalls;
        return false;
    });
    QStringList opened;
    // A popup command that records the record it was given and closes the picker without a choice.
    picker.addPopupCommand(QStringLiteral("Otwórz rekord"), [&](const QString &record) {
        opened << record;
        picker.closeWithoutChoice();
    });
    const QString result = run(
        [&] {
            const int before = picker.cellHeight();
            picker.button(QStringLiteral("Powiększ klatki"))->click();
            // Zooming in multiplies the cell height by 1.25, rounded, and zooming out by 0.8. From
            // 60, for example, that gives 75 and then 60.
            EXPECT_EQ(picker.cellHeight(), qRound(before * 1.25));
            EXPECT_EQ(picker.browser()->cellHeight(), picker.cellHeight());
            picker.button(QStringLiteral("Zmniejsz klatki"))->click();
            EXPECT_EQ(picker.cellHeight(), qRound(qRound(before * 1.25) * 0.8));
            // The picker's own fetcher is taken out and called once with a missing file, which
            // does not reach the earlier fetcher. It is then put back.
            PictureCache::Fetcher during = PictureCache::instance().setFetcher({});
            ASSERT_TRUE(bool(during));
            during(QStringLiteral("nie-ma-takiego.jpg"), QDir::temp().filePath(QStringLiteral("nie-ma-takiego.jpg")));
            EXPECT_EQ(earlierCalls, 0);
            PictureCache::instance().setFetcher(during);
            ASSERT_NE(picker.browser()->popupMenu(), nullptr);
            // The first popup entry is the added command. It runs with an empty record and closes
            // the picker.
            picker.browser()->popupMenu()->actions().front()->trigger();
        },
        [&] { return picker.pickFromCollection(QStringLiteral("Kolekcja"), catalogue, QString(), QStringLiteral("U8"),
                                               collectionOf(QStringLiteral("U1|U2|U3|U4|U5|U6|U7|U8|U9|U10|"))); });
    // Closing without a choice returns the start record U8.
    EXPECT_EQ(result, QStringLiteral("U8"));
    // Keys anywhere in the window move the browser.
    run(
        [&] {
            const QString top = picker.browser()->cells().front()->key().value_or(QString());
            // PageDown in the search field and PageUp in the history box both reach the browser,
            // so its first cell moves away and then comes back.
            QTest::keyClick(picker.searchField(), Qt::Key_PageDown);
            EXPECT_NE(picker.browser()->cells().front()->key().value_or(QString()), top);
            QTest::keyClick(picker.history()->lineEdit(), Qt::Key_PageUp);
            EXPECT_EQ(picker.browser()->cells().front()->key().value_or(QString()), top);
            picker.reject();
        },
        [&] { return picker.pickRecord(catalogue, QString(), QString(), true); });
    // The history is empty in a collection until something is selected.
    EXPECT_EQ(opened, QStringList{QString()});
    // After the picker closed, the earlier fetcher is installed again, so calling the current
    // fetcher counts once.
    PictureCache::Fetcher after = PictureCache::instance().setFetcher({});
    ASSERT_TRUE(bool(after));
    after(QString(), QString());
    EXPECT_EQ(earlierCalls, 1);
    // The added popup command is removed.
    picker.clearPopupCommands();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("katalog.ini"));
    {
        TMultiIniFile ini(file);
        picker.move(40, 50);
        picker.resize(700, 500);
        // Settings go under WYBIERANIE: h holds the cell height and dx the width, and czcionka is
        // left empty here.
        picker.saveSettings(ini);
        EXPECT_EQ(ini.readInteger(QStringLiteral("WYBIERANIE"), QStringLiteral("h"), 0), picker.cellHeight());
        EXPECT_EQ(ini.readInteger(QStringLiteral("WYBIERANIE"), QStringLiteral("dx"), 0), 700);
        EXPECT_EQ(ini.readString(QStringLiteral("WYBIERANIE"), QStringLiteral("czcionka")), QString());
        // Edited values for a second picker: h 80, and wielkość for the browser panel's font size.
        ini.writeInteger(QStringLiteral("WYBIERANIE"), QStringLiteral("h"), 80);
        ini.writeInteger(QStringLiteral("WYBIERANIE"), QStringLiteral("wielkość"), 13);
        TSmallBrowser other;
        // loadSettings gives the second picker the edited height, the saved size and font size 13.
        other.loadSettings(ini);
        EXPECT_EQ(other.cellHeight(), 80);
        EXPECT_EQ(other.size(), QSize(700, 500));
        EXPECT_EQ(other.browserPanel()->font().pointSize(), 13);
    }
    // Nothing written: the defaults.
    TMultiIniFile empty(dir.filePath(QStringLiteral("pusty.ini")));
    // From an empty file the defaults apply: height 60 and size 652×473.
    TSmallBrowser fresh;
    fresh.loadSettings(empty);
    EXPECT_EQ(fresh.cellHeight(), 60);
    EXPECT_EQ(fresh.size(), QSize(652, 473));
}
