// The main window's global operations against a development server of its own, on the offscreen
// platform: the "Operacja" entries, their check of the user's rights and of the "Idź do" key, a
// program run from the window, and global deletion of the local collection with one record held
// by another client.
#include "act/globalgui/TOknoGlobalne.h"

#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"
#include "session/messages/Messages.h"

#include "app/katalog/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class GlobalMainWindow : public MainWindowFixture
{
protected:
    // arguments() comes from the fixture and builds the command line that logs this user in to the
    // fixture's server.
    void start(TForm1 &window, const QString &user) { window.startUp(arguments(user)); }

    QAction *operation(TForm1 &window, const QString &submenu, const QString &item)
    {
        QAction *group = menuItem(window.menu(MainWindowAction::OperationMenu), submenu);
        // Returns nullptr when either the submenu or its item is missing, so callers that trigger
        // without a check assume both exist.
        return group && group->menu() ? menuItem(group->menu(), item) : nullptr;
    }
    QAction *modify(TForm1 &window, const QString &item)
    {
        return operation(window, QStringLiteral("Program (administrator)"), item);
    }
    QAction *deleteGlobally(TForm1 &window)
    {
        return operation(window, QStringLiteral("Usuń globalnie"), QStringLiteral("Rekordy kolekcji lokalnej"));
    }

    // Another client of the same catalogue, logged in.
    std::unique_ptr<vesk_files> otherClient()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        auto catalogue = std::make_unique<vesk_files>();
        catalogue->open({QStringLiteral("127.0.0.1"), server.port(), {}, false, QString(), {}, {}, true, 0, {}});
        EXPECT_TRUE(catalogue->ready());
        EXPECT_EQ(catalogue->client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
        return catalogue;
    }
    static QString recordText(TVeskClient &client, const QString &key)
    {
        TAnswer answer;
        client.OpenRecord(key, answer);
        if (!answer.line(1).isEmpty())
            return answer.line(1);
        TAnswer left;
        client.LeaveRecord(key, left);
        return answer.line(2);
    }
};

void whenShown(const std::function<void(TOknoGlobalne &)> &work)
{
    // Triggering the entry runs the program window modally and does not return until it closes.
    // Polling every 10 ms lets the work run inside that modal loop. whenShown must therefore be
    // called before the trigger.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
        if (auto *window = qobject_cast<TOknoGlobalne *>(QApplication::activeModalWidget())) {
            // The timer stops and is deleted before the work runs, so the work runs once even if
            // the window stays up.
            poll->stop();
            poll->deleteLater();
            work(*window);
        }
    });
    poll->start(10);
}

QPushButton *button(QWidget &window, const QString &caption)
{
    // Returns the first push button whose text matches the caption exactly, or nullptr when none
    // does.
    for (QPushButton *found : window.findChildren<QPushButton *>())
        if (found->text() == caption)
            return found;
    return nullptr;
}

int recordsShown(const TForm1 &window)
{
    // Counts cells of the active browser that hold a key. It is 0 when there is no active browser.
    int held = 0;
    if (LMBrowser *browser = window.desk()->activeBrowser())
        for (LMklatka *cell : browser->findChildren<LMklatka *>())
            held += cell->key() ? 1 : 0;
    return held;
}

} // namespace

TEST_F(GlobalMainWindow, OnlyAdministratorsAndOnlyARecordKeyOfTheCatalogue)
{
    {
        TForm1 window(program());
        start(window, QStringLiteral("katalog"));
        // A cataloguer is refused with the same message for every entry, even with a valid key in
        // "Idź do".
        for (const char *item : {"Modyfikuj rekordy kolekcji lokalnej", "Modyfikuj wskazany rekord"}) {
            messages.clear();
            window.desk()->goToField()->setEditText(QStringLiteral("U1"));
            QAction *action = modify(window, QString::fromUtf8(item));
            ASSERT_NE(action, nullptr) << item;
            action->trigger();
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Operacja dostępna jedynie dla administratora")}) << item;
        }
        messages.clear();
        deleteGlobally(window)->trigger();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Operacja dostępna jedynie dla administratora")});
        window.close();
    }
    TForm1 window(program());
    start(window, QStringLiteral("admin"));
    const struct {
        QString item;
        QString goTo;
        QStringList said;
    } cases[] = {
        // No remote collection, and an empty "Idź do": nothing at all.
        {QStringLiteral("Modyfikuj rekordy kolekcji zdalnej"), QStringLiteral("U1"), {}},
        {QStringLiteral("Modyfikuj wskazany rekord"), QString(), {}},
        // A "|" would reach further records: refused, and no window opens.
        {QStringLiteral("Modyfikuj wskazany rekord"), QStringLiteral("U1|U2"),
         {QStringLiteral("„U1|U2” nie jest numerem rekordu tego katalogu")}},
        {QStringLiteral("Modyfikuj wskazany rekord"), QStringLiteral("Perl"),
         {QStringLiteral("„Perl” nie jest numerem rekordu tego katalogu")}},
    };
    // The refusal appears as a message and no program window opens. Cases that say nothing leave
    // the message list empty.
    for (const auto &c : cases) {
        messages.clear();
        window.desk()->goToField()->setEditText(c.goTo);
        modify(window, c.item)->trigger();
        EXPECT_EQ(messages.texts(), c.said) << c.goTo.toStdString();
    }
    window.close();
}

