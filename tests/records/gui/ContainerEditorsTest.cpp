// Tabs, lists and tables of a form over a record, on the offscreen platform.
#include "records/form/FormDescription.h"
#include "records/gui/ContainerEditors.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/TableEditor.h"
#include "records/model/my_record.h"

#include "FormOnScreen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers every editor event with an empty list, so the editors built in the fixture get no
// replies back from the host.
class QuietHost : public EditorHost
{
public:
    QStringList editorEvent(Event, my_record &, const QString &) override { return {}; }
};

// Two pages: one title field, then a list of three rows. In each row '#' is the occurrence that
// row shows, NO prints it with a dot, and the field binds note 500Z at that occurrence.
const char *const kForm = R"(
BEGIN
  TABS ON 0, 0, 560, 300
  'Opis'
  BEGIN
    FIELD '245Z.1.1.1.1' ON 10, 5, 200
  END
  'Uwagi'
  BEGIN
    LIST '#' OF 3 ON 5, 25, 420, 75
    BEGIN
      NO '#.' ON 0, 3
      FIELD '500Z.1.1.#.1' ON 25, 0, 300
    END
  END
  END
END
)";

// Depth-first search that tests the editor itself before its children, in their order. It returns
// the first Editor for which accept is true, or nullptr. The const_cast is there because the match
// is handed back as a non-const pointer.
template <class Editor>
Editor *find(const my_editor &editor, const auto &accept)
{
    if (auto *found = dynamic_cast<Editor *>(const_cast<my_editor *>(&editor)); found && accept(*found))
        return found;
    for (const auto &child : editor.children())
        if (Editor *found = find<Editor>(*child, accept))
            return found;
    return nullptr;
}

// Builds the two-page form over a record with one title and seven note occurrences, then keeps
// pointers to the first tabs and list editors found.
class ContainerEditors : public testing::Test
{
protected:
    void SetUp() override
    {
        parsed = FormDescription::parseText(QString::fromUtf8(kForm));
        // A fatal failure in SetUp stops the fixture, and gtest then skips the test body.
        ASSERT_TRUE(parsed.messages.empty()) << FormDescription::renderMessages(parsed.messages).toStdString();
        QString text = QStringLiteral("245Z.1.1.1.1=^aTytuł\r");
        // Occurrences 1 to 5 and 7 read "Uwaga N"; occurrence 6 gets its own text so that only it
        // matches the search test's pattern. Every value ends with \r, which separates entries in
        // the transfer text.
        for (int occurrence = 1; occurrence <= 7; ++occurrence)
            text += occurrence == 6 ? QStringLiteral("500Z.1.1.6.1=Druga od końca\r")
                                    : QStringLiteral("500Z.1.1.%1.1=Uwaga %1\r").arg(occurrence);
        record = my_record::parse_transfer_text(text);
        window.resize(600, 320);
        root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
        window.show();
        // QWidget::hasFocus is only true inside the active window, so the focus checks need this
        // call.
        QApplication::setActiveWindow(&window);
        tabs = find<ed_tabs>(*root, [](const ed_tabs &) { return true; });
        list = find<ed_list>(*root, [](const ed_list &) { return true; });
    }

    // Returns nullptr when no editor currently binds that name. The list tests use this to tell
    // which occurrences are not in any row.
    ed_lineedit *field(const QString &name) const
    {
        return find<ed_lineedit>(*root, [&](const ed_lineedit &editor) { return editor.name() == name; });
    }

    ParsedForm parsed;
    my_record record;
    QuietHost host;
    QWidget window;
    // Members are destroyed in reverse order, so root goes before the window, host, record and
    // parsed form it was built from.
    std::unique_ptr<my_editor> root;
    // These point into root's tree and are valid only while root is.
    ed_tabs *tabs = nullptr;
    ed_list *list = nullptr;
};

} // namespace

