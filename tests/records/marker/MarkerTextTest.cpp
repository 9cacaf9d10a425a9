// The marker text editor's model: the stored and visible texts of a value with subfields, and
// every edit a cataloguer makes in it. The expected texts are written out by hand.
#include "records/marker/MarkerText.h"

#include <gtest/gtest.h>

namespace {

using Span = MarkerTextModel::Span;

// Code a may stand once in a value, code b any number of times; other codes are not allowed.
MarkerTextModel model(const QString &stored = {})
{
    // Each sequence is the code, its visible display, its menu caption and whether it may repeat.
    MarkerTextModel m;
    m.addSequence({u'a', QStringLiteral("a"), QStringLiteral("Tytuł"), false});
    m.addSequence({u'b', QStringLiteral("b"), QStringLiteral("Podtytuł"), true});
    m.setValue(stored);
    return m;
}

} // namespace

// Each ^code pair shows as its sequence's display, here one letter. The spans are (position,
// length) in the visible text: for "^aAbc^bDef", the a marker is at 0 and the b marker at 4.
TEST(MarkerText, ShowsEachMarkerPairAsOneCharacterInTheMarkerFont)
{
    struct Case {
        QString stored;
        QString visible;
        std::vector<Span> markers;
    };
    const Case cases[] = {
        {QStringLiteral("^aAbc^bDef"), QStringLiteral("aAbcbDef"), {{0, 1}, {4, 1}}},
        // A code the field does not allow is kept and shown as a marker: no data is lost.
        {QStringLiteral("^aAbc^zDef"), QStringLiteral("aAbczDef"), {{0, 1}, {4, 1}}},
        // Adjacent markers stay two markers.
        {QStringLiteral("^a^b"), QStringLiteral("ab"), {{0, 1}, {1, 1}}},
        // A doubled marker character is the marker character itself, in the normal font.
        {QStringLiteral("x^^y"), QStringLiteral("x^y"), {}},
        {QStringLiteral("na końcu^"), QStringLiteral("na końcu^"), {}},
        {QString(), QString(), {}},
    };
    // Each case also checks that value() round-trips the stored text and that the caret and the
    // stored selection start at 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const MarkerTextModel m = model(c.stored);
        EXPECT_EQ(m.visibleText(), c.visible);
        EXPECT_EQ(m.markerSpans(), c.markers);
        EXPECT_EQ(m.value(), c.stored);
        EXPECT_EQ(m.caret(), 0);
        EXPECT_EQ(m.storedCaret(), 0);
        EXPECT_EQ(m.storedSelectionLength(), 0);
    }
}

TEST(MarkerText, VisibleAndStoredPositionsMapBothWays)
{
    // Stored: x ^^ y ^a Z (positions 0, 1-2, 3, 4-5, 6); visible: x ^ y a Z.
    MarkerTextModel m = model(QStringLiteral("x^^y^aZ"));
    // Visible 2 is after "x^", which in stored text is after "x^^", giving 3. Visible 4 is after
    // "x^ya", giving stored 6.
    m.setCaret(2);
    EXPECT_EQ(m.storedCaret(), 3);
    m.setCaret(4);
    EXPECT_EQ(m.storedCaret(), 6);
    // storedCaret() gives the selection's start. Visible 1 to 4 covers "^ya", stored "^^y^a",
    // which is 5 long.
    m.setSelection(1, 4);
    EXPECT_EQ(m.storedCaret(), 1);
    EXPECT_EQ(m.storedSelectionLength(), 5);
    // A stored position inside a marker pair puts the caret before the marker.
    m.setStoredCaret(5);
    EXPECT_EQ(m.caret(), 3);
    EXPECT_FALSE(m.hasSelection());
    // A stored position past the end clamps to the visible length, 5.
    m.setStoredCaret(99);
    EXPECT_EQ(m.caret(), 5);
}

