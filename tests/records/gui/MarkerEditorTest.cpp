// The marker text editor and the text control under it, on the offscreen platform: what a
// cataloguer types, clicks and pastes, and what the value becomes. Pictures go to
// $KATALOG_SHOTS_DIR when it is set.
#include "records/gui/MarkerMenu.h"
#include "records/gui/TSMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Types each character as its own key press (QTest's own typing knows only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    // Each key event carries key code 0 and the character as its text, so the receiving control
    // must act on the text, not the key.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A window that keeps the function keys that reach it.
class Window : public QWidget
{
public:
    // Gets only the key presses that the memo does not keep and that travel up to its parent.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

class MarkerEditor : public testing::Test
{
protected:
    // Of the two codes added, "a" is given false and "b" true. The menu test shows that "a" may
    // stand only once. The value's "z" is not added, yet it is kept.
    void SetUp() override
    {
        window.resize(420, 120);
        memo = new TSMemo(&window);
        memo->setGeometry(10, 10, 400, 80);
        memo->addSequence(u'a', QStringLiteral("a"), false, QStringLiteral("Tytuł właściwy"));
        memo->addSequence(u'b', QStringLiteral("b"), true, QStringLiteral("Dalszy ciąg tytułu"));
        memo->setValue(QStringLiteral("^aAbc^zDef"));
        // Hooked after setValue, so that changes counts only what the tests do.
        memo->onChange = [this] { ++changes; };
        window.show();
        QApplication::setActiveWindow(&window);
        // Key clicks go to the focused widget, so the memo must hold the focus.
        memo->setFocus();
    }

    // The visible character at a position is drawn in the marker font.
    bool inMarkerFont(int position) const
    {
        // A cursor's character format belongs to the character before it, hence the +1 used to
        // read the character at the given position.
        QTextCursor cursor(memo->document());
        cursor.setPosition(position + 1);
        const QTextCharFormat format = cursor.charFormat();
        return format.foreground().color() == QColor(Qt::red) && format.fontWeight() == QFont::Bold;
    }

    void caretToEnd() { QTest::keyClick(memo, Qt::Key_End); }

    // The memo is a child of this window and is deleted with it; the window also receives the keys
    // the memo passes on.
    Window window;
    TSMemo *memo = nullptr;
    int changes = 0;
};

} // namespace

TEST_F(MarkerEditor, ShowsMarkersRedAndBoldAndKeepsCodesItDoesNotKnow)
{
    // The plain text is the value without its '^' signs. Visible positions 0 and 4 are the codes
    // "a" and "z".
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("aAbczDef"));
    EXPECT_TRUE(inMarkerFont(0));
    EXPECT_FALSE(inMarkerFont(1));
    EXPECT_TRUE(inMarkerFont(4));
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef"));

    const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        memo->grab().save(QDir(shots).filePath(QStringLiteral("marker-editor.png")));
    }
}

TEST_F(MarkerEditor, TypingGoesIntoTheStoredTextAtTheCaret)
{
    caretToEnd();
    typeText(memo, QStringLiteral("gł"));
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDefgł"));
    // One change per typed character. The stored caret 12 is the length of "^aAbc^zDefgł".
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(memo->storedCaret(), 12);

    QTest::keyClick(memo, Qt::Key_Home);
    // Delete takes the pair "^a" together, not only the visible code.
    QTest::keyClick(memo, Qt::Key_Delete); // the marker a, whole
    EXPECT_EQ(memo->value(), QStringLiteral("Abc^zDefgł"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("AbczDefgł"));
    // Four steps right from the start of "AbczDefgł" put the caret after "z", so Backspace removes
    // "^z" whole.
    QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Backspace); // the marker z, whole
    EXPECT_EQ(memo->value(), QStringLiteral("AbcDefgł"));
    // Enter adds no line: the value is one line.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->value(), QStringLiteral("AbcDefgł"));
}

TEST_F(MarkerEditor, AClickPlacesTheCaretForTyping)
{
    // Between "Abc" and the marker z: stored position 5.
    QTextCursor at(memo->document());
    // Visible 4 lies between "c" and the "z". The stored position is one more, because the "^" of
    // the "a" marker comes before it.
    at.setPosition(4);
    // The point lies one pixel right of the caret's centre.
    const QPoint point = memo->cursorRect(at).center() + QPoint(1, 0);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(memo->storedCaret(), 5);
    typeText(memo, QStringLiteral("!"));
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc!^zDef"));
}

