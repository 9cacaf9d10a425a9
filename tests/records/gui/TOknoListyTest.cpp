// The list choice window of the form programs: its descriptions read without a window, the choice
// made without one when there is nothing or one thing to choose, the rows and the tree it shows, and
// the text menu that puts a chosen item between a prefix and a suffix.
#include "records/gui/TOknoListy.h"
#include "records/gui/TextMenu.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using ListChoice::Entry;
using ListChoice::Node;

namespace {

const QChar kSep(1);

QString joined(const QStringList &pieces)
{
    return pieces.join(kSep);
}

// Waits (from inside the coming event loop) for a window that `find` recognises, hands it to `act`
// and makes sure it goes away: a window still up three seconds later is closed as a failure. No
// window within five seconds is a failure too.
void whenUp(std::function<QWidget *()> find, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, find, act] {
        QWidget *window = find();
        if (!window && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window) {
            ADD_FAILURE() << "no window came up";
            return;
        }
        act(window);
        QTimer::singleShot(3000, window, [window] {
            ADD_FAILURE() << "the window was still up";
            window->close();
        });
    });
    timer->start(10);
}

// A double click as the system sends it: press, release, then the double click.
void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

void whenModalUp(std::function<void(QWidget *)> act)
{
    whenUp([] { return QApplication::activeModalWidget(); }, std::move(act));
}

// A window that should never come up: fails and closes it when one does.
class NoWindow
{
public:
    NoWindow()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a window came up";
                window->close();
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

const QString kThree = joined({QStringLiteral("v1"), QStringLiteral("Pierwszy"), QStringLiteral("v2"),
                               QStringLiteral("Drugi\rwiersz"), QStringLiteral("v3"), QStringLiteral("Trzeci")});

} // namespace

