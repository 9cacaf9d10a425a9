/*
 * Makes a QLineEdit follow an EditMask. Every user change passes through the mask's type or erase
 * and ends in edit, which records the previous text and caret for undo when the text changes.
 * Keys, pastes, cuts and input-method commits go to typeText. Movement and selection keys keep
 * QLineEdit's handling. setMaskedText and the undo/redo steps go through showEdit, which records
 * nothing.
 */
#include "records/gui/MaskedLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

MaskedLineEdit::MaskedLineEdit(const EditMask &mask, QWidget *parent) : QLineEdit(parent), m_mask(mask)
{
    setMaskedText(QString());
}

void MaskedLineEdit::setMaskedText(const QString &text)
{
    // Clearing both stacks means undo never goes back past a value that was shown.
    m_undo.clear();
    m_redo.clear();
    showEdit(m_mask.editText(text), 0);
}

void MaskedLineEdit::edit(const QString &editText, int caret)
{
    if (editText != text()) {
        // Only a real change is recorded, so a character the mask refuses leaves no empty undo
        // step. Any new edit drops the redo history.
        m_undo.push_back({text(), cursorPosition()});
        m_redo.clear();
    }
    showEdit(editText, caret);
}

void MaskedLineEdit::step(std::vector<State> &from, std::vector<State> &to)
{
    if (from.empty())
        return;
    // The current state goes onto the other stack, so an undo followed by a redo returns to it.
    to.push_back({text(), cursorPosition()});
    const State state = from.back();
    from.pop_back();
    showEdit(state.editText, state.caret);
}

QString MaskedLineEdit::maskedText() const
{
    return m_mask.text(text());
}

void MaskedLineEdit::showEdit(const QString &editText, int caret)
{
    // The guard keeps an unchanged text from emitting textChanged.
    if (editText != text())
        setText(editText); // textChanged tells the editor
    setCursorPosition(caret);
}

void MaskedLineEdit::typeText(const QString &typed)
{
    QString shown = text();
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        // A selection is erased first, and typing starts at its beginning.
        shown = m_mask.erase(shown, caret, caret + int(selectedText().size()));
    }
    for (const QChar c : typed) {
        // Characters the mask refuses are skipped; the rest continue from the new caret.
        if (const auto next = m_mask.type(shown, caret, c)) {
            shown = next->editText;
            caret = next->caret;
        }
    }
    // The whole string becomes one undo step, so a paste undoes at once.
    edit(shown, caret);
}

void MaskedLineEdit::keyPressEvent(QKeyEvent *event)
{
    // A read-only edit, or one without a mask, behaves as a plain QLineEdit, with its own undo.
    if (isReadOnly() || m_mask.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int caret = cursorPosition();
    // Other modifiers, such as Meta or Keypad, are ignored when matching the undo and redo
    // shortcuts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
        step(m_undo, m_redo);
        return;
    }
    if ((event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
        || (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        step(m_redo, m_undo);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        // The selection is copied by QLineEdit, then blanked through the mask by typing nothing.
        typeText(QString());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (hasSelectedText())
            typeText(QString());
        else if (caret > 0)
            edit(m_mask.erase(text(), caret - 1, caret), caret - 1);
        return;
    case Qt::Key_Delete:
        if (hasSelectedText())
            typeText(QString());
        else
            edit(m_mask.erase(text(), caret, caret + 1), caret);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Control characters below 32, and Ctrl or Alt chords, fall through to QLineEdit.
    if (!typed.isEmpty() && typed[0].unicode() >= 32 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeText(typed);
        return;
    }
    QLineEdit::keyPressEvent(event); // movement, selection, copy
}

void MaskedLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed input-method text is typed, as if keyed. The event is accepted either way.
    typeText(event->commitString());
    event->accept();
}
