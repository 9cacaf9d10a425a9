// The links windows over the development server's demo structure: the multi-volume work U901 with
// its volumes U902-U904, the chapters U905 and U906 of volume 1 and U907 of volume 2, and U908
// whose parent does not exist; the same catalogue as a first-generation one on the legacy port.
#include "browse/linksgui/LinksWindows.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/PictureCache.h"
#include "session/catalogue/vesk_files.h"

#include "support/DevServerCatalogue.h"
#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Every node as its depth in dots, its number and its caption, in the order shown.
QStringList shown(const QTreeWidget *tree)
{
    QStringList out;
    // QTreeWidgetItemIterator walks the tree depth-first, each parent before its children and
    // siblings in order, which is the order kDemo lists. The const_cast is needed because the
    // iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        int depth = 0;
        // Depth is counted by climbing parent links until none is left. A top-level item has no
        // parent, so it gets no dots.
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        // The number is read from the item's data under StructureView::kNumberRole, not from its
        // text. For example, U905 under U902 under U901 reads "..U905 Szkice węglem".
        out << QString(depth, u'.') + (*it)->data(0, StructureView::kNumberRole).toString() + u' ' + (*it)->text(0);
    }
    return out;
}

// Returns the first item in that same depth-first order whose number role equals the given number,
// or nullptr when none does. Callers that dereference the result rely on the number being in the
// tree.
QTreeWidgetItem *nodeOf(const QTreeWidget *tree, const QString &number)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if ((*it)->data(0, StructureView::kNumberRole).toString() == number)
            return *it;
    return nullptr;
}

bool showsPicture(const QTreeWidgetItem *item, const QString &file)
{
    // The expected picture is loaded through the same PictureCache the window uses. Both sides are
    // converted to RGB32 so that a difference in pixel format alone does not fail the comparison.
    const QImage picture = PictureCache::instance().file(file).convertToFormat(QImage::Format_RGB32);
    // The icon is rendered at the picture's own size, so the pixel-by-pixel comparison is like for
    // like.
    return item->icon(0).pixmap(picture.size()).toImage().convertToFormat(QImage::Format_RGB32) == picture;
}

void screenshot(QWidget &window, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    // Pending events are processed first, so the saved image shows the window after its latest
    // changes. A failed save is not checked, so a shot never fails a test.
    QApplication::processEvents();
    window.grab().save(QStringLiteral("/tmp/shots/links-%1.png").arg(name));
}

// The whole demo structure in the form produced by shown. Opening the window on U902, U903 or U907
// gives this same tree in these tests, with the multi-volume work at the top. U908 is absent
// because its parent does not exist.
const QStringList kDemo{
    QStringLiteral("U901 Dzieła zebrane"),
    QStringLiteral(".U902 Dzieła zebrane. Tom 1, Nowele"),
    QStringLiteral("..U905 Szkice węglem"),
    QStringLiteral("..U906 Janko Muzykant"),
    QStringLiteral(".U903 Dzieła zebrane. Tom 2, Nowele i opowiadania"),
    QStringLiteral("..U907 Latarnik"),
    QStringLiteral(".U904 Dzieła zebrane. Tom 3, Listy z podróży do Ameryki"),
};

