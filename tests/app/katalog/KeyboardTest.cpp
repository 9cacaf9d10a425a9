// The main window from the keyboard alone: every key below is a key event, no mouse event at all.
#include "app/katalog/KeyboardPage.h"
#include "app/katalog/MainWindowActions.h"
#include "app/katalog/MainWindowFixture.h"
#include "app/katalog/controllers/LocalCollectionController.h"
#include "browse/collections/LMcollection.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"
#include "records/gui/TOknoEdycji.h"
#include "records/gui/edit_sheet.h"
#include "records/gui/my_editor.h"
#include "session/messages/Messages.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

using A = MainWindowAction;

class Keyboard : public MainWindowFixture
{
protected:
    // The window logged in, shown and active, as the user meets it.
    std::unique_ptr<TForm1> activeWindow()
    {
        auto window = startWindow(QStringLiteral("katalog"));
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
        QApplication::processEvents();
        return window;
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        if (!to)
            to = QApplication::activeWindow();
        QTest::keyClick(to, key, modifiers);
        QApplication::processEvents();
    }
};

} // namespace

// F10 opens the menu bar at its first menu; Alt and a menu's letter open that menu; the letter of
// an item chooses it; Escape leaves.
TEST_F(Keyboard, MenusOpenWithF10AndTheirLetters)
{
    auto window = activeWindow();
    key(Qt::Key_F10);
    EXPECT_EQ(window->menuBar()->activeAction(), window->windowActions().action(A::CatalogueMenu));
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    QApplication::processEvents();

    // Alt alone, pressed and released, opens the first menu too.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    QApplication::processEvents();
    EXPECT_EQ(window->menuBar()->activeAction(), window->windowActions().action(A::CatalogueMenu));
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu(A::RecordMenu));
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    // "Pomoc" → "Klawiatura" by letters: the keyboard page, left with Escape.
    bool shown = false;
    inNextModal([&shown](QWidget *modal) {
        auto *page = qobject_cast<KeyboardPage *>(modal);
        ASSERT_NE(page, nullptr);
        shown = true;
        QStringList rows;
        for (int row = 0; row < page->table()->rowCount(); ++row)
            rows << page->table()->item(row, 0)->text() + u'|' + page->table()->item(row, 1)->text();
        const QString open = QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText);
        EXPECT_TRUE(rows.contains(open + QStringLiteral("|Rekord → Otwórz"))) << rows.join(u'\n').toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("Alt+T|zmiany w rekordzie"))) << rows.join(u'\n').toStdString();
        QTest::keyClick(page->table(), Qt::Key_Escape);
    });
    key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu(A::HelpMenu));
    key(Qt::Key_K);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The shortcuts stand beside the menus' captions and act: find, go to, the tabs.
TEST_F(Keyboard, ShortcutsAreShownAndAct)
{
    auto window = activeWindow();
    const MainWindowActions &controls = window->windowActions();
    EXPECT_EQ(controls.action(A::RecordOpen)->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(controls.action(A::Quit)->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(controls.action(A::FindInIndex)->shortcut(), QKeySequence(QKeySequence::Find));
    EXPECT_EQ(controls.action(A::RecordOpen)->text(), QStringLiteral("&Otwórz"));

    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->desk()->searchField());
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(window->desk()->goToField()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == window->desk()->goToField());
    const int tabs = window->desk()->tabs()->count();
    ASSERT_GE(tabs, 2);
    EXPECT_EQ(window->desk()->tabs()->currentIndex(), 0);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window->desk()->tabs()->currentIndex(), 1);
    key(Qt::Key_PageUp, Qt::ControlModifier);
    key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(window->desk()->tabs()->currentIndex(), tabs - 1); // round to the last
}