TEST_F(MarkerEditor, TheMarkerCharacterOpensTheMenuAndTheCodesKeyChoosesIt)
{
    caretToEnd();
    typeText(memo, QStringLiteral("^"));
    MarkerMenu *menu = memo->markerMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->count(), 2);
    // The "&" in the text marks the code letter as the item's shortcut. Only the two added codes
    // are offered.
    EXPECT_EQ(menu->item(0)->text(), QStringLiteral("^&a :Tytuł właściwy"));
    // At the control's top-left corner (the platform may move a popup by its frame).
    EXPECT_LE((menu->pos() - memo->mapToGlobal(QPoint(0, 0))).manhattanLength(), 4);

    typeText(menu, QStringLiteral("b"));
    EXPECT_FALSE(menu->isVisible());
    // Choosing "b" closes the menu and inserts "^b" at the caret.
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef^b"));

    // a may stand once and is there: choosing it inserts nothing.
    memo->openMarkerMenu();
    typeText(menu, QStringLiteral("a"));
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef^b"));
}

TEST_F(MarkerEditor, TheMarkerCharacterAndACodeTypedOverASelectionReplaceIt)
{
    // "Abc" selected (after the marker a): "^" and "b" put the marker b in its place.
    QTest::keyClick(memo, Qt::Key_Home);
    // Past the visible "a", so the three shift-steps select "Abc" and leave the marker out.
    QTest::keyClick(memo, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    typeText(memo, QStringLiteral("^"));
    MarkerMenu *menu = memo->markerMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    typeText(menu, QStringLiteral("b"));
    EXPECT_EQ(memo->value(), QStringLiteral("^a^b^zDef"));
    // The whole value selected, marker a included: a may take its own place again.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    typeText(memo, QStringLiteral("^"));
    typeText(menu, QStringLiteral("a"));
    // The marker "a" was part of the selection being replaced, so it may be inserted again.
    EXPECT_EQ(memo->value(), QStringLiteral("^a"));
    typeText(memo, QStringLiteral("Nowy"));
    EXPECT_EQ(memo->value(), QStringLiteral("^aNowy"));
}

TEST_F(MarkerEditor, TheMenuStartsANewColumnEveryTenCodes)
{
    TSMemo many;
    // Twelve codes, "a" to "l", so the menu needs two columns.
    for (char16_t code = u'a'; code <= u'l'; ++code)
        many.addSequence(QChar(code), QString(QChar(code)), true, QStringLiteral("Pole"));
    many.show();
    many.openMarkerMenu();
    MarkerMenu *menu = many.markerMenu();
    ASSERT_EQ(menu->count(), 12);
    // Items 10 and 11 share the second column, whose top lines up with item 0.
    EXPECT_EQ(menu->item(10)->x(), menu->item(11)->x());
    EXPECT_GT(menu->item(10)->x(), menu->item(9)->x());
    EXPECT_EQ(menu->item(10)->y(), menu->item(0)->y());
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    // Escape inserts nothing; the control was never given a value, so its value stays empty.
    EXPECT_EQ(many.value(), QString());
}

TEST_F(MarkerEditor, UndoAndRedoStepThroughEachEdit)
{
    caretToEnd();
    typeText(memo, QStringLiteral("xy"));
    // Each typed character is its own undo step.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDefx"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef"));
    QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDefx"));
    // Ctrl+Shift+Z redoes the same way as Ctrl+Y.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDefxy"));
}

TEST_F(MarkerEditor, CopyCutAndPasteCarryMarkerPairs)
{
    QTest::keyClick(memo, Qt::Key_Home);
    QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    // Two steps select the visible "aA", and the copy carries the marker as "^aA".
    QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("^aA"));

    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("bc^zDef"));
    caretToEnd();
    QApplication::clipboard()->setText(QStringLiteral("dwa\r\nsłowa^b!"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // The pasted \r\n becomes one blank, and the pasted "^b" is kept in the value.
    EXPECT_EQ(memo->value(), QStringLiteral("bc^zDefdwa słowa^b!"));
    // Shift+Insert pastes the same way as Ctrl+V.
    QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("bc^zDefdwa słowa^b!dwa słowa^b!"));
}

