// The edit window's rules that need no window: captions, function keys, scales, panes, the
// record's history and the remembered folders.
#include "records/editing/EditHistory.h"
#include "records/editing/EditKinds.h"
#include "records/editing/EditRules.h"
#include "records/editing/RememberedFolders.h"

#include <gtest/gtest.h>

// The caption depends on the pair of names: equal names give "Rekord", an empty second name gives
// "Nowy", and differing names give "Import" quoting the second, as "U#1" with "#U1" shows. Only
// the empty second name counts as a new record here.
TEST(EditRules, TabCaptions)
{
    EXPECT_EQ(EditRules::tabCaption(QStringLiteral("U12"), QStringLiteral("U12")), QStringLiteral("Rekord \"U12\""));
    EXPECT_EQ(EditRules::tabCaption(QStringLiteral("U"), QString()), QStringLiteral("Nowy \"U\""));
    EXPECT_EQ(EditRules::tabCaption(QStringLiteral("U#1"), QStringLiteral("#U1")), QStringLiteral("Import \"#U1\""));
    EXPECT_FALSE(EditRules::isNewRecord(QStringLiteral("U12"), QStringLiteral("U12")));
    EXPECT_TRUE(EditRules::isNewRecord(QStringLiteral("U"), QString()));
}

TEST(EditRules, FunctionKeys)
{
    // Each expected event ends with an underscore and this focused variable's name, so the event
    // carries the field the key was pressed in.
    const QString focused = QStringLiteral("100Z.1.1.1.1");
    struct Case {
        int key;
        int modifiers;
        const char *event; // empty: none
    };
    // F1 alone gives no event, but F1 with any one modifier does, and a letter key never does.
    // With two modifiers only one prefix appears: Shift+Ctrl gives "#SHIFTF5" and Ctrl+Alt gives
    // "#CTRLF3", so Shift goes before Ctrl and Ctrl before Alt.
    const Case cases[] = {
        {Qt::Key_F1, 0, ""},
        {Qt::Key_F2, 0, "#F2_100Z.1.1.1.1"},
        {Qt::Key_F12, 0, "#F12_100Z.1.1.1.1"},
        {Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, "#SHIFTF5_100Z.1.1.1.1"},
        {Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier, "#CTRLF3_100Z.1.1.1.1"},
        {Qt::Key_F1, Qt::ControlModifier, "#CTRLF1_100Z.1.1.1.1"},
        {Qt::Key_F4, Qt::AltModifier, "#ALTF4_100Z.1.1.1.1"},
        {Qt::Key_F1, Qt::ShiftModifier, "#SHIFTF1_100Z.1.1.1.1"},
        {Qt::Key_A, 0, ""},
    };
    for (const Case &c : cases) {
        // value_or maps "no event" to an empty text, so it matches the empty expectation; the
        // streamed key and modifiers name a failing row.
        const std::optional<QString> event = EditRules::functionKeyEvent(c.key, c.modifiers, focused);
        EXPECT_EQ(event.value_or(QString()), QString::fromLatin1(c.event)) << c.key << " " << c.modifiers;
    }
}

TEST(EditRules, ScalesAndTabFont)
{
    // Exactly four scales. Entry 2 is captioned "150%" but scales by 1.38, so the factor is not
    // the caption divided by 100.
    ASSERT_EQ(EditRules::scales().size(), 4u);
    EXPECT_EQ(EditRules::scales()[2].caption, QStringLiteral("150%"));
    EXPECT_DOUBLE_EQ(EditRules::scales()[2].factor, 1.38);
    EXPECT_DOUBLE_EQ(EditRules::scales()[1].factor, 1.24);
    // The tab font height is negative at each checked factor and grows in size with it: 1.0 gives
    // -9 and 1.75 gives -17.
    EXPECT_EQ(EditRules::tabFontHeight(1.0), -9);
    EXPECT_EQ(EditRules::tabFontHeight(1.75), -17);
}