// An index from the keyboard: the current entry moves with the arrows (and puts its record into
// "Idź do"), Home and End reach the ends of the whole index, Enter does what a double click does
// (here: the record into the local collection and out again), the menu key opens the entry's
// popup, and a letter starts the search text.
TEST_F(Keyboard, AnIndexIsBrowsedByKeys)
{
    auto window = activeWindow();
    LMBrowser *browser = window->desk()->activeBrowser();
    ASSERT_NE(browser, nullptr);
    browser->setFocus();
    QApplication::processEvents();
    const QString first = browser->cells().front()->key().value_or(QString());
    ASSERT_FALSE(first.isEmpty());

    key(Qt::Key_Down);
    EXPECT_EQ(browser->selectedKey(), first);
    const QString firstRecord = window->desk()->goToField()->currentText();
    EXPECT_FALSE(firstRecord.isEmpty());
    key(Qt::Key_Down);
    EXPECT_EQ(browser->selectedKey(), browser->cells()[1]->key());
    EXPECT_NE(window->desk()->goToField()->currentText(), firstRecord);
    ASSERT_NE(browser->currentCell(), nullptr);
    EXPECT_TRUE(browser->currentCell()->isCurrentWithFocus());

    key(Qt::Key_End);
    const std::optional<QString> last = browser->source().last();
    EXPECT_EQ(browser->selectedKey(), last);
    ASSERT_NE(browser->currentCell(), nullptr);
    EXPECT_LE(browser->currentCell()->geometry().bottom(), browser->height()); // wholly shown
    key(Qt::Key_Up);
    EXPECT_NE(browser->selectedKey(), last);
    key(Qt::Key_Home);
    EXPECT_EQ(browser->selectedKey(), first);

    LMcollection *collection = window->area<LocalCollectionController>().store();
    ASSERT_NE(collection, nullptr);
    const std::uint64_t before = collection->count();
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(collection->count(), before + 1);
    key(Qt::Key_Enter);
    QApplication::processEvents();
    EXPECT_EQ(collection->count(), before);

    // The menu key, and Shift+F10 as well.
    for (const QKeyCombination menuKey : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(browser, menuKey.key(), menuKey.keyboardModifiers());
        EXPECT_EQ(QApplication::activePopupWidget(), window->desk()->browserPopup());
        key(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    QApplication::setActiveWindow(window.get()); // the offscreen platform does not give it back itself

    QTest::keyClicks(browser, QStringLiteral("m"));
    EXPECT_EQ(QApplication::focusWidget(), window->desk()->searchField());
    key(Qt::Key_A);
    EXPECT_EQ(window->desk()->searchField()->text(), QStringLiteral("ma"));
}

// What the accessibility layer reads: the index is a list named after its tab, the current entry a
// selected list item named with the entry's text.
TEST_F(Keyboard, TheAccessibilityLayerReadsTheCurrentEntry)
{
    auto window = activeWindow();
    LMBrowser *browser = window->desk()->activeBrowser();
    ASSERT_NE(browser, nullptr);
    browser->setFocus();
    key(Qt::Key_Down);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(browser);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), window->desk()->tabs()->tabText(0));
    QAccessibleInterface *current = list->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->role(), QAccessible::ListItem);
    EXPECT_TRUE(current->state().selected);
    EXPECT_TRUE(current->state().focused);
    EXPECT_FALSE(current->text(QAccessible::Name).isEmpty());
}

namespace {

// The accessibility tree below an interface, one line a node: role, name, value, as a screen
// reader gets them.
void dumpTree(QAccessibleInterface *node, int depth, QStringList &lines)
{
    if (!node || depth > 40)
        return;
    const QString value = node->text(QAccessible::Value);
    lines << QString(depth * 2, u' ') + QString::number(int(node->role()), 16) + u' ' + node->text(QAccessible::Name)
                 + (value.isEmpty() ? QString() : QStringLiteral(" = ") + value.left(60))
                 + (node->state().focused ? QStringLiteral(" [fokus]") : QString());
    for (int i = 0; i < node->childCount(); ++i)
        dumpTree(node->child(i), depth + 1, lines);
}

QStringList treeOf(QWidget &window)
{
    QStringList lines;
    dumpTree(QAccessible::queryAccessibleInterface(&window), 0, lines);
    const QString folder = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (!folder.isEmpty()) {
        QFile file(QDir(folder).filePath(window.objectName().isEmpty() ? QStringLiteral("tree.txt")
                                                                        : window.objectName() + QStringLiteral("-tree.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.join(u'\n').toUtf8());
    }
    return lines;
}

bool hasLine(const QStringList &lines, const QString &part)
{
    return std::any_of(lines.begin(), lines.end(), [&part](const QString &line) { return line.contains(part); });
}

} // namespace

// The trees the accessibility layer reads: the main window's menus, search fields, tool bar and
// index (the current entry focused), and the edit window's fields named after their labels — the
// record opened with Ctrl+O from the entry chosen with the arrows.
TEST_F(Keyboard, AccessibleTreesOfTheMainAndTheEditWindow)
{
    auto window = activeWindow();
    window->setObjectName(QStringLiteral("main"));
    LMBrowser *browser = window->desk()->activeBrowser();
    ASSERT_NE(browser, nullptr);
    browser->setFocus();
    key(Qt::Key_Down);
    const QStringList main = treeOf(*window);
    const QString listRole = QString::number(int(QAccessible::List), 16) + u' ';
    EXPECT_TRUE(hasLine(main, listRole + window->desk()->tabs()->tabText(0))) << main.join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(main, QStringLiteral("[fokus]"))) << main.join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(main, QStringLiteral(" Rekord"))) << main.join(u'\n').toStdString();

    key(Qt::Key_O, Qt::ControlModifier);
    TOknoEdycji *edit = editWindow(*window);
    ASSERT_EQ(edit->tabCount(), 1);
    edit->setObjectName(QStringLiteral("edit"));
    const QStringList form = treeOf(*edit);
    int named = 0;
    for (QWidget *control : edit->activeSheet()->editors()->controls())
        if (!control->accessibleName().isEmpty() && control->accessibleName() != control->accessibleDescription())
            ++named;
    EXPECT_GT(named, 0) << form.join(u'\n').toStdString();
    messages.answerWith(Messages::kNo);
    EXPECT_TRUE(edit->closeAll());
}

