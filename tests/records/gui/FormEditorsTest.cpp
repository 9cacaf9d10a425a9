// The runtime editors of a form over a record, on the offscreen platform: what each field shows,
// what typing and leaving store, and which events reach the host. Pictures go to
// $KATALOG_SHOTS_DIR when it is set.
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/MaskedLineEdit.h"
#include "records/gui/TSMemo.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records every event; for a look-up (Action on 100Z) it writes the heading the authority file
// would give, as the form programs do.
class RecordingHost : public EditorHost
{
public:
    // Records each event as its enum's integer value, a blank and the text, so the tests can
    // compare exact sequences such as "2 245Z.1.1.1.1". It returns an empty list, so no lines come
    // back from the host for the editors to act on.
    QStringList editorEvent(Event event, my_record &record, const QString &text) override
    {
        events << QString::number(int(event)) + u' ' + text;
        // Only the look-up on 100Z gets a value here. The text is the editor's field spec, so
        // set_value writes straight into the field whose button was clicked. Any other event of
        // the same kind, such as the button's, is only recorded.
        if (event == Event::Action && text == QLatin1String("100Z.1.1.1.1"))
            record.set_value(text, QStringLiteral("^aMickiewicz, Adam^d(1798-1855)"));
        return {};
    }
    // Left at '.' in these tests. The stored number " 1234.50" carries '.', while the number
    // editor shows ",".
    QChar decimalCharacter() const override { return m_decimal; }

    // Tests clear this before the steps they check, so the events recorded while the form was
    // built do not count.
    QStringList events;
    QChar m_decimal = u'.';
};

// Each ON gives x, y and width, and also height for MEMO and BUTTON. The ON 0, 300 block offsets
// its contents, so the button at 120, 0 lands at 120, 300. MARKERS asks for height 0, yet its
// control is still 21 high. DICTIONARY's width of 325 is split between the edit and its button.
const char *const kForm = R"(
BEGIN
  LABEL 'Tytuł:' ON 5, 7
  FIELD '245Z.1.1.1.1' ON 120, 5, 200
  FIELD '001Z.1.1.1.1' ON 120, 30, 200
  DATE '980Z.1.1.1.1' ON 120, 55, 90
  NUMBER '981Z.1.1.1.1' MASK 8, 2 ON 120, 80, 90
  SPIN '245B.1.1.1.1' MASK 1 LIMIT 0, 9 ON 120, 105, 40
  CHECK '982Z.1.1.1.1' MASK 'do oprawy' ON 120, 130, 120
  COMBO '245A.1.1.1.1' MASK '1|z hasłem|0|bez hasła|' ON 120, 155, 170
  MEMO '590Z.1.1.1.1' MULTILINE LIMIT 4000 ON 120, 180, 300, 60
  MARKERS '020Z.1.1.1.1' MASK '^|a|ISBN|q|Dopowiedzenie|z*|ISBN błędny|' ON 120, 245, 330, 0
  DICTIONARY '100Z.1.1.1.1' ON 120, 270, 325
  ON 0, 300
  BEGIN
    BUTTON 'ODSWIEZ' MASK 'Odśwież' ON 120, 0, 140, 25
  END
END
)";

