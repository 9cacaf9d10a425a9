#pragma once

#include "records/editors/EditMask.h"

#include <QLineEdit>

#include <vector>

// A one-line edit under an edit mask: the literals stand in their places, typing overwrites the
// place at the caret and moves past the literals, Backspace and Delete blank a place, and a paste
// is typed character by character. text() is the edit text, literals included; maskedText() the
// field's text as the mask gives it. Ctrl+Z steps back one edit at a time, Ctrl+Y and
// Ctrl+Shift+Z forward; showing a value starts the history afresh.
class MaskedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedLineEdit(const EditMask &mask, QWidget *parent = nullptr);

    const EditMask &mask() const { return m_mask; }
    // Shows a field's text through the mask.
    void setMaskedText(const QString &text);
    QString maskedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    struct State {
        QString editText;
        int caret = 0;
    };
    void typeText(const QString &text);
    // An edit of the user's: remembered for undo when it changes the text.
    void edit(const QString &editText, int caret);
    void showEdit(const QString &editText, int caret);
    void step(std::vector<State> &from, std::vector<State> &to);

    EditMask m_mask;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
};