// Each test gets a running dev server and a logged-in catalogue with its description loaded.
// LinksServices is wired to the fixture's own fields, so a test can read what the window asked for
// from collection, current and links.
class LinksWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        // Pictures come from the source tree's data folder. The pow-kole.bmp, pow-pust.bmp and
        // kolekcja.bmp names checked below are looked up there.
        PictureCache::instance().setFolder(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures"));
        // The server must be running before the catalogue connects, and its log is printed on
        // failure. A fatal failure in SetUp skips the test body.
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        // openLoggedIn asserts inside itself, so it is wrapped here to stop SetUp when it fails.
        ASSERT_NO_FATAL_FAILURE(openLoggedIn(catalogue, server.port()));
        ASSERT_TRUE(catalogue.loadDescription()) << catalogue.errorText().toStdString();
        // The local collection is a plain set of numeric record numbers held by the fixture. The
        // window reaches it only through these callbacks.
        services.inLocalCollection = [this](qint64 number) { return collection.contains(number); };
        // A toggle: remove returns false when the number was absent, and then the number is
        // inserted; a present number is removed. A double-click on a node goes through here.
        services.toggleInLocalCollection = [this](qint64 number) {
            if (!collection.remove(number))
                collection.insert(number);
        };
        // QSet has no defined order, so the numbers reach the window in no particular order.
        services.localCollectionNumbers = [this] { return QList<qint64>(collection.begin(), collection.end()); };
        // Keeps the last number the window reported as current, so a test can check that the
        // window announced its selection.
        services.currentRecordChanged = [this](const QString &number) { current = number; };
        // The edit window's change of a record's link, through the catalogue's link program.
        services.changeRecordLink = [this](const QString &record, const QString &linked) {
            // The link program is looked up by call name on every call. When the server does not
            // have it, the returned text is the one given to the window instead of running
            // anything.
            const vesk_programm *program = catalogue.programByCallName(QStringLiteral("WIAZANIE"));
            if (!program)
                return QStringLiteral("Serwer nie realizuje tej funkcji");
            // Logged as record>linked before the program runs. An unlink passes an empty linked
            // key, so it is logged as "U907>".
            links << record + u'>' + linked;
            // The first parameter is the call name from its tenth character on, then a bar, the
            // linked key and a bar. The second parameter is the record followed by a bar. Whatever
            // RunProgram returns is given back to the window.
            return catalogue.client()->RunProgram(program->id, program->callName.mid(9) + u'|' + linked + u'|',
                                                  record + u'|');
        };
        services.sortComponents = [this](const QString &record, const QString &order) {
            TAnswer answer;
            catalogue.client()->SortComponents(record, order, answer);
            // SortComponents fills answer. line(1) is read only when count is non-zero, so an
            // answer with no lines gives an empty string.
            return answer.count ? answer.line(1) : QString();
        };
    }

    // Turns a displayed key such as U903 into the numeric record number stored in the collection
    // set.
    qint64 number(const QString &key) const { return catalogue.numbers().keyToNumber(key); }

    // The dev server also opens a legacy port, given as 0. The test reads the real port back
    // through legacyPort() instead of fixing one.
    DevServerProcess server{QStringLiteral(KATALOG_SOURCE_DIR), {QStringLiteral("--legacy-port"), QStringLiteral("0")}};
    vesk_files catalogue;
    // Collects the texts that the windows would show as messages. answerWith sets the reply given
    // to questions, and requests() keeps each question's details.
    MessageCapture messages;
    LinksServices services;
    QSet<qint64> collection;
    QString current;
    // Each changeRecordLink call as record>linked, in call order.
    QStringList links;
};

} // namespace

