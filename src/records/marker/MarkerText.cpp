/*
 * Keeps a marker text as a row of pieces, read from the stored text by read, and writes every
 * output (the stored value, the visible text, the marker spans, copied text) afresh from those
 * pieces. The caret and anchor are piece boundaries, turned into visible or stored positions by
 * summing piece lengths from the start. Each edit first calls remember, which saves the pieces and
 * selection on the undo history; undo and redo swap these snapshots between the two histories.
 * Typed and pasted text then passes through markLeadingText within the same edit, so one undo
 * takes back both.
 */
#include "records/marker/MarkerText.h"

#include <algorithm>

namespace {

// Enough steps back for a cataloguer's afternoon on one field; older ones are let go.
constexpr std::size_t kUndoSteps = 500;

// Control characters below the space (tab, line feed) and DEL are refused; every other character,
// non-ASCII included, may be typed.
bool isTypeable(QChar character)
{
    return character.unicode() >= 32 && character.unicode() != 127;
}

} // namespace

MarkerTextModel::MarkerTextModel(QChar markerCharacter) : m_marker(markerCharacter) {}

// An empty display falls back to the code itself. The value is written out before the sequence is
// added, so a pair of this code that was read as an unknown marker is read again as a marker.
void MarkerTextModel::addSequence(TSequence sequence)
{
    if (sequence.display.isEmpty())
        sequence.display = QString(sequence.code);
    const QString stored = value();
    m_sequences.push_back(std::move(sequence));
    m_pieces = read(stored);
}

// The value is written with the old marker character and read with the new one; going through
// setValue puts the caret at the start and clears the undo history.
void MarkerTextModel::setMarkerCharacter(QChar marker)
{
    const QString stored = value();
    m_marker = marker;
    setValue(stored);
}

// A linear search; with duplicate codes the first one added wins, and a code not allowed gives
// null.
const TSequence *MarkerTextModel::sequenceOf(QChar code) const
{
    for (const TSequence &sequence : m_sequences)
        if (sequence.code == code)
            return &sequence;
    return nullptr;
}

// A marker character and the character after it make one piece; a marker character that ends the
// text stays plain. With '^' and an allowed 'a', "^^x^a^" reads as a doubled marker, plain 'x',
// marker 'a' and plain '^'.
std::vector<MarkerTextModel::Piece> MarkerTextModel::read(const QString &stored) const
{
    std::vector<Piece> pieces;
    pieces.reserve(std::size_t(stored.size()));
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c != m_marker || i + 1 == stored.size()) {
            pieces.push_back({c.unicode(), Kind::Plain});
            continue;
        }
        const QChar code = stored[++i];
        if (code == m_marker)
            pieces.push_back({code.unicode(), Kind::DoubledMarker});
        else
            pieces.push_back({code.unicode(), sequenceOf(code) ? Kind::Marker : Kind::UnknownMarker});
    }
    return pieces;
}

void MarkerTextModel::setValue(const QString &stored)
{
    m_pieces = read(stored);
    m_anchor = m_caret = 0;
    m_undo.clear();
    m_redo.clear();
}

bool MarkerTextModel::storedDoubled(std::size_t index, bool lastStaysSingle) const
{
    const Piece &piece = m_pieces[index];
    // Every piece other than a plain one takes two stored characters: the marker and its code, or
    // the marker twice.
    if (piece.kind != Kind::Plain)
        return true;
    // A marker character read at the very end of a stored text, with no code after it, stays as it
    // was; with anything after it, or copied away, it is written doubled, which is what it shows.
    return piece.character == m_marker.unicode() && !(lastStaysSingle && index + 1 == m_pieces.size());
}

// Stored positions refer to the text as value writes it, so a lone marker at the end counts as one
// character here.
int MarkerTextModel::storedLength(std::size_t index) const
{
    return storedDoubled(index, true) ? 2 : 1;
}

void MarkerTextModel::appendStored(QString &text, std::size_t index, bool lastStaysSingle) const
{
    if (storedDoubled(index, lastStaysSingle))
        text += m_marker;
    text += QChar(m_pieces[index].character);
}

// The true flag keeps a lone trailing marker single, so "ab^" read and written back stays "ab^".
QString MarkerTextModel::value() const
{
    QString text;
    text.reserve(qsizetype(m_pieces.size()) + 16);
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        appendStored(text, i, true);
    return text;
}