TEST(EditRules, PanesAndSummary)
{
    my_record record;
    record.add_field(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aA"));
    record.add_field(QStringLiteral("100Z.1.1.1.1"), QStringLiteral("^aB"));
    // Only the text before the escape character reaches the error pane, one message per line and
    // without field specs, so "kod 7", "245*" and "L.1" never show.
    record.add_error(QStringLiteral("Brak tytułu") + QChar(27) + QStringLiteral("kod 7"), QStringLiteral("245*"));
    record.add_error(QStringLiteral("Zły lider"), QStringLiteral("L.1"));
    EXPECT_EQ(EditRules::errorPaneText(record), QStringLiteral("Brak tytułu\nZły lider"));
    // The pattern "1*" picks 100Z although 245Z was added first, so the match goes by the
    // variable's name and not by its position.
    EXPECT_EQ(EditRules::firstVariableOf(record, QStringLiteral("1*")), QStringLiteral("100Z.1.1.1.1"));
    // Lines are split at carriage returns and trailing blanks are cut. The empty lines this leaves
    // are dropped, so "\r\r" adds nothing.
    EXPECT_EQ(EditRules::helpPaneLines(QStringLiteral("Tytuł   \rpodpole a \r\r")),
              (QStringList{QStringLiteral("Tytuł"), QStringLiteral("podpole a")}));
    EXPECT_TRUE(EditRules::helpPaneLines(QString()).isEmpty());
    // add_field alone leaves the record unmodified, so the summary reports no change.
    EXPECT_EQ(EditRules::changedSummary(QStringLiteral("U1"), record), QStringLiteral("Rekord U1 nie został zmodyfikowany"));
    // The summary lists changed and newly set variables in the order they were set, including the
    // technical "#X".
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aC"));
    record.set_value(QStringLiteral("500Z.1.1.1.1"), QStringLiteral("^aD"));
    record.set_value(QStringLiteral("#X"), QStringLiteral("techniczna"));
    EXPECT_EQ(EditRules::changedSummary(QStringLiteral("U1"), record),
              QStringLiteral("Rekord U1. Zmieniono pola: 245Z.1.1.1.1, 500Z.1.1.1.1, #X"));
    EXPECT_EQ(EditRules::closeQuestion(QStringLiteral("Rekord \"U1\"")),
              QStringLiteral("Rekord \"U1\" był poprawiany.\r\rCzy zapisać zmiany?"));
    // The saved message joins with "\n\r" in that order; the saved and deleted events differ only
    // by "#" against "-".
    EXPECT_EQ(EditRules::savedMessage(QStringLiteral("U9")), QStringLiteral("Rekord został zapisany.\n\rU9"));
    EXPECT_EQ(EditRules::savedEvent(QStringLiteral("U9")), QStringLiteral("MESSAGE#U9"));
    EXPECT_EQ(EditRules::deletedEvent(QStringLiteral("U9")), QStringLiteral("MESSAGE-U9"));
}

TEST(EditSettings, ByServerGeneration)
{
    // In generation 1 the lineEditFont is set only from date "2003.10.15" on; "2003.10.14" leaves
    // it empty. In generation 2 "ID10" gives a limit of 2000, while "ID9" gives 200 with a comma
    // and the link program. Generation 3 falls back to 999.
    const EditSettings first = EditSettings::of(1, QStringLiteral("2003.10.15"), QString());
    EXPECT_EQ(first.listEditorLimit, 999);
    EXPECT_EQ(first.decimalCharacter, u'.');
    EXPECT_EQ(first.lineEditFont, QStringLiteral("Courier New/-14/B"));
    EXPECT_FALSE(first.usesLinkProgram);
    EXPECT_EQ(EditSettings::of(1, QStringLiteral("2003.10.14"), QString()).lineEditFont, QString());
    EXPECT_EQ(EditSettings::of(2, QString(), QStringLiteral("ID10")).listEditorLimit, 2000);
    const EditSettings second = EditSettings::of(2, QString(), QStringLiteral("ID9"));
    EXPECT_EQ(second.listEditorLimit, 200);
    EXPECT_EQ(second.decimalCharacter, u',');
    EXPECT_TRUE(second.usesLinkProgram);
    EXPECT_EQ(EditSettings::of(3, QString(), QString()).listEditorLimit, 999);
}

TEST(EditHistory, StepsBackAndForwardOneChangeAtATime)
{
    my_record record;
    record.add_field(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aA"));
    EditHistory history;
    // reset takes the record as the starting point, so nothing can be undone yet.
    history.reset(record);
    EXPECT_FALSE(history.canUndo());
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aB"));
    // A form program's answer to the same change belongs to the same step.
    record.set_value(QStringLiteral("980Z.1.1.1.1"), QStringLiteral("20261213"));
    // note reports true only when the record differs from the last step. Calling it again with no
    // change records nothing.
    EXPECT_TRUE(history.note(record));
    EXPECT_FALSE(history.note(record));
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aC"));
    history.note(record);

    // undo answers the variables the step changed. Going from "^aB" to "^aC" touched only 245Z.
    EXPECT_EQ(history.undo(record), QStringList{QStringLiteral("245Z.1.1.1.1")});
    EXPECT_EQ(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aB"));
    // The second undo also removes 980Z, which came in the same step, and the record counts as
    // unmodified again.
    history.undo(record);
    EXPECT_EQ(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aA"));
    EXPECT_EQ(record.find_field(QStringLiteral("980Z.1.1.1.1")), nullptr);
    EXPECT_FALSE(record.is_modified());
    // Past the first step undo changes nothing and answers an empty list.
    EXPECT_TRUE(history.undo(record).isEmpty());

    history.redo(record);
    EXPECT_EQ(record.get_value(QStringLiteral("980Z.1.1.1.1")), QStringLiteral("20261213"));
    // A new change forgets what was undone.
    record.set_value(QStringLiteral("245Z.1.1.1.1"), QStringLiteral("^aD"));
    history.note(record);
    EXPECT_FALSE(history.canRedo());
    // The undone step is the "^aD" change, so the redone "^aB" comes back.
    history.undo(record);
    EXPECT_EQ(record.get_value(QStringLiteral("245Z.1.1.1.1")), QStringLiteral("^aB"));

    // Blanks an empty masked field leaves behind are no step, so the way forward stays.
    record.set_value(QStringLiteral("983Z.1.1.1.1"), QStringLiteral("     "));
    EXPECT_FALSE(history.note(record));
    EXPECT_TRUE(history.canRedo());
}

TEST(RememberedFolders, ByExtensionInUpperCase)
{
    // Before anything is remembered, every file gets the working folder.
    RememberedFolders folders;
    folders.setWorkingFolder(QStringLiteral("/praca"));
    EXPECT_EQ(folders.folderFor(QStringLiteral("/a/rekordy.mrc")), QStringLiteral("/praca"));
    folders.remember(QStringLiteral("/a/rekordy.mrc"));
    folders.remember(QStringLiteral("/b/inne.MRC"));
    folders.remember(QStringLiteral("/c/bez_rozszerzenia"));
    // Extensions are kept in upper case, so ".Mrc" finds ".MRC", and the later "/b" replaces "/a"
    // under that key.
    EXPECT_EQ(folders.folderFor(QStringLiteral("x.Mrc")), QStringLiteral("/b"));
    EXPECT_EQ(folders.folderFor(QStringLiteral("README")), QStringLiteral("/c"));
    // Entries keep the order in which each key was first remembered; a file with no extension is
    // kept under ".*".
    ASSERT_EQ(folders.entries().size(), 2u);
    EXPECT_EQ(folders.entries()[0].first, QStringLiteral(".MRC"));
    EXPECT_EQ(folders.entries()[1].first, QStringLiteral(".*"));
}