TEST_F(LinksWindows, TheStructureOfAVolume)
{
    // U903 is in the collection before the window opens, so its node starts with the collection
    // picture while U902 has the plain one.
    collection.insert(number(QStringLiteral("U903")));
    TSchematPowiazan window(services);
    // Opening on U902 still builds the whole structure from the top record U901. It also selects
    // U902, fills the number field and reports U902 through currentRecordChanged.
    window.showLinks(catalogue, QStringLiteral("U902"), QStringLiteral("struktura"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Struktura rekordu"));
    QTreeWidget *tree = window.view()->tree();
    EXPECT_EQ(shown(tree), kDemo);
    EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("U902"));
    EXPECT_EQ(window.view()->numberField()->text(), QStringLiteral("U902"));
    EXPECT_EQ(current, QStringLiteral("U902"));
    // No message text means the build met no inconsistency.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // Pictures by the local collection; the description of the selected record below.
    EXPECT_TRUE(showsPicture(nodeOf(tree, QStringLiteral("U903")), QStringLiteral("pow-kole.bmp")));
    // U902 is not in the collection yet, so it shows pow-pust.bmp.
    EXPECT_TRUE(showsPicture(nodeOf(tree, QStringLiteral("U902")), QStringLiteral("pow-pust.bmp")));
    const QStringList description = window.view()->descriptionSource().shown();
    ASSERT_FALSE(description.isEmpty());
    EXPECT_TRUE(description.join(u'\n').contains(QStringLiteral("Nowele"))) << description.join(u'\n').toStdString();
    // Before the double-click, the description's last line has no collection entry, because U902
    // is not in the collection.
    EXPECT_FALSE(description.last().contains(QStringLiteral("kolekcja|")));
    screenshot(window, QStringLiteral("schemat"));

    // A double-click puts the record into the local collection: its picture and its description follow.
    emit tree->itemDoubleClicked(nodeOf(tree, QStringLiteral("U902")), 0);
    // Emitting the signal runs the same handler a double-click would. The toggle callback adds
    // U902 to the set, and both its picture and its description are rebuilt.
    EXPECT_TRUE(collection.contains(number(QStringLiteral("U902"))));
    EXPECT_TRUE(showsPicture(nodeOf(tree, QStringLiteral("U902")), QStringLiteral("pow-kole.bmp")));
    // The collection line is an escape character, then Bkolekcja|, the record's number, || and the
    // picture file kolekcja.bmp.
    EXPECT_EQ(window.view()->descriptionSource().shown().last(),
              QChar(0x1B) + QStringLiteral("Bkolekcja|%1||kolekcja.bmp").arg(number(QStringLiteral("U902"))));

    // The record commands are the edit window's.
    for (const char16_t *caption : {u"Otwórz rekord", u"Pokaż otwarte rekordy", u"Dodaj rekord", u"Usuń rekord"})
        EXPECT_NE(window.button(QString::fromUtf16(caption)), nullptr);
    // Buttons and commands are found by caption and come back null when absent. These commands are
    // asserted because later tests trigger them.
    ASSERT_NE(window.command(QStringLiteral("Otwórz")), nullptr);
    ASSERT_NE(window.command(QStringLiteral("Dodaj powiązania")), nullptr);
    ASSERT_NE(window.command(QStringLiteral("Usuń z powiązań")), nullptr);
    // The sort menu already has entries before any sort is asked for.
    EXPECT_FALSE(window.sortMenu()->actions().isEmpty());
}

TEST_F(LinksWindows, SearchWrapsAndKeepsTheSelectionWithoutAMatch)
{
    TSchematPowiazan window(services);
    window.showLinks(catalogue, QStringLiteral("U902"), QStringLiteral("struktura"));
    StructureView *view = window.view();
    // The steps run in order, and each one starts from the previous step's selection. The search
    // ignores case, begins below the current node and wraps to the top. A text with no match
    // leaves the selection where it was.
    const struct {
        QString text;
        QString selected;
    } steps[] = {
        {QStringLiteral("latarnik"), QStringLiteral("U907")},
        {QStringLiteral("NOWELE"), QStringLiteral("U902")}, // past U904, from the top again
        {QStringLiteral("nowele"), QStringLiteral("U903")},
        {QStringLiteral("nic takiego"), QStringLiteral("U903")},
        {QStringLiteral("szkice węglem"), QStringLiteral("U905")},
    };
    // Worked through: from U902, "latarnik" finds U907. "NOWELE" passes U904 and U901, then finds
    // U902. "nowele" skips U902 itself and finds U903. "nic takiego" keeps U903. "szkice węglem"
    // wraps around to U905.
    for (const auto &step : steps) {
        view->searchEdit()->setText(step.text);
        QTest::keyClick(view->searchEdit(), Qt::Key_Return);
        EXPECT_EQ(view->selectedNumber(), step.selected) << step.text.toStdString();
        // The number field follows every change of selection.
        EXPECT_EQ(view->numberField()->text(), step.selected);
    }
    view->searchEdit()->setText(QStringLiteral("tom 3"));
    // The search button does the same as Return: "tom 3" finds U904.
    view->searchButton()->click();
    EXPECT_EQ(view->selectedNumber(), QStringLiteral("U904"));
}

TEST_F(LinksWindows, UnlinkLinkAndSortChangeTheTree)
{
    TSchematPowiazan window(services);
    window.showLinks(catalogue, QStringLiteral("U907"), QStringLiteral("struktura"));
    QTreeWidget *tree = window.view()->tree();
    ASSERT_EQ(shown(tree), kDemo);

    // "Usuń z powiązań": U907 leaves the structure, the tree shows it alone.
    window.command(QStringLiteral("Usuń z powiązań"))->trigger();
    // Unlinking calls changeRecordLink with an empty linked key. The rebuilt tree then holds U907
    // alone, since it no longer has a parent.
    EXPECT_EQ(links, QStringList{QStringLiteral("U907>")});
    EXPECT_EQ(shown(tree), QStringList{QStringLiteral("U907 Latarnik")});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // "Dodaj powiązania" below U903 with U907 and the top U901 in the collection: the top is left out.
    window.showLinks(catalogue, QStringLiteral("U903"), QStringLiteral("struktura"));
    // The collection is set after the window is reopened on U903. U901 is the top of this
    // structure, so it is counted as skipped and not joined.
    collection = {number(QStringLiteral("U907")), number(QStringLiteral("U901"))};
    // The question is answered yes. Its default answer, checked below, is no, so joining needs an
    // explicit yes.
    messages.answerWith(Messages::kYes);
    window.command(QStringLiteral("Dodaj powiązania"))->trigger();
    ASSERT_EQ(messages.texts().size(), 1);
    // The question opens with the collection's count and then a blank line made of \r\r. It names
    // the skipped count and ends by asking for confirmation.
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Kolekcja zawiera 2 rekordy.\r\r")));
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("(pominięte: 1)")));
    EXPECT_TRUE(messages.texts()[0].endsWith(QStringLiteral("Czy rzeczywiście dołączyć je do struktury?")));
    EXPECT_EQ(messages.requests()[0].defaultAnswer, Messages::kNo);
    // The last link puts U907 back under U903. The tree is the full demo again, with U903 still
    // selected.
    EXPECT_EQ(links.last(), QStringLiteral("U907>U903"));
    EXPECT_EQ(shown(tree), kDemo);
    EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("U903"));

    // An empty collection.
    messages.clear();
    // With nothing in the collection, the command only shows a message and links nothing.
    collection.clear();
    window.command(QStringLiteral("Dodaj powiązania"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Kolekcja jest pusta!")});

    // "Sortuj składniki" of U902 by title: Janko Muzykant before Szkice węglem.
    messages.clear();
    // search returns true on a match. "tom 1" selects U902, whose components are then sorted.
    ASSERT_TRUE(window.view()->search(QStringLiteral("tom 1")));
    QAction *byTitle = nullptr;
    for (QAction *action : window.sortMenu()->actions())
        if (action->text() == QStringLiteral("Tytuł"))
            byTitle = action;
    ASSERT_NE(byTitle, nullptr);
    // The chosen order goes to sortComponents, and the window rebuilds the tree from the server
    // afterwards.
    byTitle->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    // Rows 2 and 3 of the depth-first list are the two chapters of volume 1. After sorting by
    // title they appear in the opposite order to kDemo, and U902 stays selected.
    EXPECT_EQ(shown(tree).mid(2, 2), (QStringList{QStringLiteral("..U906 Janko Muzykant"), QStringLiteral("..U905 Szkice węglem")}));
    EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("U902"));
}

