#pragma once

#include <QTextEdit>

class QMenu;

// The text control of the form editors: a multi-line edit with the clipboard popup menu
// ("Cofnij" … "Zaznacz wszystko"), many steps of undo (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z redo),
// and one value-line rule: unless it accepts line breaks, Enter is swallowed and each pasted line
// break (CR LF, LF or CR) becomes one blank. Tab moves to the next field; Ctrl+Tab types a tab
// character where line breaks are accepted.
//
// The edits the menu and the keys make go through virtual operations, so that the marker text
// editor can take them over for its own texts.
class TLRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TLRichEdit(QWidget *parent = nullptr);

    bool acceptsLineBreaks() const { return m_lineBreaks; }
    void setAcceptsLineBreaks(bool accepts) { m_lineBreaks = accepts; }
    // Pasted text for a control without line breaks: each line break one blank.
    static QString oneLine(const QString &text);

    // The popup menu, in its order: "Cofnij", "-", "Wytnij", "Kopiuj", "Wklej", "Usuń", "-",
    // "Zaznacz wszystko". Its items are enabled afresh each time it opens.
    QMenu *menu() const { return m_menu; }

    virtual bool canUndoEdit() const;
    virtual void undoEdit();
    virtual void redoEdit();
    virtual void cutSelection();
    virtual void copySelection();
    virtual void pasteClipboard();
    virtual void deleteSelection();
    virtual void selectEverything();
    virtual bool hasSelectedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // Handles the clipboard, undo and select-all keys shared by every text control; true when
    // the key was one of them.
    bool handleEditingKey(QKeyEvent *event);

private:
    void enableMenuItems();

    bool m_lineBreaks = true;
    QMenu *m_menu = nullptr;
};
