#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

// One marker code a field allows: the code that follows the marker character in the stored text,
// what the user sees for it, its line in the marker menu, and whether a value may hold it twice.
struct TSequence {
    QChar code;
    QString display;
    QString description;
    bool repeatable = true;
};

// The model of the marker text editor (TSMemo): a value with subfields held as two texts in step.
// The stored text is the value as it goes into the record, each subfield begun by the marker
// character and its code; the visible text shows every marker pair as its display text, drawn in
// the marker font. A marker is a unit: the caret and the selection never end inside one, and it is
// inserted, deleted, copied, pasted and undone whole.
//
// The value is kept as a row of pieces, each one visible unit: a plain character, a marker of an
// allowed code, a marker whose code the field does not allow (kept and shown, so that no data is
// lost, but never inserted anew), or a doubled marker character, which stands for the marker
// character itself (shown once, stored twice). Positions given to and taken from the model are
// positions in the visible text.
class MarkerTextModel
{
public:
    // What typing one character did.
    enum class Typed { Inserted, Ignored, OpensMarkerMenu };

    // A run of the visible text drawn in the marker font.
    struct Span {
        int start = 0;
        int length = 0;
        bool operator==(const Span &) const = default;
    };

    explicit MarkerTextModel(QChar markerCharacter = u'^');

    // The allowed codes, in menu order. Adding one reads the stored text anew, since a code it
    // holds may now be allowed.
    void addSequence(TSequence sequence);
    const std::vector<TSequence> &sequences() const { return m_sequences; }
    QChar markerCharacter() const { return m_marker; }
    void setMarkerCharacter(QChar marker);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The code a value begins with when text is typed or pasted where nothing came before it (into
    // an empty value, say): a value with subfields never begins with plain text that nobody marked.
    // None by default; a code the value may hold once is not added again.
    void setLeadingCode(QChar code) { m_leadingCode = code; }
    QChar leadingCode() const { return m_leadingCode; }
    // Whether the value begins with plain text (a subfield without its code).
    bool beginsWithPlainText() const;

    // The stored text, read into pieces; the caret goes to the start and the undo history is
    // forgotten.
    void setValue(const QString &stored);
    QString value() const;
    QString visibleText() const;
    std::vector<Span> markerSpans() const;

    // Caret and selection, in visible positions; a position inside a marker's display is moved
    // out of it (a selection's start to the marker's start, its end to the marker's end).
    int caret() const { return visiblePosition(m_caret); }
    int anchor() const { return visiblePosition(m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    void setSelection(int anchor, int caret);
    void setCaret(int position) { setSelection(position, position); }
    void selectAll();
    // The stored position of the selection's start (the caret when nothing is selected) and the
    // stored length under the selection.
    int storedCaret() const;
    int storedSelectionLength() const;
    // Puts the caret at the piece where the stored position falls (after the form is redrawn).
    void setStoredCaret(int storedPosition);

    // Editing. Each gives true when the stored text changed; none changes it while read-only.
    Typed type(QChar character);
    // Whether choosing the code in the marker menu would insert its marker (a code that may stand
    // once is refused only when the text keeps it outside the selection the marker replaces).
    bool canInsertMarker(QChar code) const;
    bool insertMarker(QChar code);
    // Delete: the selection, or the piece after the caret.
    bool deleteForward();
    // Backspace: the selection, or the piece before the caret.
    bool backspace();
    // Ctrl+Delete and the menu's "Usuń" with a selection: the selection only.
    bool deleteSelection();
    // The stored text under the selection, marker pairs included; empty without a selection.
    QString copy() const;
    // Copies, then deletes the selection; the copied text, or empty when nothing was cut.
    QString cut();
    // Inserts clipboard text: marker pairs of allowed codes (where the code may be added) become
    // markers, other pairs are dropped, a doubled marker character stays the marker character,
    // a line feed becomes a space and a carriage return is dropped.
    bool paste(const QString &clipboard);

    // One edit back or forward; the caret and selection come back with the text.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();

    // When the text control changed the visible text by itself (drag and drop): the stored text is
    // rebuilt from the visible text and which of its characters are in the marker font. Each
    // marker-font character (or run matching a display text) is one marker; a marker character in
    // the normal font is the marker character itself. An edit like any other.
    void rebuildFromVisible(const QString &visible, const std::vector<bool> &inMarkerFont);

    // The marker menu: one caption a sequence, "^&a :description", the code after an accelerator
    // mark so that its key picks the item. A new column starts before every tenth item.
    QStringList markerMenuCaptions() const;
    static constexpr int itemsPerColumn = 10;

private:
    enum class Kind : std::uint8_t { Plain, Marker, UnknownMarker, DoubledMarker };
    struct Piece {
        char16_t character; // the plain character, or the marker's code
        Kind kind;
    };
    struct State {
        std::vector<Piece> pieces;
        int anchor;
        int caret;
    };

    const TSequence *sequenceOf(QChar code) const;
    std::vector<Piece> read(const QString &stored) const;
    QString displayOf(const Piece &piece) const;
    int visibleLength(const Piece &piece) const;
    bool storedDoubled(std::size_t index, bool lastStaysSingle) const;
    int storedLength(std::size_t index) const;
    void appendStored(QString &text, std::size_t index, bool lastStaysSingle) const;
    int visiblePosition(int boundary) const;
    int boundaryAt(int visiblePosition, bool roundUp) const;
    int storedPosition(int boundary) const;
    int selectionStart() const { return std::min(m_anchor, m_caret); }
    int selectionEnd() const { return std::max(m_anchor, m_caret); }
    bool containsMarker(QChar code, int skipFrom, int skipTo) const;
    void remember();
    // Takes the last state of one history and leaves the present one on the other.
    bool step(std::vector<State> &from, std::vector<State> &to);
    // Replaces the pieces between two boundaries, as one edit, and puts the caret after them.
    void replaceRange(int start, int end, const std::vector<Piece> &inserted);
    // After typed or pasted text: the leading code's marker in front of plain text that begins the
    // value, within the same edit.
    void markLeadingText();

    QChar m_marker;
    std::vector<TSequence> m_sequences;
    bool m_readOnly = false;
    QChar m_leadingCode;
    std::vector<Piece> m_pieces;
    // Piece boundaries, 0 to the number of pieces.
    int m_anchor = 0;
    int m_caret = 0;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
};
