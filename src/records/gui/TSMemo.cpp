/*
 * Keeps a marker text model and mirrors it in a rich text control. Keys, input methods, the
 * clipboard, the marker menu and undo or redo all change the model, which reports whether the
 * stored text changed; edited then redraws through showModel and calls onChange only on a real
 * change. Before each edit, takeSelection copies the control's caret and selection into the model
 * and moves the control to wherever the model placed them. showModel rewrites only the changed
 * middle of the displayed text, with markers red and bold, and keeps m_shownText and
 * m_shownMarkers as its record of what the document holds; a font or palette change clears both so
 * that everything is drawn again.
 */
#include "records/gui/TSMemo.h"

#include "records/gui/MarkerMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

TSMemo::TSMemo(QWidget *parent) : TLRichEdit(parent)
{
    setAcceptsLineBreaks(false);
    setUndoRedoEnabled(false); // the model keeps the history
    setAcceptDrops(false);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TSMemo::~TSMemo() = default;

void TSMemo::addSequence(QChar code, const QString &display, bool repeatable, const QString &description)
{
    m_model.addSequence({code, display, description, repeatable});
    // The menu's captions come from the sequences, so it is thrown away here and built again by
    // the next openMarkerMenu.
    delete m_menu;
    m_menu = nullptr;
    showModel();
}

void TSMemo::setMarkerCharacter(QChar marker)
{
    m_model.setMarkerCharacter(marker);
    // The menu is thrown away for the same reason as in addSequence.
    delete m_menu;
    m_menu = nullptr;
    showModel();
}

void TSMemo::setValue(const QString &stored)
{
    m_model.setValue(stored);
    showModel();
}

void TSMemo::setStoredCaret(int position)
{
    m_model.setStoredCaret(position);
    showModel();
}

void TSMemo::setEditorReadOnly(bool readOnly)
{
    m_model.setReadOnly(readOnly);
    setReadOnly(readOnly);
    // Read-only, the control still selects and copies.
    setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction);
}

namespace {

// Which characters of a visible text are drawn in the marker font.
std::vector<bool> markerMask(int length, const std::vector<MarkerTextModel::Span> &spans)
{
    // Spans reaching past the text are cut at its length; a negative length gives an empty mask.
    std::vector<bool> mask(std::size_t(std::max(length, 0)), false);
    for (const MarkerTextModel::Span &span : spans)
        for (int i = span.start; i < span.start + span.length && i < length; ++i)
            mask[std::size_t(i)] = true;
    return mask;
}

} // namespace