TEST(MarkerText, ASelectionNeverEndsInsideAMarkersDisplay)
{
    MarkerTextModel m;
    m.addSequence({u'a', QStringLiteral("[a]"), QStringLiteral("Tytuł"), true});
    m.setValue(QStringLiteral("x^ay"));
    EXPECT_EQ(m.visibleText(), QStringLiteral("x[a]y"));
    // The display "[a]" fills visible 1 to 4, so any end inside it moves out to the marker's
    // nearer outer edge.
    m.setSelection(2, 3); // inside "[a]": widened to the whole marker
    EXPECT_EQ(m.anchor(), 1);
    EXPECT_EQ(m.caret(), 4);
    EXPECT_EQ(m.copy(), QStringLiteral("^a"));
    m.setSelection(3, 2); // backwards, the same
    EXPECT_EQ(m.anchor(), 4);
    EXPECT_EQ(m.caret(), 1);
    m.setCaret(3);
    // A caret placed inside a display moves to the marker's start.
    EXPECT_EQ(m.caret(), 1);
}

TEST(MarkerText, TypingInsertsPrintableCharactersAndTheMarkerCharacterOpensTheMenu)
{
    MarkerTextModel m = model(QStringLiteral("^aAbc"));
    // Caret 4 is the end of the visible "aAbc".
    m.setCaret(4);
    EXPECT_EQ(m.type(u'd'), MarkerTextModel::Typed::Inserted);
    EXPECT_EQ(m.type(u'ł'), MarkerTextModel::Typed::Inserted);
    EXPECT_EQ(m.type(u'^'), MarkerTextModel::Typed::OpensMarkerMenu);
    // Control characters such as tab and DEL insert nothing.
    EXPECT_EQ(m.type(QChar(9)), MarkerTextModel::Typed::Ignored);
    EXPECT_EQ(m.type(QChar(127)), MarkerTextModel::Typed::Ignored);
    EXPECT_EQ(m.value(), QStringLiteral("^aAbcdł"));
    EXPECT_EQ(m.caret(), 6);

    // Typing replaces the selection, marker pairs under it included.
    m.setSelection(0, 2);
    m.type(u'X');
    EXPECT_EQ(m.value(), QStringLiteral("Xbcdł"));
}

TEST(MarkerText, TheMenuInsertsAMarkerOnlyWhereItsCodeMayStand)
{
    MarkerTextModel m = model(QStringLiteral("Tytuł"));
    // At caret 0 the new marker comes first, and the caret lands after its one visible character.
    EXPECT_TRUE(m.insertMarker(u'a'));
    EXPECT_EQ(m.value(), QStringLiteral("^aTytuł"));
    EXPECT_EQ(m.caret(), 1);
    // a is there already and may stand once.
    m.setCaret(6);
    EXPECT_FALSE(m.canInsertMarker(u'a'));
    EXPECT_FALSE(m.insertMarker(u'a'));
    EXPECT_TRUE(m.insertMarker(u'b'));
    EXPECT_TRUE(m.insertMarker(u'b'));
    // z has no sequence, so it is refused.
    EXPECT_FALSE(m.insertMarker(u'z'));
    EXPECT_EQ(m.value(), QStringLiteral("^aTytuł^b^b"));
    // One caption per sequence in the order added; "&" marks the menu accelerator.
    EXPECT_EQ(m.markerMenuCaptions(), (QStringList{QStringLiteral("^&a :Tytuł"), QStringLiteral("^&b :Podtytuł")}));
}

TEST(MarkerText, AMarkerChosenOverASelectionReplacesIt)
{
    // The selection's own marker a goes with it, so a may come back in its place.
    MarkerTextModel m = model(QStringLiteral("^aStary tytuł"));
    // In the visible "aStary tytuł", 0 to 6 is the marker plus "Stary".
    m.setSelection(0, 6); // "aStary"
    EXPECT_TRUE(m.canInsertMarker(u'a'));
    EXPECT_TRUE(m.insertMarker(u'a'));
    EXPECT_EQ(m.value(), QStringLiteral("^a tytuł"));
    EXPECT_EQ(m.caret(), 1);
    // Visible "a tytuł": 2 to 7 is "tytuł".
    m.setSelection(2, 7); // "tytuł"
    EXPECT_TRUE(m.insertMarker(u'b'));
    EXPECT_EQ(m.value(), QStringLiteral("^a ^b"));
    // A code kept outside the selection still may not stand twice.
    m.setSelection(2, 3);
    EXPECT_FALSE(m.insertMarker(u'a'));
    EXPECT_EQ(m.value(), QStringLiteral("^a ^b"));
}