// Marker pieces are only made for codes that sequenceOf found, and sequences are never removed, so
// the lookup finds the code. An unknown marker shows just its code character.
QString MarkerTextModel::displayOf(const Piece &piece) const
{
    switch (piece.kind) {
    case Kind::Marker:
        return sequenceOf(QChar(piece.character))->display;
    case Kind::DoubledMarker:
        return QString(m_marker);
    case Kind::Plain:
    case Kind::UnknownMarker:
        break;
    }
    return QString(QChar(piece.character));
}

// A marker spans its whole display text; every other piece is one visible character.
int MarkerTextModel::visibleLength(const Piece &piece) const
{
    return piece.kind == Kind::Marker ? int(sequenceOf(QChar(piece.character))->display.size()) : 1;
}

QString MarkerTextModel::visibleText() const
{
    QString text;
    text.reserve(qsizetype(m_pieces.size()));
    for (const Piece &piece : m_pieces) {
        if (piece.kind == Kind::Plain)
            text += QChar(piece.character);
        else
            text += displayOf(piece);
    }
    return text;
}

// Only allowed and unknown markers are drawn in the marker font; a doubled marker shows in the
// normal font, which is how rebuildFromVisible tells it apart. With a display "$a", pieces marker
// 'a', 'x' and unknown 'b' give spans {0,2} and {3,1}.
std::vector<MarkerTextModel::Span> MarkerTextModel::markerSpans() const
{
    std::vector<Span> spans;
    int position = 0;
    for (const Piece &piece : m_pieces) {
        const int length = visibleLength(piece);
        if (piece.kind == Kind::Marker || piece.kind == Kind::UnknownMarker)
            spans.push_back({position, length});
        position += length;
    }
    return spans;
}

int MarkerTextModel::visiblePosition(int boundary) const
{
    int position = 0;
    for (int i = 0; i < boundary; ++i)
        position += visibleLength(m_pieces[std::size_t(i)]);
    return position;
}

// Gives the first boundary at or after the visible position; a position inside a piece gives that
// piece's start, or its end when rounding up. With plain 'x' then a marker shown as "ab", position
// 2 gives boundary 1, or 2 when rounding up; positions past the end give the piece count.
int MarkerTextModel::boundaryAt(int visiblePosition, bool roundUp) const
{
    int position = 0;
    const int count = int(m_pieces.size());
    for (int i = 0; i < count; ++i) {
        if (position >= visiblePosition)
            return i;
        const int next = position + visibleLength(m_pieces[std::size_t(i)]);
        if (next > visiblePosition)
            return roundUp ? i + 1 : i;
        position = next;
    }
    return count;
}

int MarkerTextModel::storedPosition(int boundary) const
{
    int position = 0;
    for (int i = 0; i < boundary; ++i)
        position += storedLength(std::size_t(i));
    return position;
}

// The selection's start is rounded down and its end up, so it always covers whole markers; an
// empty selection rounds down, so a caret inside a marker lands before it.
void MarkerTextModel::setSelection(int anchor, int caret)
{
    const bool forward = anchor <= caret;
    m_anchor = boundaryAt(anchor, !forward);
    m_caret = boundaryAt(caret, forward && anchor != caret);
}

void MarkerTextModel::selectAll()
{
    m_anchor = 0;
    m_caret = int(m_pieces.size());
}

int MarkerTextModel::storedCaret() const
{
    return storedPosition(selectionStart());
}

int MarkerTextModel::storedSelectionLength() const
{
    return storedPosition(selectionEnd()) - storedPosition(selectionStart());
}

// Walks over pieces that end at or before the stored position, so a position inside a pair lands
// before it. For "^ax" with 'a' allowed, position 1 gives boundary 0 and position 2 gives boundary
// 1.
void MarkerTextModel::setStoredCaret(int storedPosition)
{
    int position = 0;
    int boundary = 0;
    const int count = int(m_pieces.size());
    while (boundary < count && position + storedLength(std::size_t(boundary)) <= storedPosition)
        position += storedLength(std::size_t(boundary++));
    m_anchor = m_caret = boundary;
}

// At 500 saved steps the oldest is dropped; any new edit clears the redo history.
void MarkerTextModel::remember()
{
    if (m_undo.size() == kUndoSteps)
        m_undo.erase(m_undo.begin());
    m_undo.push_back({m_pieces, m_anchor, m_caret});
    m_redo.clear();
}