class FormEditors : public testing::Test
{
protected:
    // An ASSERT here stops the test before its body runs, so no test runs on a form with parser
    // messages.
    void SetUp() override
    {
        parsed = FormDescription::parseText(QString::fromUtf8(kForm));
        ASSERT_TRUE(parsed.messages.empty()) << FormDescription::renderMessages(parsed.messages).toStdString();
        // Each "spec=value" line ends with \r. The one line starting with '*', 001Z, is the field
        // the first test expects to be read-only and grey. In 590Z, \x1b/ is shown as a line
        // break. 100Z is empty, so the look-up's filling is visible.
        record = my_record::parse_transfer_text(QStringLiteral("245Z.1.1.1.1=^aPan Tadeusz\r"
                                                               "*001Z.1.1.1.1=fol05731351\r"
                                                               "980Z.1.1.1.1=20190115\r"
                                                               "981Z.1.1.1.1=   12.50\r"
                                                               "245B.1.1.1.1=abc\r"
                                                               "982Z.1.1.1.1=F\r"
                                                               "245A.1.1.1.1=7\r"
                                                               "590Z.1.1.1.1=pierwszy\x1b/drugi\r"
                                                               "020Z.1.1.1.1=^a83-01-00000-1^zbłędny\r"
                                                               "100Z.1.1.1.1=\r"));
        // The size holds the form's furthest corners: the button's bottom at y 325 and the
        // look-up's right edge at x 445.
        window.resize(600, 360);
        // Building already reports to the host and may write the record: the spin field stores its
        // minimum here.
        root = EditorBuilder::buildRoot(*parsed.root, &window, record, host);
        window.show();
        // Focus only moves within the active window, so the focus checks and the leave events need
        // this even offscreen.
        QApplication::setActiveWindow(&window);
    }

    // Searches only the root's direct children. Null comes back both for an unknown name and for a
    // name whose editor is of another type.
    template <class Editor>
    Editor *editorOf(const QString &name)
    {
        for (const auto &child : root->children())
            if (auto *editor = dynamic_cast<Editor *>(child.get()); editor && editor->name() == name)
                return editor;
        return nullptr;
    }

    ParsedForm parsed;
    my_record record;
    RecordingHost host;
    QWidget window;
    // Declared last, so it is destroyed first, while the window, host and record it was built over
    // still exist.
    std::unique_ptr<my_editor> root;
};

} // namespace

