#pragma once

#include "records/editors/EditMask.h"

#include <QLineEdit>

// A one-line edit under an edit mask: the literals stand in their places, typing overwrites the
// place at the caret and moves past the literals, Backspace and Delete blank a place, and a paste
// is typed character by character. text() is the edit text, literals included; maskedText() the
// field's text as the mask gives it.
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
    void typeText(const QString &text);
    void showEdit(const QString &editText, int caret);

    EditMask m_mask;
};