TEST_F(GlobalMainWindow, AProgramForTheRecordOfGoToChangesThatRecord)
{
    TForm1 window(program());
    start(window, QStringLiteral("admin"));
    window.resize(900, 600);
    window.desk()->goToField()->setEditText(QStringLiteral("U1"));
    // shown proves the work of whenShown ran, and so that the program window did open.
    bool shown = false;
    whenShown([&shown](TOknoGlobalne &programWindow) {
        shown = true;
        // The entry for the indicated record opens the window with the one-record scope, for the
        // key typed in "Idź do".
        EXPECT_EQ(programWindow.scope(), GlobalScope::OneRecord);
        programWindow.editor()->setPlainText(QStringLiteral("begin\nadd 500 \"^aZ okna globalnego\"\nend"));
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        // Saves an image of the program window; the test's outcome does not depend on it.
        programWindow.grab().save(QStringLiteral("/tmp/shots/22-global-window-over-main.png"));
        button(programWindow, QStringLiteral("Wykonaj"))->click();
    });
    modify(window, QStringLiteral("Modyfikuj wskazany rekord"))->trigger();
    EXPECT_TRUE(shown);
    // The window's report is the only message, and it shows exactly one record changed.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Zmienione rekordy: 1 z 1")});
    // A separate client reads the records, so the check does not go through the window's own
    // connection.
    const std::unique_ptr<vesk_files> other = otherClient();
    EXPECT_TRUE(recordText(*other->client(), QStringLiteral("U1")).contains(QStringLiteral("Z okna globalnego")));
    EXPECT_FALSE(recordText(*other->client(), QStringLiteral("U2")).contains(QStringLiteral("Z okna globalnego")));
    // Sets the remembered program back to the same text as initialProgram.
    TOknoGlobalne::setRememberedProgram(QStringLiteral("begin\r\nend"));
    window.close();
}

