// TEXT, PANEL, MENU, FORM and DYNAMIC elements of a form over a record, on the offscreen platform.
#include "records/form/FormDescription.h"
#include "records/gui/DynamicEditor.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/OtherEditors.h"
#include "records/gui/PanelEditor.h"
#include "records/gui/TLRichEdit.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers SHOW for the text element, records the rest, and has the star glyph.
class Host : public EditorHost
{
public:
    // Logs every call as the event's integer value, a space and the text, so the tests compare
    // against strings such as "4 NOWE.610". Only a Built event for PANEL or PODGLAD gets markup
    // back; every other call gets an empty list.
    QStringList editorEvent(Event event, my_record &, const QString &text) override
    {
        events << QString::number(int(event)) + u' ' + text;
        // The panel test expects this answer to lay out as exactly three items, the first "Tytuł"
        // at top 0 and left 2 and the last a link.
        if (event == Event::Built && text == QLatin1String("PANEL"))
            return {QStringLiteral("Tytuł\x1b/\x1a\x1bX40\x1aWcięty \x1bLHASLO.700||Mickiewicz\x1a"
                                   "\x1b?HASLO||ptaszek.bmp\x1a")};
        // The text test expects this answer to read back as the two lines "Pan Tadeusz" and
        // "Mickiewicz", with red on the start of the second line.
        if (event == Event::Built && text == QLatin1String("PODGLAD"))
            return {QStringLiteral("Pan Tadeusz\x1b/\x1a\x1b"
                                   "CR\x1a"
                                   "Mickiewicz")};
        return {};
    }
    // Only "gwiazdka.png", the SPEED picture of the first subform, resolves; it becomes a 16 by 16
    // yellow pixmap. Any other name gives a null pixmap.
    QPixmap picture(const QString &fileName) override
    {
        if (fileName != QLatin1String("gwiazdka.png"))
            return {};
        QPixmap star(16, 16);
        star.fill(Qt::yellow);
        return star;
    }
    // The tests clear this before the step they check, so that first() and last() refer to that
    // step alone.
    QStringList events;
};

// Only the first FORM has a SPEED picture, so only it gets a visible button. The test expects that
// button at 200, 70 with a 20 by 20 size, not the size the ON sums would give.
const char *const kForm = R"(
BEGIN
  TEXT 'PODGLAD' ON 5, 5, 300, 60
  PANEL 'PANEL' ON 320, 5, 170, 60
  MENU 'NOWE.700|Dodaj osobę|' + '|Tematy|NOWE.600|Osoba|NOWE.610|Korporacja|' LABEL 'Dodaj pole...' ON 5, 70
  FORM 'PODFORMULARZ.246' MASK 'Inne tytuły (246)' SPEED 'gwiazdka.png' ON 200, 70, 200 + 120, 70 + 30
  BEGIN
    LABEL 'Wariant tytułu (246):' ON 5, 7
    FIELD '246Z.1.1.1.1' ON 5, 30, 250
  END
  FORM 'PODFORMULARZ.740' MASK 'Tytuły dodatkowe' ON 240, 70, 260, 90
  BEGIN
    FIELD '740Z.1.1.1.1' ON 5, 5, 200
  END
END
)";

// Depth-first search of the editor tree, root included, that returns the first node whose dynamic
// type is Editor, or null when there is none. The const_cast exists because a dynamic_cast through
// a const reference yields a const pointer, and the tests call non-const methods on what is found.
template <class Editor>
Editor *first(const my_editor &editor)
{
    if (auto *found = dynamic_cast<Editor *>(const_cast<my_editor *>(&editor)))
        return found;
    for (const auto &child : editor.children())
        if (Editor *found = first<Editor>(*child))
            return found;
    return nullptr;
}

class OtherEditors : public testing::Test
{
protected:
    // The form is built into the window before the window is shown, and the window is made active
    // so that clicks and focus reach the editors on the offscreen platform.
    void SetUp() override
    {
        parsed = FormDescription::parseText(QString::fromUtf8(kForm));
        // A failed ASSERT in SetUp ends SetUp only, and gtest then skips the test body; the
        // rendered messages explain the parse failure.
        ASSERT_TRUE(parsed.messages.empty()) << FormDescription::renderMessages(parsed.messages).toStdString();
        // The record's only value is the 246 subfield, which the subform test expects the first
        // subform's field to show.
        record = my_record::parse_transfer_text(QStringLiteral("246Z.1.1.1.1=^aInny tytuł\r"));
        window.resize(500, 200);
        root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Only the root's direct children are scanned, in form order, so found[0] is the 246 subform
    // and found[1] is the 740 subform.
    std::vector<ed_form *> forms() const
    {
        std::vector<ed_form *> found;
        for (const auto &child : root->children())
            if (auto *form = dynamic_cast<ed_form *>(child.get()))
                found.push_back(form);
        return found;
    }

    ParsedForm parsed;
    my_record record;
    Host host;
    QWidget window;
    // Members are destroyed in reverse order, so the editors go first, before the window, host and
    // record that were handed to buildRoot.
    std::unique_ptr<my_editor> root;
};

} // namespace