TEST_F(LinksWindows, RecordCommandsGoThroughTheServices)
{
    // Every service call is logged in order. The list checked at the end pins both which services
    // ran and in what order.
    QStringList calls;
    services.openRecord = [&calls](const QString &kind, const QString &record) {
        calls << QStringLiteral("open ") + kind + u' ' + record;
        return true;
    };
    // Always answers U120, so the new node gets that number.
    services.createLinkedRecord = [&calls](const QString &document) {
        calls << QStringLiteral("new below ") + document;
        return QStringLiteral("U120");
    };
    // Answers true, which counts as a successful deletion; the node then leaves the tree.
    services.deleteRecord = [&calls](const QString &record) {
        calls << QStringLiteral("delete ") + record;
        return true;
    };
    services.goTo = [&calls](const QString &record) { calls << QStringLiteral("go to ") + record; };
    TSchematPowiazan window(services);
    window.showLinks(catalogue, QStringLiteral("U905"), QStringLiteral("struktura"));
    // Opens the selected U905, passing U as the kind.
    window.button(QStringLiteral("Otwórz rekord"))->click();
    // Asks for a new record below the selected U905 and adds the returned number as its child,
    // captioned Nowy rekord.
    window.command(QStringLiteral("Dodaj"))->trigger();
    QTreeWidgetItem *made = nodeOf(window.view()->tree(), QStringLiteral("U120"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(0), QStringLiteral("Nowy rekord"));
    EXPECT_EQ(made->parent(), nodeOf(window.view()->tree(), QStringLiteral("U905")));
    // The new node is selected so that the deletion applies to it.
    window.view()->select(made);
    window.button(QStringLiteral("Usuń rekord"))->click();
    EXPECT_EQ(nodeOf(window.view()->tree(), QStringLiteral("U120")), nullptr);
    EXPECT_TRUE(window.isVisible());
    // Remembered so that a hidden window's refresh can later be shown to leave the selection
    // alone.
    const QString selected = window.view()->selectedNumber();
    window.view()->numberField()->setText(QStringLiteral("U903"));
    // Going to U903 calls goTo and hides the window.
    window.view()->goToButton()->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open U U905"), QStringLiteral("new below U905"),
                                  QStringLiteral("delete U120"), QStringLiteral("go to U903")}));
    EXPECT_FALSE(window.isVisible());

    // refreshLinks rebuilds only a shown window.
    window.refreshLinks(QStringLiteral("U904"));
    // The window is hidden, so refreshLinks left the selection as it was. Once the window is
    // shown, the same call rebuilds the tree and selects U904.
    EXPECT_EQ(window.view()->selectedNumber(), selected);
    window.show();
    window.refreshLinks(QStringLiteral("U904"));
    EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("U904"));
}