TEST_F(GlobalMainWindow, GlobalDeletionLeavesTheRecordAnotherClientHolds)
{
    TForm1 window(program());
    start(window, QStringLiteral("admin"));
    window.resize(900, 600);
    QMenu *popup = nullptr;
    // The last menu containing the entry is used. Each key is added by typing it into "Idź do" and
    // triggering the entry.
    for (QMenu *menu : window.findChildren<QMenu *>())
        if (menuItem(menu, QStringLiteral("Dodaj do kolekcji lokalnej")))
            popup = menu;
    ASSERT_NE(popup, nullptr);
    for (const char *key : {"U3", "U4", "U6"}) {
        window.desk()->goToField()->setEditText(QString::fromLatin1(key));
        menuItem(popup, QStringLiteral("Dodaj do kolekcji lokalnej"))->trigger();
    }
    const std::unique_ptr<vesk_files> other = otherClient();
    TAnswer held;
    // The other client keeps U4 open until the end of the test, so deletion meets its lock.
    other->client()->OpenRecord(QStringLiteral("U4"), held);
    ASSERT_EQ(held.line(1), QString());

    // "Nie" deletes nothing.
    messages.clear();
    messages.answerWith(Messages::kNo);
    deleteGlobally(window)->trigger();
    // Answering "Nie" leaves only the question, which counts all 3 records, and U3 keeps its
    // fields.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy rzeczywiście chcesz usunąć 3 rekordy")});
    EXPECT_TRUE(recordText(*other->client(), QStringLiteral("U3")).contains(u'='));

    // The index at the records about to go.
    window.desk()->goToField()->setEditText(QStringLiteral("U3"));
    // The index is placed on U3 so the deletion has to move the selection off a record it removes.
    window.desk()->goToRecord();
    QApplication::processEvents();
    LMBrowser *index = window.desk()->activeBrowser();
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->selectedKey().has_value(), true);
    const QString before = *index->selectedKey();
    ASSERT_NE(window.desk()->goToField()->findText(QStringLiteral("U3")), -1);

    messages.clear();
    messages.answerWith(Messages::kYes);
    // With "Tak" to every question, three messages come: the confirmation, the question about the
    // locked record, and the closing summary.
    deleteGlobally(window)->trigger();
    QApplication::processEvents();
    // It stands on an entry that still exists, selected, with every cell an entry of the index.
    ASSERT_TRUE(index->selectedKey());
    // The selection moves to an entry the index still has, and no cell keeps a key of a deleted
    // record.
    EXPECT_NE(*index->selectedKey(), before);
    EXPECT_TRUE(index->source().lines(*index->selectedKey()));
    EXPECT_GT(recordsShown(window), 0);
    for (LMklatka *cell : index->findChildren<LMklatka *>()) {
        if (cell->key()) {
            EXPECT_TRUE(index->source().lines(*cell->key())) << cell->key()->toStdString();
        }
    }
    // "Idź do" no longer offers the deleted records; the one that stayed is still there.
    QComboBox *goTo = window.desk()->goToField();
    // U4 is not checked here; only the deleted keys must have left "Idź do".
    EXPECT_EQ(goTo->findText(QStringLiteral("U3")), -1);
    EXPECT_EQ(goTo->findText(QStringLiteral("U6")), -1);
    ASSERT_EQ(messages.texts().size(), 3) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts()[1].startsWith(QStringLiteral("Rekord jest zablokowany"))) << messages.texts()[1].toStdString();
    EXPECT_TRUE(messages.texts()[1].endsWith(QStringLiteral("\r\nKontynuować wykonywanie programu?")));
    // The end says what came of it.
    EXPECT_EQ(messages.texts()[2], QStringLiteral("Usunięto: 2 rekordy.\r\nNie usunięto: 1 rekord (pozostaje w kolekcji lokalnej)."));
    EXPECT_EQ(messages.kinds().back(), MessageRequest::Kind::Information);
    EXPECT_FALSE(recordText(*other->client(), QStringLiteral("U3")).contains(u'='));
    EXPECT_FALSE(recordText(*other->client(), QStringLiteral("U6")).contains(u'='));

    // The local collection keeps the one record that failed: its tab shows it, and it is what
    // "Zachowaj kolekcję" → "Lokalną" writes.
    for (int tab = 0; tab < window.desk()->tabs()->count(); ++tab)
        if (window.desk()->tabs()->tabText(tab) == QStringLiteral("Kolekcja lokalna"))
            window.desk()->tabs()->setCurrentIndex(tab);
    ASSERT_EQ(window.desk()->tabs()->tabText(window.desk()->tabs()->currentIndex()), QStringLiteral("Kolekcja lokalna"));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(recordsShown(window), 1);
    const QString kept = folder.filePath(QStringLiteral("zostalo.num"));
    // The chooser returns a fixed path, so saving writes there without a dialog.
    window.setFileChooser([&kept](bool, const QString &, const QString &, const QString &) { return kept; });
    QAction *keep = menuItem(window.menu(MainWindowAction::QueryMenu), QStringLiteral("Zachowaj kolekcję"));
    ASSERT_NE(keep, nullptr);
    menuItem(keep->menu(), QStringLiteral("Lokalną"))->trigger();
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The saved collection holds only U4, written as a key ended by CR LF.
    EXPECT_EQ(keptFile.readAll(), QByteArray("U4\r\n"));
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    window.grab().save(QStringLiteral("/tmp/shots/22-global-deletion-left.png"));
    messages.clear();
    messages.answerWith(Messages::kNo);
    deleteGlobally(window)->trigger();
    // A second deletion would now count 1 record. "Nie" keeps it.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy rzeczywiście chcesz usunąć 1 rekord")});
    TAnswer left;
    // The lock on U4 is released before the window closes.
    other->client()->LeaveRecord(QStringLiteral("U4"), left);
    window.close();
}