TEST_F(ContainerEditors, TabsShowOnePageACaptionAndFocusThePageShown)
{
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->pages()->count(), 2);
    EXPECT_EQ(tabs->pages()->tabText(1), QStringLiteral("Uwagi"));
    EXPECT_EQ(tabs->pages()->tabPosition(), QTabWidget::East);
    // The first focusable field is the title on page 0.
    EXPECT_TRUE(root->focusFirst());
    EXPECT_TRUE(field(QStringLiteral("245Z.1.1.1.1"))->hasFocus());

    // Showing the second page puts the focus on the first row's note field.
    tabs->pages()->setCurrentIndex(1);
    EXPECT_TRUE(field(QStringLiteral("500Z.1.1.1.1"))->hasFocus());
}

TEST_F(ContainerEditors, AListBindsEachRowToItsOccurrence)
{
    ASSERT_NE(list, nullptr);
    // The rows start at occurrence 1 and show 1 to 3. Occurrence 4 has no editor, and the lower
    // bar stays visible because occurrences lie beyond the rows.
    EXPECT_EQ(list->rows(), 3);
    EXPECT_EQ(field(QStringLiteral("500Z.1.1.3.1"))->edit()->text(), QStringLiteral("Uwaga 3"));
    EXPECT_EQ(field(QStringLiteral("500Z.1.1.4.1")), nullptr);
    EXPECT_TRUE(list->upperBar()->isHidden());
    EXPECT_FALSE(list->lowerBar()->isHidden());

    // Scrolled to occurrence 5, row 3 is occurrence 7.
    list->scrollBar()->setValue(5);
    // The value 5 becomes the first shown occurrence, so the rows bind 5, 6 and 7, and occurrence
    // 3 loses its editor.
    EXPECT_EQ(list->firstShown(), 5);
    EXPECT_EQ(field(QStringLiteral("500Z.1.1.7.1"))->edit()->text(), QStringLiteral("Uwaga 7"));
    EXPECT_EQ(field(QStringLiteral("500Z.1.1.3.1")), nullptr);
    // The NO label of row 3 now reads "7.".
    const QLabel *number = find<ed_label>(*root, [](const ed_label &label) { return label.label()->text() == QStringLiteral("7."); })->label();
    EXPECT_NE(number, nullptr);
    EXPECT_FALSE(list->upperBar()->isHidden());
    // The lower bar hides once the last occurrence is in view.
    EXPECT_TRUE(list->lowerBar()->isHidden());

    // The upper bar goes to the first occurrence, the lower to the last.
    tabs->pages()->setCurrentIndex(1);
    QTest::mouseClick(list->upperBar(), Qt::LeftButton);
    EXPECT_EQ(list->firstShown(), 1);
    QTest::mouseClick(list->lowerBar(), Qt::LeftButton);
    // The lower bar puts occurrence 7 in the first row, not 5, which would have filled all three
    // rows.
    EXPECT_EQ(list->firstShown(), 7);
}

TEST_F(ContainerEditors, TheWheelMovesOneOccurrenceAndSearchFindsAText)
{
    tabs->pages()->setCurrentIndex(1);
    list->showFrom(3);
    // The row field takes no wheel: the list moves one occurrence, back for a positive count.
    EXPECT_TRUE(root->wheel(-3));
    EXPECT_EQ(list->firstShown(), 4);
    EXPECT_TRUE(root->wheel(2));
    EXPECT_EQ(list->firstShown(), 3);

    // The pattern matches occurrence 6 ("Druga od końca") despite the capital D, and the list then
    // shows that occurrence first.
    EXPECT_TRUE(list->searchFrom(QStringLiteral("druga*końca")));
    EXPECT_EQ(list->firstShown(), 6);
    // A failed search returns false and leaves the position at 6.
    EXPECT_FALSE(list->searchFrom(QStringLiteral("nie ma")));
    EXPECT_EQ(list->firstShown(), 6);
}

TEST(ContainerEditorsGuard, AListOfNoRowsShowsOne)
{
    ParsedForm parsed = FormDescription::parseText(QStringLiteral("BEGIN\n LIST '#' OF 0 ON 5, 5, 300, 0\n BEGIN\n  FIELD '500Z.1.1.#.1' ON 0, 0, 200\n END\nEND\n"));
    my_record record = my_record::parse_transfer_text(QStringLiteral("500Z.1.1.1.1=x\r"));
    QuietHost host;
    QWidget window;
    const auto root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
    const ed_list *list = find<ed_list>(*root, [](const ed_list &) { return true; });
    ASSERT_NE(list, nullptr);
    // A row count of 0 is raised to one row.
    EXPECT_EQ(list->rows(), 1);
}