TEST(ListChoice, ReadsPairsWhileASeparatorRemains)
{
    struct Case {
        QString description;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {}},
        {joined({"a", "A"}), {{"a", {"A"}}}},
        // A value with no display text after it is dropped.
        {joined({"a", "A", "b"}), {{"a", {"A"}}}},
        {joined({"a", "A", "b", "B"}), {{"a", {"A"}}, {"b", {"B"}}}},
        {joined({"a", "A", "b", "B", ""}), {{"a", {"A"}}, {"b", {"B"}}}},
        {joined({"a", "A", "b", ""}), {{"a", {"A"}}, {"b", {""}}}},
        {joined({"", "A"}), {{"", {"A"}}}},
        // Display texts break at CR; CR LF is one break.
        {joined({"a", "one\rtwo\r\nthree"}), {{"a", {"one", "two", "three"}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListChoice::parseSingle(c.description), c.entries) << c.description.toStdString();
}

TEST(ListChoice, ReadsTreeLinesIntoParentsByDepth)
{
    struct Case {
        QString description;
        std::vector<Node> nodes;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("||Books\r |b|Novels"), {{"", "Books", 0, -1}, {"b", "Novels", 1, 0}}},
        // Siblings keep their order; a shallower line closes the deeper ones.
        {QStringLiteral("|a|A\r |b|B\r |c|C\r  |d|D\r |e|E\r|f|F"),
         {{"a", "A", 0, -1}, {"b", "B", 1, 0}, {"c", "C", 1, 0}, {"d", "D", 2, 2}, {"e", "E", 1, 0}, {"f", "F", 0, -1}}},
        // Indented by three levels below its predecessor: still that line's child, and the next
        // line finds its parent by its own depth.
        {QStringLiteral("|a|A\r   |c|C\r  |d|D\r |e|E"),
         {{"a", "A", 0, -1}, {"c", "C", 3, 0}, {"d", "D", 2, 0}, {"e", "E", 1, 0}}},
        // A first line that is already indented hangs at the top.
        {QStringLiteral("  |x|X\r|y|Y"), {{"x", "X", 2, -1}, {"y", "Y", 0, -1}}},
        // Any characters indent; the caption is the rest of the line, bars and all.
        {QStringLiteral("|v|a|b\r\t.|w|c"), {{"v", "a|b", 0, -1}, {"w", "c", 2, 0}}},
        // Empty lines, lines without a bar, CR LF, a line without a caption.
        {QStringLiteral("|a|A\r\n\rno bar\r |b\r"), {{"a", "A", 0, -1}, {"b", "", 1, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListChoice::parseTree(c.description), c.nodes) << c.description.toStdString();
}

TEST(ListChoice, NeedsNoWindowForNoneOrOne)
{
    NoWindow noWindow;
    EXPECT_EQ(TOknoListy::chooseSingle(QString(), QStringLiteral("dom")), QStringLiteral("dom"));
    EXPECT_EQ(TOknoListy::chooseSingle(QStringLiteral("v"), QStringLiteral("dom")), QStringLiteral("dom"));
    EXPECT_EQ(TOknoListy::chooseSingle(joined({"v", "Shown"}), QString()), QStringLiteral("v"));
    EXPECT_EQ(TOknoListy::chooseSingle(joined({"v", "Shown", "w"}), QStringLiteral("dom")), QStringLiteral("v"));

    EXPECT_EQ(TOknoListy::chooseTree(QString(), QStringLiteral("dom")), QStringLiteral("dom"));
    EXPECT_EQ(TOknoListy::chooseTree(QStringLiteral("||Books\r ||Poems"), QStringLiteral("dom")), QStringLiteral("dom"));
    EXPECT_EQ(TOknoListy::chooseTree(QStringLiteral("||Books\r |b|Novels"), QString()), QStringLiteral("b"));
    EXPECT_EQ(TOknoListy::chooseTree(QStringLiteral("||Books\r     |b|Novels"), QStringLiteral("dom")),
              QStringLiteral("b"));
}

TEST(ListChoiceWindow, RowsAreStackedPanelsThatHighlightOneAtATime)
{
    QCursor::setPos(300, 200);
    TOknoListy window(ListChoice::parseSingle(kThree));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wybór z listy"));
    EXPECT_EQ(window.size(), QSize(259, 304));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.pos(), QCursor::pos() - QPoint(10, 10));
    window.show();
    ASSERT_EQ(window.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.row(i)->geometry(), QRect(0, i * 40, window.scrollArea()->width() - 21, 40));
        EXPECT_EQ(window.row(i)->colour(), QColor(Qt::white));
    }
    EXPECT_EQ(window.scrollArea()->width() - 21, 238);

    QTest::mouseClick(window.row(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.row(1)->colour(), QColor(0, 255, 255));
    QTest::mouseClick(window.row(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.row(1)->colour(), QColor(Qt::white));
    EXPECT_EQ(window.row(2)->colour(), QColor(0, 255, 255));
    // Drawn as well: a corner the text leaves free.
    const QImage row1 = window.row(1)->grab().toImage();
    const QImage row2 = window.row(2)->grab().toImage();
    EXPECT_EQ(row1.pixelColor(row1.width() - 2, row1.height() - 2), QColor(Qt::white));
    EXPECT_EQ(row2.pixelColor(row2.width() - 2, row2.height() - 2), QColor(0, 255, 255));
    // And the text was drawn: some dark pixels on the first line.
    bool dark = false;
    for (int x = 0; x < row1.width() && !dark; ++x)
        for (int y = 0; y < 20 && !dark; ++y)
            dark = row1.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(dark);
    EXPECT_FALSE(window.isHidden()); // a click alone does not choose
}

TEST(ListChoiceWindow, RowsUseTheListFont)
{
    QFont listFont(QStringLiteral("DejaVu Serif"), 17);
    TOknoListy window(ListChoice::parseSingle(kThree), nullptr, &listFont);
    EXPECT_EQ(window.row(0)->font().pointSize(), 17);
    TOknoListy plain(ListChoice::parseSingle(kThree));
    EXPECT_EQ(plain.row(0)->font(), plain.font());
}

TEST(ListChoiceWindow, DoubleClickChoosesAndClosingGivesTheDefault)
{
    whenModalUp([](QWidget *up) {
        auto *window = qobject_cast<TOknoListy *>(up);
        ASSERT_NE(window, nullptr);
        doubleClick(window->row(1), QPoint(5, 5));
    });
    EXPECT_EQ(TOknoListy::chooseSingle(kThree, QStringLiteral("dom")), QStringLiteral("v2"));

    whenModalUp([](QWidget *up) { up->close(); });
    EXPECT_EQ(TOknoListy::chooseSingle(kThree, QStringLiteral("dom")), QStringLiteral("dom"));
}

TEST(ListChoiceWindow, TreeSelectsTheDefaultOrTheFirstNode)
{
    const QString description = QStringLiteral("||Książki\r |p|Powieści\r  |k|Kryminały\r |w|Wiersze\r||Czasopisma");
    TOknoListy window(ListChoice::parseTree(description), QStringLiteral("k"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wybór hierarchiczny"));
    EXPECT_EQ(window.size(), QSize(259, 304));
    QTreeWidget *tree = window.tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->indentation(), 19);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *books = tree->topLevelItem(0);
    EXPECT_EQ(books->text(0), QStringLiteral("Książki"));
    ASSERT_EQ(books->childCount(), 2);
    QTreeWidgetItem *novels = books->child(0);
    ASSERT_TRUE(novels && novels->childCount() == 1);
    QTreeWidgetItem *crime = novels->child(0);
    ASSERT_TRUE(crime);
    EXPECT_EQ(crime->text(0), QStringLiteral("Kryminały"));
    EXPECT_TRUE(books->isExpanded());
    EXPECT_TRUE(novels->isExpanded());
    EXPECT_EQ(tree->currentItem(), crime);

    TOknoListy noDefault(ListChoice::parseTree(description), QString());
    EXPECT_EQ(noDefault.tree()->currentItem(), noDefault.tree()->topLevelItem(0));
    TOknoListy unknownDefault(ListChoice::parseTree(description), QStringLiteral("zz"));
    EXPECT_EQ(unknownDefault.tree()->currentItem(), unknownDefault.tree()->topLevelItem(0));
}

TEST(ListChoiceWindow, TreeDoubleClickChoosesOnlyNodesWithAValue)
{
    const QString description = QStringLiteral("||Książki\r |p|Powieści\r |w|Wiersze\r||Inne");
    whenModalUp([](QWidget *up) {
        auto *window = qobject_cast<TOknoListy *>(up);
        ASSERT_NE(window, nullptr);
        QTreeWidget *tree = window->tree();
        QTreeWidgetItem *books = tree->topLevelItem(0);
        doubleClick(tree->viewport(), tree->visualItemRect(tree->topLevelItem(1)).center());
        EXPECT_TRUE(window->isVisible()); // no value: nothing chosen
        doubleClick(tree->viewport(), tree->visualItemRect(books->child(1)).center());
    });
    EXPECT_EQ(TOknoListy::chooseTree(description, QStringLiteral("p")), QStringLiteral("w"));

    whenModalUp([](QWidget *up) { up->close(); });
    EXPECT_EQ(TOknoListy::chooseTree(description, QStringLiteral("dom")), QStringLiteral("dom"));
}

TEST(TextMenu, PutsTheItemBetweenPrefixAndSuffix)
{
    struct Case {
        QString prefix, item, suffix;
        TextMenu::Result result;
    };
    const Case cases[] = {
        {"ab", "XY", "cd", {"abXYcd", 4}},
        {"", "XY", "", {"XY", 2}},
        {"ab", "", "cd", {"abcd", 2}},
        {"", "", "", {"", 0}},
        {"Łódź ", "ul. Ś", "!", {"Łódź ul. Ś!", 10}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextMenu::apply(c.prefix, c.item, c.suffix), c.result) << c.item.toStdString();
}

TEST(TextMenu, PopsUpAtTheEditorAndGivesTheChosenItem)
{
    QLineEdit editor;
    editor.show();
    const QStringList items{QStringLiteral("alfa"), QStringLiteral("b&eta"), QStringLiteral("gamma")};
    const auto findMenu = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    whenUp(findMenu, [](QWidget *up) {
        auto *menu = qobject_cast<QMenu *>(up);
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("b&&eta"));
        menu->setActiveAction(menu->actions()[1]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(TextMenu::popUp(&editor, QStringLiteral("<"), QStringLiteral(">"), items), QStringLiteral("b&eta"));

    whenUp(findMenu, [](QWidget *up) { QTest::keyClick(up, Qt::Key_Escape); });
    EXPECT_EQ(TextMenu::popUp(&editor, QString(), QString(), items), std::nullopt);

    EXPECT_EQ(TextMenu::popUp(&editor, QString(), QString(), {}), std::nullopt);
}
