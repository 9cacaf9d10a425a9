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
    showEdit(m_mask.editText(text), 0);
}

QString MaskedLineEdit::maskedText() const
{
    return m_mask.text(text());
}

void MaskedLineEdit::showEdit(const QString &editText, int caret)
{
    if (editText != text())
        setText(editText); // textChanged tells the editor
    setCursorPosition(caret);
}

void MaskedLineEdit::typeText(const QString &typed)
{
    QString edit = text();
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        edit = m_mask.erase(edit, caret, caret + int(selectedText().size()));
    }
    for (const QChar c : typed) {
        if (const auto next = m_mask.type(edit, caret, c)) {
            edit = next->editText;
            caret = next->caret;
        }
    }
    showEdit(edit, caret);
}

void MaskedLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || m_mask.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int caret = cursorPosition();
    if (event->matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        typeText(QString());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (hasSelectedText())
            typeText(QString());
        else if (caret > 0)
            showEdit(m_mask.erase(text(), caret - 1, caret), caret - 1);
        return;
    case Qt::Key_Delete:
        if (hasSelectedText())
            typeText(QString());
        else
            showEdit(m_mask.erase(text(), caret, caret + 1), caret);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].unicode() >= 32 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeText(typed);
        return;
    }
    QLineEdit::keyPressEvent(event); // movement, selection, copy
}

void MaskedLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    typeText(event->commitString());
    event->accept();
}