namespace {

class RecordingHost : public EditorHost
{
public:
    QStringList editorEvent(Event event, my_record &, const QString &text) override
    {
        // Only the integer value of the event is kept, so the tests compare texts such as "0
        // 300Z.1.1.1.1".
        events << QString::number(int(event)) + u' ' + text;
        return {};
    }
    QStringList events;
};

} // namespace

TEST(TableEditor, RowRAlwaysShowsOccurrenceRAndEditingReportsEachStep)
{
    RecordingHost host;
    FormOnScreen screen;
    // Each column of the mask gives a width, a caption and a variable with '#' for the row's
    // occurrence. show returns an empty string when it succeeds. The '*' before the 365Z value
    // makes the cell at row 0, column 1 read-only.
    ASSERT_EQ(screen.show(QStringLiteral("BEGIN\n TABLE '#' OF 3 MASK '150|Opis|300Z.1.1.#.1||100|Cena|365Z.1.1.#.1||'"
                                         " ON 5, 5, 300, 120\nEND\n"),
                          QStringLiteral("300Z.1.1.1.1=jeden\r300Z.1.1.2.1=dwa\r300Z.1.1.5.1=pięć\r*365Z.1.1.1.1=12,00\r"), host,
                          QSize(400, 200)),
              QString());
    my_record &record = screen.record;
    ed_table *table = find<ed_table>(*screen.root, [](const ed_table &) { return true; });
    ASSERT_NE(table, nullptr);
    QTableWidget *grid = table->grid();
    // Row R shows occurrence R, so occurrence 5 is not in the grid, and row 2 is empty because
    // occurrence 3 has no value.
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Cena"));
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("dwa"));
    EXPECT_EQ(grid->item(2, 0)->text(), QString());
    EXPECT_EQ(table->variableAt(2, 0), QStringLiteral("300Z.1.1.3.1"));
    EXPECT_EQ(grid->columnWidth(0), 150);
    // Building the table sends event 0 once per row, for the first column's variable in row order.
    EXPECT_EQ(host.events.mid(0, 3), (QStringList{QStringLiteral("0 300Z.1.1.1.1"), QStringLiteral("0 300Z.1.1.2.1"),
                                                  QStringLiteral("0 300Z.1.1.3.1")}));
    // The read-only cell cannot be chosen; the first cell is the current one.
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(grid->currentRow(), 0);

    host.events.clear();
    grid->setCurrentCell(1, 0);
    grid->editItem(grid->item(1, 0));
    // The line edit that editItem opens is found as a child of the grid.
    auto *edit = grid->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("dwa"));
    // The text is selected so that the typed "DWA" replaces "dwa".
    edit->selectAll();
    QTest::keyClicks(edit, "DWA");
    // The record already holds each key before the cell is left.
    EXPECT_EQ(record.get_value(QStringLiteral("300Z.1.1.2.1")), QStringLiteral("DWA"));
    grid->setCurrentCell(0, 0);
    EXPECT_EQ(host.events.first(), QStringLiteral("1 300Z.1.1.2.1"));
    // The log shows event 1 when editing starts, event 2 for each of the three keys, and event 3
    // once the current cell moves away.
    EXPECT_EQ(host.events.count(QStringLiteral("2 300Z.1.1.2.1")), 3);
    EXPECT_EQ(host.events.last(), QStringLiteral("3 300Z.1.1.2.1"));
}