// Expects boundaries with start not after end; the selection collapses to a caret after the
// inserted pieces.
void MarkerTextModel::replaceRange(int start, int end, const std::vector<Piece> &inserted)
{
    remember();
    m_pieces.erase(m_pieces.begin() + start, m_pieces.begin() + end);
    m_pieces.insert(m_pieces.begin() + start, inserted.begin(), inserted.end());
    m_anchor = m_caret = start + int(inserted.size());
}

// The marker character is never inserted; it is reported so the caller can open the marker menu.
MarkerTextModel::Typed MarkerTextModel::type(QChar character)
{
    if (m_readOnly)
        return Typed::Ignored;
    if (character == m_marker)
        return Typed::OpensMarkerMenu;
    if (!isTypeable(character))
        return Typed::Ignored;
    replaceRange(selectionStart(), selectionEnd(), {{character.unicode(), Kind::Plain}});
    markLeadingText();
    return Typed::Inserted;
}

bool MarkerTextModel::beginsWithPlainText() const
{
    return !m_pieces.empty() && m_pieces.front().kind == Kind::Plain;
}

// Plain text at the value's start gets the leading code's marker put in front, and anchor and
// caret move one piece on to stay after the same text. With leading code 'a' and an empty value,
// typing 'x' gives marker 'a', plain 'x' and the caret at boundary 2. Not done when the code is
// not allowed, or may stand once and is already there.
void MarkerTextModel::markLeadingText()
{
    if (m_leadingCode.isNull() || !beginsWithPlainText())
        return;
    const TSequence *sequence = sequenceOf(m_leadingCode);
    if (!sequence || (!sequence->repeatable && containsMarker(m_leadingCode, 0, 0)))
        return;
    m_pieces.insert(m_pieces.begin(), {m_leadingCode.unicode(), Kind::Marker});
    ++m_anchor;
    ++m_caret;
}

// Pieces in the half-open range [skipFrom, skipTo) are passed over, as they are the ones an edit
// is about to replace; unknown markers never count.
bool MarkerTextModel::containsMarker(QChar code, int skipFrom, int skipTo) const
{
    for (int i = 0; i < int(m_pieces.size()); ++i) {
        if (i >= skipFrom && i < skipTo)
            continue;
        const Piece &piece = m_pieces[std::size_t(i)];
        if (piece.kind == Kind::Marker && piece.character == code.unicode())
            return true;
    }
    return false;
}

bool MarkerTextModel::canInsertMarker(QChar code) const
{
    const TSequence *sequence = sequenceOf(code);
    return !m_readOnly && sequence && (sequence->repeatable || !containsMarker(code, selectionStart(), selectionEnd()));
}

bool MarkerTextModel::insertMarker(QChar code)
{
    if (!canInsertMarker(code))
        return false;
    replaceRange(selectionStart(), selectionEnd(), {{code.unicode(), Kind::Marker}});
    return true;
}

bool MarkerTextModel::deleteSelection()
{
    if (m_readOnly || !hasSelection())
        return false;
    replaceRange(selectionStart(), selectionEnd(), {});
    return true;
}

// The piece after the caret goes whole, so one Delete removes a whole marker.
bool MarkerTextModel::deleteForward()
{
    if (m_readOnly)
        return false;
    if (hasSelection())
        return deleteSelection();
    if (m_caret >= int(m_pieces.size()))
        return false;
    replaceRange(m_caret, m_caret + 1, {});
    return true;
}

bool MarkerTextModel::backspace()
{
    if (m_readOnly)
        return false;
    if (hasSelection())
        return deleteSelection();
    if (m_caret == 0)
        return false;
    replaceRange(m_caret - 1, m_caret, {});
    return true;
}

// The false flag writes a lone trailing marker doubled, so pasting it back gives the marker
// character instead of a pair that paste would drop.
QString MarkerTextModel::copy() const
{
    QString text;
    for (int i = selectionStart(); i < selectionEnd(); ++i)
        appendStored(text, std::size_t(i), false);
    return text;
}

QString MarkerTextModel::cut()
{
    if (m_readOnly || !hasSelection())
        return {};
    QString text = copy();
    deleteSelection();
    return text;
}