TEST_F(MarkerEditor, ThePopupMenuOffersWhatTheControlCanDo)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), memo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(memo->viewport(), &event);
    QMenu *menu = memo->menu();
    ASSERT_TRUE(menu->isVisible());
    QStringList captions;
    QList<bool> enabled;
    for (QAction *action : menu->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        enabled << action->isEnabled();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Cofnij"), QStringLiteral("-"), QStringLiteral("Wytnij"),
                                     QStringLiteral("Kopiuj"), QStringLiteral("Wklej"), QStringLiteral("Usuń"),
                                     QStringLiteral("-"), QStringLiteral("Zaznacz wszystko")}));
    // Nothing to undo and nothing selected yet.
    EXPECT_EQ(enabled, (QList<bool>{false, true, false, false, true, true, true, true}));
    menu->hide();

    // The index counts the separators, so 7 is the last item.
    menu->actions()[7]->trigger(); // "Zaznacz wszystko"
    menu->actions()[5]->trigger(); // "Usuń"
    EXPECT_EQ(memo->value(), QString());
    QApplication::sendEvent(memo->viewport(), &event);
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    menu->hide();
    // One undo restores the whole deleted value.
    menu->actions()[0]->trigger(); // "Cofnij"
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef"));
}

TEST_F(MarkerEditor, AReadOnlyEditorChangesNothingYetCopies)
{
    memo->setEditorReadOnly(true);
    caretToEnd();
    typeText(memo, QStringLiteral("x^"));
    // The marker menu is never created while the editor is read-only.
    EXPECT_EQ(memo->markerMenu(), nullptr);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef"));
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("^aAbc^zDef"));
    // Neither the typing nor the paste reached onChange.
    EXPECT_EQ(changes, 0);
}

TEST_F(MarkerEditor, FunctionKeysReachTheWindow)
{
    QTest::keyClick(memo, Qt::Key_F7);
    QTest::keyClick(memo, Qt::Key_F9);
    // The memo does not keep F7 or F9; they reach the window's keyPressEvent, and the value is
    // unchanged.
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_F7, Qt::Key_F9}));
    EXPECT_EQ(memo->value(), QStringLiteral("^aAbc^zDef"));
}

TEST_F(MarkerEditor, NeverLowerThanOneLine)
{
    const int line = QFontMetrics(memo->font()).height();
    // Besides one line of text, the minimum allows four frame widths.
    EXPECT_GE(memo->minimumSizeHint().height(), line + 4 * memo->frameWidth());
}

TEST(TextControl, PastesLineBreaksOnlyWhereTheValueHasLines)
{
    TLRichEdit oneLine;
    oneLine.setAcceptsLineBreaks(false);
    oneLine.show();
    QApplication::clipboard()->setText(QStringLiteral("pierwszy\r\ndrugi"));
    QTest::keyClick(&oneLine, Qt::Key_V, Qt::ControlModifier);
    // The pasted \r\n becomes a single blank, and Return adds nothing.
    EXPECT_EQ(oneLine.toPlainText(), QStringLiteral("pierwszy drugi"));
    QTest::keyClick(&oneLine, Qt::Key_Return);
    EXPECT_EQ(oneLine.toPlainText(), QStringLiteral("pierwszy drugi"));
    // Each line end a blank, however the clipboard writes it (LF alone, as on Linux; CR alone).
    oneLine.clear();
    QApplication::clipboard()->setText(QStringLiteral("trzeci\nczwarty\rpiąty\n"));
    QTest::keyClick(&oneLine, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(oneLine.toPlainText(), QStringLiteral("trzeci czwarty piąty "));
    // Put back for the control below, which keeps line breaks by default.
    QApplication::clipboard()->setText(QStringLiteral("pierwszy\r\ndrugi"));

    TLRichEdit lines;
    lines.show();
    QTest::keyClick(&lines, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines.toPlainText(), QStringLiteral("pierwszy\ndrugi"));

    // Many steps of undo.
    TLRichEdit typed;
    typed.show();
    typeText(&typed, QStringLiteral("ab"));
    // Three edits in all: "ab", Return and "cd". Three undos empty the control.
    QTest::keyClick(&typed, Qt::Key_Return);
    typeText(&typed, QStringLiteral("cd"));
    QTest::keyClick(&typed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(typed.toPlainText(), QStringLiteral("ab\ncd"));
    QTest::keyClick(&typed, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&typed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(typed.toPlainText(), QString());
    QTest::keyClick(&typed, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(typed.toPlainText().isEmpty());
}