void TSMemo::showModel()
{
    m_showing = true;
    // The control's own change signals stay silent while the document is rewritten from the model.
    const QSignalBlocker blocker(this);
    QTextCharFormat normal;
    normal.setFont(font());
    normal.setForeground(palette().text());
    QTextCharFormat marker = normal;
    marker.setForeground(Qt::red);
    marker.setFontWeight(QFont::Bold);

    // Only what changed is written again: the text between the part both texts begin with and the
    // part both end with, so that a keystroke in a long value touches one character.
    const QString text = m_model.visibleText();
    const std::vector<bool> inMarker = markerMask(int(text.size()), m_model.markerSpans());
    const auto same = [&](qsizetype oldIndex, qsizetype newIndex) {
        // A character counts as changed when either it or its font (marker or not) differs.
        return m_shownText[oldIndex] == text[newIndex] && m_shownMarkers[std::size_t(oldIndex)] == inMarker[std::size_t(newIndex)];
    };
    qsizetype prefix = 0;
    const qsizetype shortest = std::min(m_shownText.size(), text.size());
    // Example: shown "abcd", new "abXcd": the prefix is 2, the suffix is limited to shortest −
    // prefix = 2 ("cd"), so nothing is removed and only "X" is inserted at 2.
    while (prefix < shortest && same(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps prefix and suffix from overlapping: "aa" becoming "aaa" gives prefix 2 and
    // suffix 0, so one "a" is inserted at 2.
    while (suffix < shortest - prefix && same(m_shownText.size() - 1 - suffix, text.size() - 1 - suffix))
        ++suffix;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(m_shownText.size() - suffix), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Each run of characters sharing the same font is inserted once in its format; a mask of 0, 0,
    // 1, 1 gives two inserts.
    for (qsizetype i = prefix; i < text.size() - suffix;) {
        qsizetype run = i + 1;
        while (run < text.size() - suffix && inMarker[std::size_t(run)] == inMarker[std::size_t(i)])
            ++run;
        cursor.insertText(text.mid(i, run - i), inMarker[std::size_t(i)] ? marker : normal);
        i = run;
    }
    cursor.endEditBlock();
    m_shownText = text;
    m_shownMarkers = inMarker;

    // The model's anchor and caret are applied after the text, because the old positions may no
    // longer exist in it.
    QTextCursor selection(document());
    selection.setPosition(m_model.anchor());
    selection.setPosition(m_model.caret(), QTextCursor::KeepAnchor);
    setTextCursor(selection);
    m_showing = false;
}

void TSMemo::takeSelection()
{
    const QTextCursor cursor = textCursor();
    m_model.setSelection(cursor.anchor(), cursor.position());
    // The model may move the positions, for example out of a marker; the control is then moved to
    // match without reporting a new cursor.
    if (cursor.anchor() != m_model.anchor() || cursor.position() != m_model.caret()) {
        QTextCursor snapped(document());
        snapped.setPosition(m_model.anchor());
        snapped.setPosition(m_model.caret(), QTextCursor::KeepAnchor);
        const QSignalBlocker blocker(this);
        setTextCursor(snapped);
    }
}

void TSMemo::edited(bool changed)
{
    showModel();
    // Redrawn even when unchanged, since the model may have moved the selection.
    if (changed && onChange)
        onChange();
}

bool TSMemo::canUndoEdit() const
{
    return m_model.canUndo();
}

void TSMemo::undoEdit()
{
    // While read-only, undo and redo change nothing.
    if (!m_model.isReadOnly())
        edited(m_model.undo());
}

void TSMemo::redoEdit()
{
    if (!m_model.isReadOnly())
        edited(m_model.redo());
}

void TSMemo::cutSelection()
{
    takeSelection();
    const QString text = m_model.cut();
    // Nothing cut leaves the clipboard as it was, and nothing is redrawn.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    edited(true);
}

void TSMemo::copySelection()
{
    takeSelection();
    const QString text = m_model.copy();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TSMemo::pasteClipboard()
{
    takeSelection();
    edited(m_model.paste(QApplication::clipboard()->text()));
}

void TSMemo::insertFromMimeData(const QMimeData *source)
{
    takeSelection();
    // Dropped or inserted MIME data goes into the model as plain text, the same way as a paste.
    edited(m_model.paste(source->text()));
}

void TSMemo::deleteSelection()
{
    takeSelection();
    edited(m_model.deleteSelection());
}

void TSMemo::selectEverything()
{
    m_model.selectAll();
    showModel();
}

bool TSMemo::hasSelectedText() const
{
    return m_model.hasSelection();
}

void TSMemo::openMarkerMenu()
{
    if (m_model.isReadOnly())
        return;
    if (!m_menu)
        m_menu = new MarkerMenu(m_model.markerMenuCaptions(), MarkerTextModel::itemsPerColumn, [this](int index) {
            takeSelection();
            edited(m_model.insertMarker(m_model.sequences()[std::size_t(index)].code));
            setFocus();
        }, this);
    m_menu->popUpAt(mapToGlobal(QPoint(0, 0)));
}

void TSMemo::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // Ignored, the function keys go on to the parent window.
        event->ignore();
        return;
    }
    takeSelection();
    // Only Shift, Ctrl and Alt count, so a keypad or other modifier does not stop plain Backspace
    // or Delete.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Backspace:
        // Backspace with a modifier is swallowed; Delete with a modifier goes on to
        // handleEditingKey.
        if (modifiers == Qt::NoModifier)
            edited(m_model.backspace());
        return;
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier) {
            edited(m_model.deleteForward());
            return;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Navigation keys move the caret the ordinary QTextEdit way, and the new position is then
        // taken into the model and moved out of any marker.
        QTextEdit::keyPressEvent(event);
        takeSelection();
        return;
    default:
        break;
    }
    if (handleEditingKey(event))
        return;
    // Characters arrive as text; every other key is swallowed.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return;
    // Each inserted character redraws and reports on its own; when a character opens the marker
    // menu, the characters after it are dropped.
    for (const QChar c : event->text()) {
        switch (m_model.type(c)) {
        case MarkerTextModel::Typed::Inserted:
            edited(true);
            break;
        case MarkerTextModel::Typed::OpensMarkerMenu:
            openMarkerMenu();
            return;
        case MarkerTextModel::Typed::Ignored:
            break;
        }
    }
}

void TSMemo::inputMethodEvent(QInputMethodEvent *event)
{
    takeSelection();
    bool changed = false;
    for (const QChar c : event->commitString())
        changed = m_model.type(c) == MarkerTextModel::Typed::Inserted || changed;
    edited(changed);
    event->accept();
}

bool TSMemo::viewportEvent(QEvent *event)
{
    // The base class moves the caret first; only then is the new position read back.
    const bool handled = TLRichEdit::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The mouse moved the caret or the selection: into the model, and out of any marker.
        takeSelection();
        break;
    default:
        break;
    }
    return handled;
}

void TSMemo::changeEvent(QEvent *event)
{
    TLRichEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        // Everything shown is written again in the new font or colours.
        const QSignalBlocker blocker(this);
        // With the document and both records empty, the comparison in showModel finds nothing
        // shared and writes everything in the new formats.
        document()->clear();
        m_shownText.clear();
        m_shownMarkers.clear();
        showModel();
    }
}

void TSMemo::focusInEvent(QFocusEvent *event)
{
    TLRichEdit::focusInEvent(event);
    if (onEnter)
        onEnter();
}

QSize TSMemo::minimumSizeHint() const
{
    // Never lower than one line: the line, four border widths and a quarter of the smaller of the
    // control's and the system's line height.
    const int line = QFontMetrics(font()).height();
    const int system = QFontMetrics(QApplication::font()).height();
    return {TLRichEdit::minimumSizeHint().width(), line + 4 * frameWidth() + std::min(line, system) / 4};
}
