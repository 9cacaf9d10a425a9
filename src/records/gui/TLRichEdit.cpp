/*
 * The plain-text control of the form editors. Every menu command and editing key goes through the
 * virtual operations, so a subclass that overrides them changes both. Pastes and drops come in
 * through insertFromMimeData, which flattens line breaks when the control holds one line.
 * keyPressEvent filters keys before QTextEdit sees them.
 */
#include "records/gui/TLRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

enum MenuItem { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };

} // namespace

TLRichEdit::TLRichEdit(QWidget *parent) : QTextEdit(parent), m_menu(new QMenu(this))
{
    // Rich text is off, so pasted or dropped formatting never enters a value.
    setAcceptRichText(false);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab goes on to the next field, as in every other field of a form: a value holds no tab.
    setTabChangesFocus(true);
    // Each menu item calls its virtual operation, so an override also serves the menu.
    const auto add = [this](const QString &caption, void (TLRichEdit::*slot)()) {
        QAction *action = m_menu->addAction(caption);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Cofnij"), &TLRichEdit::undoEdit);
    m_menu->addSeparator();
    add(QStringLiteral("Wytnij"), &TLRichEdit::cutSelection);
    add(QStringLiteral("Kopiuj"), &TLRichEdit::copySelection);
    add(QStringLiteral("Wklej"), &TLRichEdit::pasteClipboard);
    add(QStringLiteral("Usuń"), &TLRichEdit::deleteSelection);
    m_menu->addSeparator();
    // enableMenuItems relies on this order of items and separators: 0 undo, 2 cut, 3 copy, 4
    // paste, 5 delete, 7 select all.
    add(QStringLiteral("Zaznacz wszystko"), &TLRichEdit::selectEverything);
}

bool TLRichEdit::canUndoEdit() const
{
    return document()->isUndoAvailable();
}

void TLRichEdit::undoEdit()
{
    undo();
}

void TLRichEdit::redoEdit()
{
    redo();
}

void TLRichEdit::cutSelection()
{
    cut();
}

void TLRichEdit::copySelection()
{
    copy();
}

void TLRichEdit::pasteClipboard()
{
    paste();
}

void TLRichEdit::deleteSelection()
{
    textCursor().removeSelectedText();
}

void TLRichEdit::selectEverything()
{
    selectAll();
}

bool TLRichEdit::hasSelectedText() const
{
    return textCursor().hasSelection();
}

void TLRichEdit::insertFromMimeData(const QMimeData *source)
{
    textCursor().insertText(m_lineBreaks ? source->text() : oneLine(source->text()));
}

QString TLRichEdit::oneLine(const QString &text)
{
    // Every line end is one blank, whichever way the clipboard writes it (CR LF, LF alone on
    // Linux, CR alone), so that the lines' words never run together.
    QString joined = text;
    // CR LF is replaced first so that the pair becomes one blank, not two: "a\r\nb\rc\nd" becomes
    // "a b c d".
    joined.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    joined.replace(u'\r', u' ');
    joined.replace(u'\n', u' ');
    return joined;
}

void TLRichEdit::enableMenuItems()
{
    const QList<QAction *> actions = m_menu->actions();
    // The separators stand at 1 and 6.
    const bool writable = !isReadOnly();
    // In a read-only control only copy (given a selection) and select all stay enabled. Delete is
    // enabled in a writable control whether or not there is a selection.
    actions[0]->setEnabled(writable && canUndoEdit());
    actions[2]->setEnabled(writable && hasSelectedText());
    actions[3]->setEnabled(hasSelectedText());
    actions[4]->setEnabled(writable);
    actions[5]->setEnabled(writable);
    actions[7]->setEnabled(true);
}

void TLRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    enableMenuItems();
    m_menu->popup(event->globalPos());
}

bool TLRichEdit::handleEditingKey(QKeyEvent *event)
{
    const bool writable = !isReadOnly();
    // Only Shift, Ctrl and Alt count, and each combination is compared exactly, so Ctrl+Alt+C is
    // not copy. A key taken here returns true even when a read-only control makes it do nothing,
    // so QTextEdit never acts on it.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool shift = modifiers == Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_A:
        if (!ctrl)
            return false;
        selectEverything();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        copySelection();
        return true;
    case Qt::Key_V:
        if (!ctrl)
            return false;
        if (writable)
            pasteClipboard();
        return true;
    case Qt::Key_X:
        if (!ctrl)
            return false;
        if (writable)
            cutSelection();
        return true;
    case Qt::Key_Z:
        // Ctrl+Z undoes and Ctrl+Shift+Z redoes; both are consumed even in a read-only control.
        if (ctrl && writable)
            undoEdit();
        else if (ctrlShift && writable)
            redoEdit();
        return ctrl || ctrlShift;
    case Qt::Key_Y:
        if (!ctrl)
            return false;
        if (writable)
            redoEdit();
        return true;
    case Qt::Key_Insert:
        // Ctrl+Insert copies and Shift+Insert pastes; further down, Shift+Delete cuts, Ctrl+Delete
        // removes the selection and plain Delete goes on to QTextEdit.
        if (ctrl)
            copySelection();
        else if (shift && writable)
            pasteClipboard();
        return ctrl || shift;
    case Qt::Key_Delete:
        if (shift && writable)
            cutSelection();
        else if (ctrl && writable)
            deleteSelection();
        return shift || ctrl;
    default:
        return false;
    }
}

void TLRichEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12) {
        // The window runs the programs bound to the function keys.
        event->ignore();
        return;
    }
    if (handleEditingKey(event))
        return;
    // Ctrl+Tab is consumed in every case, so it never reaches QTextEdit; plain Tab does reach it
    // and moves the focus.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        // Tab goes to the next field; Ctrl+Tab is the tab character, in a text of many lines.
        if (m_lineBreaks && !isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_lineBreaks)
        return; // swallowed: the value is one line
    QTextEdit::keyPressEvent(event);
}