TEST_F(FormEditors, EveryFieldShowsItsValueAndTheReadOnlyOnesAreGrey)
{
    // Building reports the code 0 for each field editor, but not for the button.
    EXPECT_TRUE(host.events.contains(QStringLiteral("0 245Z.1.1.1.1")));
    EXPECT_TRUE(host.events.contains(QStringLiteral("0 020Z.1.1.1.1")));
    EXPECT_FALSE(host.events.contains(QStringLiteral("0 ODSWIEZ")));

    auto *title = editorOf<ed_lineedit>(QStringLiteral("245Z.1.1.1.1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->edit()->text(), QStringLiteral("^aPan Tadeusz"));
    // The description gives only the width; the editor itself sets the height of 20.
    EXPECT_EQ(title->edit()->geometry(), QRect(120, 5, 200, 20));
    EXPECT_TRUE(title->edit()->font().bold());
    // Editable fields get a white base, while the read-only field below gets a grey 224, 224, 224.
    EXPECT_EQ(title->edit()->palette().color(QPalette::Base), QColor(Qt::white));

    auto *control = editorOf<ed_lineedit>(QStringLiteral("001Z.1.1.1.1"));
    EXPECT_TRUE(control->edit()->isReadOnly());
    EXPECT_EQ(control->edit()->palette().color(QPalette::Base), QColor(224, 224, 224));

    // Stored as yyyymmdd and shown as dd.mm.yyyy: 20190115 becomes 15.01.2019.
    EXPECT_EQ(editorOf<ed_date>(QStringLiteral("980Z.1.1.1.1"))->edit()->text(), QStringLiteral("15.01.2019"));
    // MASK 8, 2 keeps the 8-wide, right-aligned form with its leading blanks; only the decimal
    // point turns into a comma.
    EXPECT_EQ(editorOf<ed_number>(QStringLiteral("981Z.1.1.1.1"))->edit()->text(), QStringLiteral("   12,50"));
    // The stored "F" shows as unchecked.
    EXPECT_EQ(editorOf<ed_check_editor>(QStringLiteral("982Z.1.1.1.1"))->box()->isChecked(), false);
    EXPECT_EQ(editorOf<ed_memo_editor>(QStringLiteral("590Z.1.1.1.1"))->edit()->toPlainText(), QStringLiteral("pierwszy\ndrugi"));
    // The plain text keeps each marker's code letter but drops its '^': "^a83-01-00000-1^zbłędny"
    // shows as "a83-01-00000-1zbłędny".
    EXPECT_EQ(editorOf<ed_mark_editor>(QStringLiteral("020Z.1.1.1.1"))->memo()->toPlainText(), QStringLiteral("a83-01-00000-1zbłędny"));
    // The description asked for height 0; the control keeps one line of height.
    EXPECT_EQ(editorOf<ed_mark_editor>(QStringLiteral("020Z.1.1.1.1"))->memo()->height(), 21);

    // The spin field had no number: its minimum is shown and stored at once. The combo's value
    // is not in its list: it is kept, shown as it is, not lost to the list's first.
    EXPECT_EQ(record.get_value(QStringLiteral("245B.1.1.1.1")), QStringLiteral("0"));
    // The record had "abc" in 245B, which is not a number, so the spin shows 0, the lower LIMIT.
    EXPECT_EQ(record.get_value(QStringLiteral("245A.1.1.1.1")), QStringLiteral("7"));
    EXPECT_EQ(editorOf<ed_combo_editor>(QStringLiteral("245A.1.1.1.1"))->combo()->currentText(), QStringLiteral("7"));
    // Modified only because of what the editors stored while being built; the test itself has
    // written nothing yet.
    EXPECT_TRUE(record.is_modified());

    // The first editor that may be edited takes the focus; the read-only one is passed over.
    EXPECT_TRUE(root->focusFirst());
    EXPECT_TRUE(title->hasFocus());

    const QString shots = qEnvironmentVariable("KATALOG_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window.grab().save(QDir(shots).filePath(QStringLiteral("form-editors.png")));
    }
}

TEST_F(FormEditors, TypingStoresAndLeavingReportsAndClearsTheErrors)
{
    auto *title = editorOf<ed_lineedit>(QStringLiteral("245Z.1.1.1.1"));
    title->edit()->setFocus(Qt::TabFocusReason);
    // The error is tied to the title's spec, so leaving the title is expected to remove it.
    record.add_error(QStringLiteral("Brak tytułu"), QStringLiteral("245Z.1.1.1.1"));
    host.events.clear();
    // Puts the caret at the end without selecting, so the typed "!" is appended rather than
    // replacing the text.
    title->edit()->end(false);
    QTest::keyClicks(title->edit(), "!");
    EXPECT_EQ(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aPan Tadeusz!"));
    // The caret reads as "spec|position". Here 14 is the length of "^aPan Tadeusz!": 2 + 11 + 1.
    EXPECT_EQ(root->caret(), QStringLiteral("245Z.1.1.1.1|14"));

    // Moving the focus to the date is what makes the title report that it was left.
    editorOf<ed_date>(QStringLiteral("980Z.1.1.1.1"))->edit()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(record.errors().empty());
    // The typed "!" gives one event 2 for the title, leaving it gives event 3, and entering the
    // date gives event 1.
    EXPECT_EQ(host.events, (QStringList{QStringLiteral("2 245Z.1.1.1.1"), QStringLiteral("3 245Z.1.1.1.1"),
                                        QStringLiteral("1 980Z.1.1.1.1")}));
}

TEST_F(FormEditors, ADateIsStoredYearFirstAndCheckedWhenLeft)
{
    MaskedLineEdit *date = editorOf<ed_date>(QStringLiteral("980Z.1.1.1.1"))->edit();
    date->setFocus(Qt::TabFocusReason);
    date->selectAll();
    // The dots come from the mask, so only digits are typed. The date is stored at once, even
    // though 31 February does not exist.
    QTest::keyClicks(date, "31022019");
    EXPECT_EQ(date->text(), QStringLiteral("31.02.2019"));
    EXPECT_EQ(record.get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20190231"));
    editorOf<ed_lineedit>(QStringLiteral("245Z.1.1.1.1"))->edit()->setFocus(Qt::TabFocusReason);
    // The date is checked only when it is left; while typing, the record had no error.
    ASSERT_EQ(record.errors().size(), 1u);
    EXPECT_EQ(record.errors()[0].message, QStringLiteral("Błędna data \"31.02.2019\""));
    EXPECT_EQ(record.errors()[0].field_spec, QStringLiteral("980Z.1.1.1.1"));
    // The error event comes after the check, so the programs see it.
    EXPECT_EQ(host.events.last(), QStringLiteral("1 245Z.1.1.1.1"));
    EXPECT_TRUE(host.events.contains(QStringLiteral("3 980Z.1.1.1.1")));
}

TEST_F(FormEditors, ANumberIsRightAlignedWithTheDecimalCharacter)
{
    MaskedLineEdit *number = editorOf<ed_number>(QStringLiteral("981Z.1.1.1.1"))->edit();
    number->setFocus(Qt::TabFocusReason);
    number->selectAll();
    QTest::keyClicks(number, "1234,5");
    // "1234,5" is padded to 2 decimals and right-aligned to width 8: " 1234.50".
    EXPECT_EQ(record.get_value(QStringLiteral("981Z.1.1.1.1")), QStringLiteral(" 1234.50"));
    editorOf<ed_lineedit>(QStringLiteral("245Z.1.1.1.1"))->edit()->setFocus(Qt::TabFocusReason);
    // Only after leaving does the shown text take the stored, padded form.
    EXPECT_EQ(number->text(), QStringLiteral(" 1234,50"));
}

TEST_F(FormEditors, CheckComboSpinAndMemoStoreTheirForms)
{
    editorOf<ed_check_editor>(QStringLiteral("982Z.1.1.1.1"))->box()->click();
    EXPECT_EQ(record.get_value(QStringLiteral("982Z.1.1.1.1")), QStringLiteral("T"));
    editorOf<ed_check_editor>(QStringLiteral("982Z.1.1.1.1"))->box()->click();
    EXPECT_EQ(record.get_value(QStringLiteral("982Z.1.1.1.1")), QStringLiteral("F"));

    // The MASK lists stored-value and label pairs, "1|z hasłem|0|bez hasła|". Index 1 is the
    // second pair, so "0" is stored.
    editorOf<ed_combo_editor>(QStringLiteral("245A.1.1.1.1"))->combo()->setCurrentIndex(1);
    EXPECT_EQ(record.get_value(QStringLiteral("245A.1.1.1.1")), QStringLiteral("0"));

    editorOf<ed_spinedit>(QStringLiteral("245B.1.1.1.1"))->spin()->setValue(4);
    EXPECT_EQ(record.get_value(QStringLiteral("245B.1.1.1.1")), QStringLiteral("4"));

    TLRichEdit *memo = editorOf<ed_memo_editor>(QStringLiteral("590Z.1.1.1.1"))->edit();
    memo->setFocus(Qt::TabFocusReason);
    memo->moveCursor(QTextCursor::End);
    // A line break in the memo is stored as \x1b/, matching how the value was loaded.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "trzeci");
    EXPECT_EQ(record.get_value(QStringLiteral("590Z.1.1.1.1")), QStringLiteral("pierwszy\x1b/drugi\x1b/trzeci"));
    // One event 2 per edit: Return plus the six letters of "trzeci" makes 7.
    EXPECT_EQ(host.events.count(QStringLiteral("2 590Z.1.1.1.1")), 7);
}

TEST_F(FormEditors, TheMarkerFieldStoresAndReportsItsStoredCaret)
{
    TSMemo *memo = editorOf<ed_mark_editor>(QStringLiteral("020Z.1.1.1.1"))->memo();
    // Stored position 16 falls inside the pair "^z" (15 and 16): the caret stands before it.
    ASSERT_TRUE(root->setCaret(QStringLiteral("020Z.1.1.1.1"), 16));
    EXPECT_EQ(root->caret(), QStringLiteral("020Z.1.1.1.1|15"));
    QTest::keyClicks(memo, "X");
    // "X" goes in before the marker pair and moves the caret one step, to 16.
    EXPECT_EQ(record.get_value(QStringLiteral("020Z.1.1.1.1")), QStringLiteral("^a83-01-00000-1X^zbłędny"));
    EXPECT_EQ(root->caret(), QStringLiteral("020Z.1.1.1.1|16"));
}

TEST_F(FormEditors, TheLookUpAndTheButtonReachTheFormPrograms)
{
    auto *dictionary = editorOf<ed_KHW_editor>(QStringLiteral("100Z.1.1.1.1"));
    EXPECT_EQ(dictionary->button()->toolTip(), QStringLiteral("Wyszukaj w kartotece wzorcowej"));
    // The DICTIONARY width of 325 is split into 305 for the edit and 20 for the button. The button
    // starts at 120 + 305 = 425.
    EXPECT_EQ(dictionary->edit()->geometry(), QRect(120, 270, 305, 20));
    EXPECT_EQ(dictionary->button()->geometry(), QRect(425, 270, 20, 20));
    dictionary->button()->click();
    EXPECT_TRUE(host.events.contains(QStringLiteral("4 100Z.1.1.1.1")));
    // The host writes the record during the event, and the edit shows that value once the click
    // has been handled.
    EXPECT_EQ(dictionary->edit()->text(), QStringLiteral("^aMickiewicz, Adam^d(1798-1855)"));

    host.events.clear();
    auto *button = editorOf<ed_button>(QStringLiteral("ODSWIEZ"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->button()->geometry(), QRect(120, 300, 140, 25));
    button->button()->click();
    // The button gives two events, in this order, and no event 2, since no value changed.
    EXPECT_EQ(host.events, (QStringList{QStringLiteral("4 ODSWIEZ"), QStringLiteral("3 ODSWIEZ")}));
}

TEST_F(FormEditors, ARefreshShowsTheRecordAgain)
{
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aNowy tytuł"));
    record.set_read_only(QStringLiteral("245Z.1.1.1.1"), true);
    // Refreshing one spec re-reads both its value and its read-only flag from the record.
    root->refresh(QStringLiteral("245Z.1.1.1.1"));
    auto *title = editorOf<ed_lineedit>(QStringLiteral("245Z.1.1.1.1"));
    EXPECT_EQ(title->edit()->text(), QStringLiteral("^aNowy tytuł"));
    EXPECT_TRUE(title->edit()->isReadOnly());
    EXPECT_EQ(root->screenPosition(QStringLiteral("245Z.1.1.1.1")), title->edit()->mapToGlobal(QPoint(0, 0)));
    // An unknown spec yields no position.
    EXPECT_FALSE(root->screenPosition(QStringLiteral("999Z.1.1.1.1")));
}

TEST_F(FormEditors, AMaskedFieldUndoesOneEditAtATime)
{
    MaskedLineEdit *date = editorOf<ed_date>(QStringLiteral("980Z.1.1.1.1"))->edit();
    date->setFocus(Qt::TabFocusReason);
    // At position 0 the mask overtypes: "2" replaces the "1" and "8" replaces the "5", giving
    // 28.01.2019.
    date->setCursorPosition(0);
    QTest::keyClicks(date, "2");
    QTest::keyClicks(date, "8");
    EXPECT_EQ(date->text(), QStringLiteral("28.01.2019"));
    QTest::keyClick(date, Qt::Key_Z, Qt::ControlModifier);
    // Each undo takes back one typed character, and the record follows each step, as the stored
    // 20190115 and 20190125 below show.
    EXPECT_EQ(date->text(), QStringLiteral("25.01.2019"));
    QTest::keyClick(date, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(date->text(), QStringLiteral("15.01.2019"));
    EXPECT_EQ(record.get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20190115"));
    QTest::keyClick(date, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(date->text(), QStringLiteral("25.01.2019"));
    EXPECT_EQ(record.get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20190125"));
}