TEST(TableEditor, AReadOnlyCellWrapsWholeWordsAndEndsWithDots)
{
    const QFontMetrics metrics(QApplication::font());
    // The width fits "jeden dwa..." exactly. With one line height the rest is cut and dots are
    // added; with three line heights the text wraps without dots; an empty text gives no lines.
    const int width = metrics.horizontalAdvance(QStringLiteral("jeden dwa..."));
    EXPECT_EQ(ed_table::wrappedLines(QStringLiteral("jeden dwa trzy cztery"), metrics, width, metrics.height()),
              QStringList{QStringLiteral("jeden dwa...")});
    EXPECT_EQ(ed_table::wrappedLines(QStringLiteral("jeden dwa trzy"), metrics, width, 3 * metrics.height()),
              (QStringList{QStringLiteral("jeden dwa"), QStringLiteral("trzy")}));
    EXPECT_EQ(ed_table::wrappedLines(QString(), metrics, width, metrics.height()), QStringList());
}

TEST(TableEditor, TheLastEditedCellIsLeftBeforeAVerifyOrASave)
{
    RecordingHost host;
    FormOnScreen screen;
    ASSERT_EQ(screen.show(QStringLiteral("BEGIN\n TABLE '#' OF 3 MASK '150|Opis|300Z.1.1.#.1||' ON 5, 5, 300, 120\n"
                                         " FIELD '245Z.1.1.1.1' ON 5, 140, 200\nEND\n"),
                          QStringLiteral("300Z.1.1.1.1=jeden\r"), host, QSize(400, 200)),
              QString());
    my_record &record = screen.record;
    const std::unique_ptr<my_editor> &root = screen.root;
    ed_table *table = find<ed_table>(*root, [](const ed_table &) { return true; });
    ASSERT_NE(table, nullptr);
    QTableWidget *grid = table->grid();

    // Edited, and the edit committed with Enter: the cell is still the edited one.
    grid->setFocus();
    grid->editItem(grid->item(0, 0));
    auto *edit = grid->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // With the caret at the end, "!" and then "?" are appended, giving "jeden!?".
    edit->end(false);
    QTest::keyClicks(edit, "!");
    QTest::keyClick(edit, Qt::Key_Return);
    // Committing with Enter does not count as leaving the cell.
    EXPECT_FALSE(host.events.contains(QStringLiteral("3 300Z.1.1.1.1")));
    // The host stores pending input before it verifies or saves: the cell is left, once.
    root->store();
    EXPECT_EQ(host.events.count(QStringLiteral("3 300Z.1.1.1.1")), 1);
    root->store();
    // A second store, with nothing pending, sends no further event 3.
    EXPECT_EQ(host.events.count(QStringLiteral("3 300Z.1.1.1.1")), 1);

    // The focus going to another field leaves an edited cell too.
    grid->setFocus();
    grid->editItem(grid->item(0, 0));
    edit = grid->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->end(false);
    QTest::keyClicks(edit, "?");
    QTest::keyClick(edit, Qt::Key_Return);
    find<ed_lineedit>(*root, [](const ed_lineedit &) { return true; })->edit()->setFocus();
    EXPECT_EQ(host.events.count(QStringLiteral("3 300Z.1.1.1.1")), 2);
    EXPECT_EQ(record.get_value(QStringLiteral("300Z.1.1.1.1")), QStringLiteral("jeden!?"));
}

TEST_F(ContainerEditors, AnEditorTakingTheFocusBringsItsPageToTheFront)
{
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->pages()->currentIndex(), 0);
    // A caret placed in a field of another page (a step of the history, an error clicked).
    ASSERT_TRUE(root->setCaret(QStringLiteral("500Z.1.1.2.1"), 3));
    EXPECT_EQ(tabs->pages()->currentIndex(), 1);
    EXPECT_TRUE(field(QStringLiteral("500Z.1.1.2.1"))->hasFocus());
    EXPECT_EQ(field(QStringLiteral("500Z.1.1.2.1"))->edit()->cursorPosition(), 3);
    // A refresh (a form program's printed name) of a field on the first page.
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aInny"));
    // Refreshing a name that an editor binds brings that editor's page forward and focuses it.
    root->refresh(QStringLiteral("245Z.1.1.1.1"));
    EXPECT_EQ(tabs->pages()->currentIndex(), 0);
    EXPECT_TRUE(field(QStringLiteral("245Z.1.1.1.1"))->hasFocus());
    // A name no editor binds leaves the page as it is.
    root->refresh(QStringLiteral("OPIS"));
    EXPECT_EQ(tabs->pages()->currentIndex(), 0);
}