TEST_F(LinksWindows, UnknownKindsAndMissingParents)
{
    TSchematPowiazan window(services);
    // An unknown link kind changes only the title and leaves the tree empty, without any message.
    window.showLinks(catalogue, QStringLiteral("U902"), QStringLiteral("nieznany"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Niedostępne dla tej wersji serwera"));
    EXPECT_EQ(window.view()->tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(messages.texts().isEmpty());

    // U908's parent does not exist, so the structure cannot be built. One message is shown and the
    // tree stays empty.
    window.showLinks(catalogue, QStringLiteral("U908"), QStringLiteral("struktura"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Wykryto niespójność bazy")});
    EXPECT_EQ(window.view()->tree()->topLevelItemCount(), 0);
}

TEST_F(LinksWindows, FirstGenerationCatalogueClimbsAndWalks)
{
    vesk_files legacy;
    // A second catalogue on the legacy port, which reports the first generation, Vesk1.
    ASSERT_NO_FATAL_FAILURE(openLoggedIn(legacy, server.legacyPort()));
    ASSERT_EQ(legacy.databaseType(), DatabaseType::Vesk1);
    ASSERT_TRUE(legacy.loadDescription()) << legacy.errorText().toStdString();
    // Its records have no kind: the program says so, and the record commands still work.
    QStringList opened;
    // Its records have no kind, so kindOfNumber answers empty and only the empty kind counts as
    // available. With that, the open button stays enabled.
    services.kindOfNumber = [](const QString &) { return QString(); };
    services.kindAvailable = [](const QString &kind) { return kind.isEmpty(); };
    services.openRecord = [&opened](const QString &kind, const QString &record) {
        opened << u'[' + kind + u']' + record;
        return true;
    };
    TSchematPowiazan window(services);
    // The key is given padded with spaces. The title and the selection show it without them.
    window.showLinks(legacy, QStringLiteral("       906"), QStringLiteral("struktura"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Schemat powiązań (rekord 906)"));
    QStringList expected = kDemo;
    // The first U in each line is the one before the number, since only dots come before it, so
    // "..U905 Szkice węglem" becomes "..905 Szkice węglem".
    for (QString &line : expected)
        line.remove(line.indexOf(u'U'), 1);
    EXPECT_EQ(shown(window.view()->tree()), expected);
    EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("906"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    screenshot(window, QStringLiteral("legacy"));
    QPushButton *open = window.button(QStringLiteral("Otwórz rekord"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    open->click();
    // The kind is passed empty, so the logged entry is []906.
    EXPECT_EQ(opened, QStringList{QStringLiteral("[]906")});

    // The record whose parent is missing.
    window.showLinks(legacy, QStringLiteral("908"), QStringLiteral("struktura"));
    // The legacy record 908 has a missing parent too, and gives the same message as on the
    // numbered catalogue.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Wykryto niespójność bazy")});
}

TEST_F(LinksWindows, ThePickWindowGivesTheSelectedRecord)
{
    TPowiazaniaVesk window(services);
    QStringList seen;
    // pick shows the window modally, so the checks run from a zero-delay timer that fires inside
    // pick's event loop. Clicking OK there ends pick with U906.
    QTimer::singleShot(0, &window, [&] {
        seen = shown(window.view()->tree());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Powiązania rekordów VESK"));
        EXPECT_EQ(window.view()->selectedNumber(), QStringLiteral("U903"));
        EXPECT_TRUE(window.button(QStringLiteral("Otwórz rekord"))->isVisible());
        window.view()->select(nodeOf(window.view()->tree(), QStringLiteral("U906")));
        screenshot(window, QStringLiteral("pick"));
        window.button(QStringLiteral("OK"))->click();
    });
    // If it fires, pick returns nullopt and the expectation below fails, instead of the test
    // hanging.
    QTimer::singleShot(10000, &window, &QDialog::reject); // a bound, should OK not close it
    EXPECT_EQ(window.pick(catalogue, QStringLiteral("U903")), std::optional<QString>(QStringLiteral("U906")));
    // seen is filled inside the timer, so it can be checked only after pick has returned.
    EXPECT_EQ(seen, kDemo);

    QTimer::singleShot(0, &window, &QDialog::reject);
    // A rejected pick gives nullopt, not the start record.
    EXPECT_EQ(window.pick(catalogue, QStringLiteral("U903")), std::nullopt);
}

TEST_F(LinksWindows, ForThePickerTheRowsOfATreeFormatAreChosen)
{
    TPowiazaniaVesk window(services);
    QStringList chosen, wentTo;
    StructurePickHooks hooks;
    // Answers false, so a double-click on a node must leave the window open.
    hooks.goTo = [&wentTo](const QString &text) {
        wentTo << text;
        return false;
    };
    // Answers true, which closes the window once a row has been chosen.
    hooks.choose = [&chosen](const QString &value) {
        chosen << value;
        return true;
    };
    // The tree format is the catalogue's format of type egzemplarze, and the assertion checks that
    // its id is not zero.
    hooks.treeFormat = catalogue.formatIdByType(QStringLiteral("egzemplarze"));
    ASSERT_NE(hooks.treeFormat, 0);
    // Shown without modality and with the hooks. The open-record button is hidden and the rows
    // panel is shown.
    window.openForPicker(catalogue, QStringLiteral("U902"), hooks);
    EXPECT_FALSE(window.isModal());
    EXPECT_FALSE(window.button(QStringLiteral("Otwórz rekord"))->isVisible());
    ASSERT_NE(window.rows(), nullptr);
    EXPECT_TRUE(window.rows()->isVisible());

    // The copies of U902 as rows, expanded.
    QTreeWidget *rows = window.rows();
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    QTreeWidgetItem *copies = rows->topLevelItem(0);
    EXPECT_EQ(copies->text(0), QStringLiteral("Egzemplarze"));
    ASSERT_EQ(copies->childCount(), 2);
    EXPECT_TRUE(copies->isExpanded());
    EXPECT_EQ(copies->child(0)->text(0), QStringLiteral("II-1201"));
    // Each row keeps its value under Qt::UserRole, apart from the caption it shows.
    const QString value = copies->child(0)->data(0, Qt::UserRole).toString();
    EXPECT_FALSE(value.isEmpty());

    // "OK" without a row, then with one.
    rows->setCurrentItem(nullptr);
    QPushButton *ok = nullptr;
    // Among visible children, the last button captioned OK is taken.
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("OK") && button->isVisible())
            ok = button;
    ASSERT_NE(ok, nullptr);
    ok->click();
    // With no current row, OK only shows a message and choose is not called.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Najpierw trzeba zaznaczyć wiersz")});
    EXPECT_TRUE(chosen.isEmpty());
    rows->setCurrentItem(copies->child(0));
    screenshot(window, QStringLiteral("rows"));

    // Selecting a node puts its number into "Idź do" and shows its rows; a double-click goes to it.
    QTreeWidget *tree = window.view()->tree();
    // Selecting U907 puts its number into the go-to field and rebuilds the rows panel with U907's
    // copies.
    window.view()->select(nodeOf(tree, QStringLiteral("U907")));
    EXPECT_EQ(window.view()->numberField()->text(), QStringLiteral("U907"));
    EXPECT_EQ(rows->topLevelItem(0)->child(0)->text(0), QStringLiteral("II-1202/1"));
    emit tree->itemDoubleClicked(nodeOf(tree, QStringLiteral("U904")), 0);
    EXPECT_EQ(wentTo, QStringList{QStringLiteral("U904")});
    EXPECT_TRUE(window.isVisible()); // the hook said no

    // A double-click on a row passes its value to choose. The hook answers true, so the window
    // hides.
    emit rows->itemDoubleClicked(rows->topLevelItem(0)->child(0), 0);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_FALSE(chosen[0].isEmpty());
    EXPECT_FALSE(window.isVisible());
}