TEST_F(OtherEditors, TextShowsWhatTheShowProgramsGive)
{
    ed_text *text = first<ed_text>(*root);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->edit()->toPlainText(), QStringLiteral("Pan Tadeusz\nMickiewicz"));
    EXPECT_TRUE(text->edit()->isReadOnly());
    // Block 1 is the second line. After one NextCharacter step, charFormat() gives the format of
    // the character just before the cursor, which is that line's first character.
    QTextCursor cursor(text->edit()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
    host.events.clear();
    // Refreshing the text element's own variable makes it ask the host again, and this logs
    // exactly one call.
    root->refresh(QStringLiteral("PODGLAD"));
    EXPECT_EQ(host.events, QStringList{QStringLiteral("0 PODGLAD")});
}

TEST_F(OtherEditors, APanelDrawsTheMarkupFromItsTopAndHandsOnItsLinks)
{
    ed_panel *panel = first<ed_panel>(*root);
    ASSERT_NE(panel, nullptr);
    const CellLayout::Content &content = panel->view()->content();
    ASSERT_EQ(content.items.size(), 3u); // the check mark is no panel's
    EXPECT_EQ(content.items[0].text, QStringLiteral("Tytuł"));
    EXPECT_EQ(content.items[0].rect.top(), 0);
    EXPECT_EQ(content.items[0].rect.left(), 2);
    // X in pixels, not in fifteenths of the font height.
    EXPECT_EQ(content.items[1].rect.left(), 40);
    EXPECT_EQ(content.items[2].kind, CellLayout::Item::Kind::Link);

    host.events.clear();
    // Clicking the link's centre sends event 4, with the panel's name and the link target joined
    // by a bar.
    QTest::mouseClick(panel->view(), Qt::LeftButton, Qt::NoModifier, content.items[2].rect.center());
    EXPECT_EQ(host.events, QStringList{QStringLiteral("4 PANEL|HASLO.700")});
}

TEST_F(OtherEditors, MenuItemsSendTheirEventTexts)
{
    ed_menu *menu = first<ed_menu>(*root);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->label()->text(), QStringLiteral("Dodaj pole..."));
    // The caller owns the popup, so the test deletes it at the end.
    QMenu *popup = menu->buildMenu(&window);
    // The MENU text gives two top entries: the plain item "Dodaj osobę" and the "Tematy" submenu
    // with two items. Triggering the second submenu item sends its event text, NOWE.610.
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("Dodaj osobę"));
    ASSERT_NE(popup->actions()[1]->menu(), nullptr);
    EXPECT_EQ(popup->actions()[1]->menu()->actions().size(), 2);
    popup->actions()[1]->menu()->actions()[1]->trigger();
    EXPECT_EQ(host.events.last(), QStringLiteral("4 NOWE.610"));
    delete popup;
}