TEST(MarkerText, TextTypedWhereNothingCameBeforeItGetsTheLeadingCode)
{
    struct Case {
        const char *what;
        QString stored;
        int anchor;
        int caret;
        QString typed;  // typed character by character, or pasted when `paste` is set
        bool paste;
        QString after;
        bool plainStart;
    };
    const Case cases[] = {
        {"typed into an empty value", QString(), 0, 0, QStringLiteral("Wyd. 2"), false, QStringLiteral("^aWyd. 2"), false},
        {"pasted into an empty value", QString(), 0, 0, QStringLiteral("Wyd. 2"), true, QStringLiteral("^aWyd. 2"), false},
        {"typed over the whole value", QStringLiteral("^aStary"), 0, 6, QStringLiteral("N"), false, QStringLiteral("^aN"), false},
        {"pasted text that brings its own code", QString(), 0, 0, QStringLiteral("^bX"), true, QStringLiteral("^bX"), false},
        // a may stand once and is there: the value is left as typed, and says so.
        {"typed in front of the first code", QStringLiteral("^aTytuł"), 0, 0, QStringLiteral("X"), false,
         QStringLiteral("X^aTytuł"), true},
        {"typed inside a subfield", QStringLiteral("^aTytuł"), 6, 6, QStringLiteral("!"), false, QStringLiteral("^aTytuł!"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTextModel m = model(c.stored);
        // The leading code is added only when plain text would start the value and that code may
        // stand there.
        m.setLeadingCode(u'a');
        m.setSelection(c.anchor, c.caret);
        if (c.paste) {
            m.paste(c.typed);
        } else {
            for (const QChar character : c.typed)
                m.type(character);
        }
        EXPECT_EQ(m.value(), c.after);
        EXPECT_EQ(m.beginsWithPlainText(), c.plainStart);
    }

    // The code comes with the first character, as one step of the history, and the caret stays
    // after what was typed.
    MarkerTextModel m = model();
    m.setLeadingCode(u'a');
    // The code and the W form one undo step; the caret is at 2, after the marker and the W.
    m.type(u'W');
    EXPECT_EQ(m.caret(), 2);
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.value(), QString());
    // Without a leading code the text stays as typed.
    MarkerTextModel plain = model();
    plain.type(u'W');
    EXPECT_EQ(plain.value(), QStringLiteral("W"));
    EXPECT_TRUE(plain.beginsWithPlainText());
}

TEST(MarkerText, DeleteAndBackspaceTakeAMarkerWhole)
{
    struct Case {
        const char *what;
        QString stored;
        int caret;
        bool forward;
        QString after;
        int caretAfter;
    };
    const Case cases[] = {
        {"delete before a marker", QStringLiteral("^aAbc"), 0, true, QStringLiteral("Abc"), 0},
        {"delete before a plain character", QStringLiteral("^aAbc"), 1, true, QStringLiteral("^abc"), 1},
        {"delete at the end", QStringLiteral("^aAbc"), 4, true, QStringLiteral("^aAbc"), 4},
        {"delete before a code not allowed", QStringLiteral("^zX"), 0, true, QStringLiteral("X"), 0},
        {"delete before a doubled marker character", QStringLiteral("^^X"), 0, true, QStringLiteral("X"), 0},
        {"backspace after a marker", QStringLiteral("Ab^bc"), 3, false, QStringLiteral("Abc"), 2},
        {"backspace after a plain character", QStringLiteral("Ab^bc"), 2, false, QStringLiteral("A^bc"), 1},
        {"backspace at the start", QStringLiteral("^aAbc"), 0, false, QStringLiteral("^aAbc"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTextModel m = model(c.stored);
        m.setCaret(c.caret);
        // Each call reports a change exactly when the value changed.
        const bool changed = c.forward ? m.deleteForward() : m.backspace();
        EXPECT_EQ(changed, c.after != c.stored);
        EXPECT_EQ(m.value(), c.after);
        EXPECT_EQ(m.caret(), c.caretAfter);
    }

    // With a selection, both delete it.
    MarkerTextModel m = model(QStringLiteral("Ab^bcd"));
    // In the visible "Abbcd", 1 to 3 is "b" and the b marker.
    m.setSelection(1, 3);
    EXPECT_TRUE(m.backspace());
    EXPECT_EQ(m.value(), QStringLiteral("Acd"));
    // Nothing is selected after the backspace, so there is nothing to delete.
    EXPECT_FALSE(m.deleteSelection());
}

TEST(MarkerText, CopyAndCutCarryTheMarkerPairs)
{
    MarkerTextModel m = model(QStringLiteral("x^aAb^^c"));
    EXPECT_EQ(m.copy(), QString());
    // In the visible "xaAb^c", 1 to 5 covers "aAb^", stored "^aAb^^".
    m.setSelection(1, 5);
    EXPECT_EQ(m.copy(), QStringLiteral("^aAb^^"));
    EXPECT_EQ(m.cut(), QStringLiteral("^aAb^^"));
    EXPECT_EQ(m.value(), QStringLiteral("xc"));
    // A cut leaves no selection, so a second cut gives nothing.
    EXPECT_EQ(m.cut(), QString());
}

TEST(MarkerText, PasteKeepsOnlyTheMarkersTheFieldAllows)
{
    struct Case {
        const char *what;
        QString stored;
        int anchor;
        int caret;
        QString clipboard;
        QString after;
    };
    // A line end becomes one space. A once-only code already present, or brought twice, is dropped
    // with its ^, leaving its text. A code with no sequence loses its ^. A trailing lone ^ is
    // dropped.
    const Case cases[] = {
        {"two words across a line end", QString(), 0, 0, QStringLiteral("dwa\r\nsłowa"), QStringLiteral("dwa słowa")},
        {"a marker that may stand once, already there", QStringLiteral("^aTytuł"), 6, 6, QStringLiteral("^aX"), QStringLiteral("^aTytułX")},
        {"a marker that may stand once, brought twice", QStringLiteral("T"), 1, 1, QStringLiteral("^aX^aY"), QStringLiteral("T^aXY")},
        {"a marker the selection held goes with it", QStringLiteral("^aStary"), 0, 6, QStringLiteral("^aNowy"), QStringLiteral("^aNowy")},
        {"a repeatable marker", QString(), 0, 0, QStringLiteral("^bX^bY"), QStringLiteral("^bX^bY")},
        {"a code the field does not allow", QString(), 0, 0, QStringLiteral("^zY"), QStringLiteral("Y")},
        {"a doubled marker character", QString(), 0, 0, QStringLiteral("1^^2"), QStringLiteral("1^^2")},
        {"a marker character at the very end", QString(), 0, 0, QStringLiteral("koniec^"), QStringLiteral("koniec")},
        {"nothing over a selection", QStringLiteral("abc"), 0, 2, QString(), QStringLiteral("c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTextModel m = model(c.stored);
        m.setSelection(c.anchor, c.caret);
        m.paste(c.clipboard);
        EXPECT_EQ(m.value(), c.after);
    }
}

TEST(MarkerText, AReadOnlyValueChangesNeverYetCopies)
{
    MarkerTextModel m = model(QStringLiteral("^aAbc"));
    // Read-only blocks every edit and records no history, while copying still works.
    m.setReadOnly(true);
    m.setCaret(1);
    EXPECT_EQ(m.type(u'x'), MarkerTextModel::Typed::Ignored);
    EXPECT_EQ(m.type(u'^'), MarkerTextModel::Typed::Ignored); // no marker menu
    EXPECT_FALSE(m.canInsertMarker(u'b'));
    EXPECT_FALSE(m.insertMarker(u'b'));
    EXPECT_FALSE(m.deleteForward());
    EXPECT_FALSE(m.backspace());
    EXPECT_FALSE(m.paste(QStringLiteral("x")));
    m.selectAll();
    EXPECT_EQ(m.cut(), QString());
    EXPECT_EQ(m.copy(), QStringLiteral("^aAbc"));
    EXPECT_EQ(m.value(), QStringLiteral("^aAbc"));
    EXPECT_FALSE(m.canUndo());
}

TEST(MarkerText, UndoAndRedoStepThroughEveryEditWithMarkersWhole)
{
    MarkerTextModel m = model();
    m.type(u'T');
    m.insertMarker(u'b');
    m.type(u'x');
    // Caret 1 sits before the b marker, so deleteForward takes the whole marker.
    m.setCaret(1);
    m.deleteForward(); // the marker
    EXPECT_EQ(m.value(), QStringLiteral("Tx"));

    const QString steps[] = {QStringLiteral("T^bx"), QStringLiteral("T^b"), QStringLiteral("T"), QString()};
    for (const QString &expected : steps) {
        ASSERT_TRUE(m.undo());
        EXPECT_EQ(m.value(), expected);
    }
    EXPECT_FALSE(m.undo());
    ASSERT_TRUE(m.redo());
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(m.value(), QStringLiteral("T^b"));
    // After two redos the caret is at 2, past "T" and the b marker.
    EXPECT_EQ(m.caret(), 2);
    // A new edit forgets what could be redone.
    m.type(u'y');
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.value(), QStringLiteral("T^by"));
    // A new value forgets the history.
    m.setValue(QStringLiteral("inny"));
    EXPECT_FALSE(m.canUndo());
}

TEST(MarkerText, RebuildsTheStoredTextFromWhatTheControlShows)
{
    struct Case {
        const char *what;
        QString visible;
        std::vector<bool> markerFont;
        QString stored;
    };
    // Each flag says whether the visible character at that index is in the marker font. A
    // marker-font character becomes ^ plus that character. A normal-font ^ is written doubled.
    const Case cases[] = {
        {"adjacent markers stay two", QStringLiteral("ab"), {true, true}, QStringLiteral("^a^b")},
        {"the marker character in the normal font", QStringLiteral("x^y"), {false, false, false}, QStringLiteral("x^^y")},
        {"a code not allowed stays a marker", QStringLiteral("aXz"), {true, false, true}, QStringLiteral("^aX^z")},
        {"plain letters", QStringLiteral("ab"), {false, false}, QStringLiteral("ab")},
        {"fewer marks than characters", QStringLiteral("abc"), {true}, QStringLiteral("^abc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTextModel m = model(QStringLiteral("przed"));
        m.rebuildFromVisible(c.visible, c.markerFont);
        EXPECT_EQ(m.value(), c.stored);
        // The rebuild is one undo step back to the earlier value.
        ASSERT_TRUE(m.undo());
        EXPECT_EQ(m.value(), QStringLiteral("przed"));
    }
}

TEST(MarkerText, AMarkerCharacterLeftAtTheEndIsWrittenDoubledOnceTextFollowsIt)
{
    // A lone ^ at the end stays single in the stored text and shows as itself.
    MarkerTextModel m = model(QStringLiteral("abc^"));
    EXPECT_EQ(m.visibleText(), QStringLiteral("abc^"));
    m.setCaret(4);
    EXPECT_EQ(m.storedCaret(), 4);
    m.type(u'x');
    // Once text follows it, the ^ must be doubled so that it is not read as a marker with code x.
    EXPECT_EQ(m.value(), QStringLiteral("abc^^x"));
    EXPECT_EQ(m.visibleText(), QStringLiteral("abc^x"));
    EXPECT_EQ(m.storedCaret(), 6);
    m.setSelection(3, 4);
    EXPECT_EQ(m.copy(), QStringLiteral("^^"));
}

TEST(MarkerText, AnotherMarkerCharacterAndSequencesAddedLater)
{
    // The marker character comes from the constructor; here it is '$', so '^' becomes ordinary
    // text.
    MarkerTextModel m(u'$');
    m.setValue(QStringLiteral("$aTytuł$$"));
    EXPECT_EQ(m.visibleText(), QStringLiteral("aTytuł$"));
    // Before any sequence is added, a marker shows as its bare code.
    EXPECT_EQ(m.markerSpans(), (std::vector<Span>{{0, 1}}));
    // Adding a sequence changes only the display, never the stored value.
    m.addSequence({u'a', QStringLiteral("A"), QStringLiteral("Tytuł"), true});
    EXPECT_EQ(m.visibleText(), QStringLiteral("ATytuł$"));
    EXPECT_EQ(m.value(), QStringLiteral("$aTytuł$$"));
    EXPECT_EQ(m.type(u'$'), MarkerTextModel::Typed::OpensMarkerMenu);
    EXPECT_EQ(m.type(u'^'), MarkerTextModel::Typed::Inserted);
}