bool MarkerTextModel::paste(const QString &clipboard)
{
    if (m_readOnly)
        return false;
    // A code that may stand once is refused when the text keeps it outside the selection the paste
    // replaces, or the paste has brought it already.
    const int start = selectionStart();
    const int end = selectionEnd();
    std::vector<Piece> inserted;
    const auto mayAdd = [&](QChar code) {
        const TSequence *sequence = sequenceOf(code);
        if (!sequence)
            return false;
        if (sequence->repeatable)
            return true;
        const bool brought = std::any_of(inserted.begin(), inserted.end(), [&](const Piece &piece) {
            return piece.kind == Kind::Marker && piece.character == code.unicode();
        });
        return !brought && !containsMarker(code, start, end);
    };
    // Pairs whose code is not allowed or may not be added are dropped, and so is a marker
    // character ending the clipboard text.
    for (qsizetype i = 0; i < clipboard.size(); ++i) {
        const QChar c = clipboard[i];
        if (c == m_marker) {
            if (i + 1 == clipboard.size())
                break;
            const QChar code = clipboard[++i];
            if (code == m_marker)
                inserted.push_back({code.unicode(), Kind::DoubledMarker});
            else if (mayAdd(code))
                inserted.push_back({code.unicode(), Kind::Marker});
        } else if (c == u'\n') {
            inserted.push_back({u' ', Kind::Plain});
        } else if (c != u'\r') {
            inserted.push_back({c.unicode(), Kind::Plain});
        }
    }
    // With nothing to insert and nothing to replace no edit is made and no undo step saved; with a
    // selection, an empty paste still deletes it.
    if (inserted.empty() && !hasSelection())
        return false;
    replaceRange(start, end, inserted);
    markLeadingText();
    return true;
}

// The present state goes onto the other history before the saved one is restored, so undo and redo
// can alternate without limit.
bool MarkerTextModel::step(std::vector<State> &from, std::vector<State> &to)
{
    if (from.empty())
        return false;
    to.push_back({std::move(m_pieces), m_anchor, m_caret});
    State state = std::move(from.back());
    from.pop_back();
    m_pieces = std::move(state.pieces);
    m_anchor = state.anchor;
    m_caret = state.caret;
    return true;
}

bool MarkerTextModel::undo()
{
    return step(m_undo, m_redo);
}

bool MarkerTextModel::redo()
{
    return step(m_redo, m_undo);
}

void MarkerTextModel::rebuildFromVisible(const QString &visible, const std::vector<bool> &inMarkerFont)
{
    // Characters beyond the end of the flags count as normal font.
    const auto markerFontRun = [&](qsizetype from, qsizetype length) {
        for (qsizetype i = from; i < from + length; ++i)
            if (std::size_t(i) >= inMarkerFont.size() || !inMarkerFont[std::size_t(i)])
                return false;
        return true;
    };
    std::vector<Piece> pieces;
    pieces.reserve(std::size_t(visible.size()));
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const QChar c = visible[i];
        // The marker character in any font stands for itself.
        if (c == m_marker) {
            pieces.push_back({c.unicode(), Kind::DoubledMarker});
            continue;
        }
        if (!markerFontRun(i, 1)) {
            pieces.push_back({c.unicode(), Kind::Plain});
            continue;
        }
        // The longest display text standing here in the marker font is that sequence's marker.
        const TSequence *matched = nullptr;
        for (const TSequence &sequence : m_sequences) {
            const qsizetype length = sequence.display.size();
            if ((!matched || length > matched->display.size()) && QStringView(visible).sliced(i).startsWith(sequence.display)
                && markerFontRun(i, length))
                matched = &sequence;
        }
        if (matched) {
            pieces.push_back({matched->code.unicode(), Kind::Marker});
            // Skips the rest of the matched display; the loop adds the last one. With displays
            // "ab" and "abc" and "abcx" whose first three characters are in the marker font, "abc"
            // becomes one marker and 'x' stays plain.
            i += matched->display.size() - 1;
        } else {
            pieces.push_back({c.unicode(), sequenceOf(c) ? Kind::Marker : Kind::UnknownMarker});
        }
    }
    remember();
    m_pieces = std::move(pieces);
    // The caret boundary is kept as an index, only clamped to the new piece count, and the
    // selection collapses.
    m_anchor = m_caret = std::min(m_caret, int(m_pieces.size()));
}

QStringList MarkerTextModel::markerMenuCaptions() const
{
    QStringList captions;
    for (const TSequence &sequence : m_sequences) {
        // A '&' code is written "&&" so it shows as itself; any other code follows a '&' that
        // makes it the accelerator, giving "^&a :Title" for code 'a'.
        const QString code = sequence.code == u'&' ? QStringLiteral("&&") : QStringLiteral("&") + sequence.code;
        captions << QString(m_marker) + code + QStringLiteral(" :") + sequence.description;
    }
    return captions;
}