TEST_F(OtherEditors, ASubformOpensAtItsPlaceAndClosesOnASecondRefresh)
{
    const std::vector<ed_form *> found = forms();
    ASSERT_EQ(found.size(), 2u);
    ed_form *titles = found[0];
    EXPECT_FALSE(titles->button()->isHidden());
    EXPECT_EQ(titles->button()->geometry(), QRect(200, 70, 20, 20));
    EXPECT_TRUE(found[1]->button()->isHidden()); // no SPEED: no button

    bool shown = false;
    QString fieldText;
    // The refresh below does not return while the subform window is up. This zero timer therefore
    // runs inside it, records what the open window shows, and then closes the window with a second
    // refresh of the same variable.
    QTimer::singleShot(0, [&] {
        shown = titles->window() && titles->window()->isVisible();
        if (titles->subform())
            if (auto *field = dynamic_cast<ed_lineedit *>(titles->subform()->children().back().get()))
                fieldText = field->edit()->text();
        EXPECT_EQ(titles->window()->windowTitle(), QStringLiteral("Inne tytuły (246)"));
        // A program names the subform's variable again: the window closes.
        root->refresh(QStringLiteral("PODFORMULARZ.246"));
    });
    host.events.clear();
    root->refresh(QStringLiteral("PODFORMULARZ.246"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(fieldText, QStringLiteral("^aInny tytuł"));
    EXPECT_EQ(titles->subform(), nullptr);
    // Opening logs event 4 for the subform's variable and closing logs event 3, and the subform
    // object is gone once the window has closed.
    EXPECT_EQ(host.events.first(), QStringLiteral("4 PODFORMULARZ.246"));
    EXPECT_EQ(host.events.last(), QStringLiteral("3 PODFORMULARZ.246"));
}

namespace {

// The '@' in the field names stands for the entry's number, so the second 700 entry's field is
// 700Z.1.1.2.1.
const char *const kDynamic = R"(
BEGIN
  DYNAMIC 'POLA.7XX' OF '@' ON 5, 5, 530, 200
    '700'
    BEGIN
      LABEL 'Osoba (700):' ON 5, 2
      FIELD '700Z.1.1.@.1' ON 110, 0, 300
    END
    '710'
    BEGIN
      FIELD '710Z.1.1.@.1' ON 110, 0, 300
    END
  END
END
)";

// Like first(), but a node must also have the given name(); the result is null when none matches.
template <class Editor>
Editor *named(const my_editor &editor, const QString &name)
{
    if (auto *found = dynamic_cast<Editor *>(const_cast<my_editor *>(&editor)); found && found->name() == name)
        return found;
    for (const auto &child : editor.children())
        if (Editor *found = named<Editor>(*child, name))
            return found;
    return nullptr;
}

} // namespace

TEST(DynamicEditor, BuildsAGroupAnEntryAndRebuildsOnlyWhatChangedLater)
{
    ParsedForm parsed = FormDescription::parseText(QString::fromUtf8(kDynamic));
    ASSERT_TRUE(parsed.messages.empty()) << FormDescription::renderMessages(parsed.messages).toStdString();
    // The value lists entries as group|number|flag triples: 700 1 U, 710 1 with an empty flag, and
    // 700 2 U. The tests show that only the U entries get a delete button.
    my_record record = my_record::parse_transfer_text(QStringLiteral("POLA.7XX=700|1|U|710|1||700|2|U|\r"
                                                                     "700Z.1.1.1.1=Mickiewicz, Adam\r"
                                                                     "700Z.1.1.2.1=Słowacki, Juliusz\r"
                                                                     "710Z.1.1.1.1=Biblioteka Narodowa\r"));
    Host host;
    QWidget window;
    window.resize(600, 260);
    const auto root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
    window.show();
    QApplication::setActiveWindow(&window);

    ed_dynamic *part = first<ed_dynamic>(*root);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->entries().size(), 3u);
    // A deletable entry is at least 22 high; the others are their group's height.
    EXPECT_EQ(part->entries()[1].y, 23);
    EXPECT_EQ(part->entries()[2].y, 44);
    EXPECT_EQ(named<ed_lineedit>(*root, QStringLiteral("700Z.1.1.2.1"))->edit()->text(), QStringLiteral("Słowacki, Juliusz"));
    EXPECT_EQ(part->deleteButton(1), nullptr);
    ASSERT_NE(part->deleteButton(0), nullptr);
    // Deleting entry 0 sends event 4 for HELP.POLA.7XX.700.1, which is the variable, the group and
    // the number.
    part->deleteButton(0)->click();
    EXPECT_EQ(host.events.last(), QStringLiteral("4 HELP.POLA.7XX.700.1"));

    // A program drops the corporate body: the rebuild waits for the event to end, then keeps the
    // first entry and builds the rest.
    const int built = part->builtEntries();
    record.set_value(QStringLiteral("POLA.7XX"), QStringLiteral("700|1|U|700|2|U|"));
    root->refresh(QStringLiteral("POLA.7XX"));
    // The rebuild is deferred, so the three old entries remain until the event loop runs.
    EXPECT_EQ(part->entries().size(), 3u);
    QCoreApplication::processEvents();
    ASSERT_EQ(part->entries().size(), 2u);
    EXPECT_EQ(part->builtEntries(), built + 1);
    // The rebuilt second entry keeps y 23, because the entry above it is unchanged.
    EXPECT_EQ(part->entries()[1].y, 23);
    EXPECT_EQ(named<ed_lineedit>(*root, QStringLiteral("710Z.1.1.1.1")), nullptr);
    // Focus goes to the field of the entry that was just built.
    EXPECT_TRUE(named<ed_lineedit>(*root, QStringLiteral("700Z.1.1.2.1"))->hasFocus());
}
