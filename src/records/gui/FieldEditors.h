#pragma once

#include "records/editors/FieldConversions.h"
#include "records/gui/my_editor.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QSpinBox;
#include <QToolButton>
class MaskedLineEdit;
class TLRichEdit;
class TSMemo;

// An editor bound to one variable through one control. The binding every such editor shares:
//   built: the event Built with the name, the record's value shown, a read-only variable's control
//          made read-only and painted light grey (224, 224, 224), others white;
//   a change of the control's value: stored into the record and the event Changed;
//   gaining the focus: the event Entered;
//   leaving, unless read-only: the value stored, the variable's errors removed, the event Left;
//   refresh of its name: look and value again, and the focus when it can take it.
// A variable changes only when the user changes what the field shows: showing a value, passing
// through the field or leaving it as it was shown stores nothing (a value the control cannot show
// exactly, such as a price with no digits or a list value the list lacks, stays as it was), and a
// field brought back to what it showed gives the record its old value back.
// Call bind() once the editor is made (it asks the subclass, which the constructor cannot).
// The property of a widget that the focus may go to without leaving the field it came from.
inline constexpr const char *kKeepsFieldEntered = "katalogKeepsFieldEntered";

class bound_editor : public my_editor
{
    Q_OBJECT
public:
    bound_editor(QWidget *container, my_record &record, EditorHost &host, QString name, QWidget *control);
    ~bound_editor() override;

    const QString &name() const { return m_name; }
    QWidget *control() const { return m_control; }
    bool isReadOnly() const;
    void bind();

    void refresh(const QString &name) override;
    bool focusFirst() override;
    QList<QWidget *> controls() const override;
    bool hasFocus() const override;
    QString caret() const override;
    bool setCaret(const QString &name, int position) override;
    std::optional<QPoint> screenPosition(const QString &name) const override;
    void store() override;
    // Places the editor's controls in the rectangle the form gives the element, in its font.
    virtual void place(const QRect &rect);
    virtual void applyFont(const QFont &formFont);

protected:
    // The record's value into the control, and the control's value as the record stores it.
    virtual void showValue(const QString &value) = 0;
    virtual QString controlValue() const = 0;
    // Read-only look; the base makes the control read-only (or disabled) and paints it.
    virtual void applyReadOnly(bool readOnly);
    // What is stored when the field is left (some editors clean the value first).
    virtual QString leavingValue() const { return controlValue(); }
    // Whether the editor takes part in Built and Entered (buttons report only their presses).
    virtual bool reportsEditing() const { return true; }
    virtual int caretPosition() const { return 0; }
    virtual void placeCaret(int) {}
    // Stores the value and tells the host (the control's value changed).
    virtual void changed();
    // The same for a choice (a check box, a combo): the variable's errors go with the old value.
    void changedClearingErrors();
    // The field is left: stores, removes the variable's errors, checks, and tells the host.
    virtual void left();
    // What is checked when the field is left, before the host hears of it (the date field).
    virtual void checkOnLeaving() {}
    // The field shows its value again once it is left (the masked fields show it as stored).
    virtual void showAgainOnLeaving() {}
    void sendEvent(EditorHost::Event event, const QString &text);
    void storeValue(const QString &value);
    // Stores what the control shows, unless it shows what it showed for the record's value: then
    // the record gets that value back (when the field changed it meanwhile) and nothing else.
    // `value` is what the control's value stores as.
    void storeShown(const QString &value);
    // Whether the user changed what the field shows since it showed the record's value.
    bool changedByUser() const;
    bool showing() const { return m_showing; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRecord();
    // What the field shows now is what it shows for the record's value now.
    void takeShownAsStart();

    QString m_name;
    QPointer<QWidget> m_control;
    bool m_showing = false;
    bool m_inside = false; // the focus is in the field
    QString m_startValue;   // the record's value the field last showed
    QString m_startControl; // the control's value then
    bool m_stored = false;  // the field stored a value of its own since
};

// FIELD: a one-line edit, stored as typed; LIMIT bounds its length, PASSWORD hides it.
class ed_lineedit : public bound_editor
{
    Q_OBJECT
public:
    ed_lineedit(QWidget *container, my_record &record, EditorHost &host, QString name, int maxLength, bool password);
    QLineEdit *edit() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    int caretPosition() const override;
    void placeCaret(int position) override;
};

// DICTIONARY: a line field and, right of it, the button that looks the value up in the authority
// file ("Wyszukaj w kartotece wzorcowej"): it stores the field, sends Action with the name, then
// shows the value the look-up left and focuses the field. A heading holds subfields: one the user
// left beginning with text without a code gets an error that says what is missing.
class ed_KHW_editor : public ed_lineedit
{
    Q_OBJECT
public:
    ed_KHW_editor(QWidget *container, my_record &record, EditorHost &host, QString name, int maxLength);
    ~ed_KHW_editor() override;
    QToolButton *button() const { return m_button; }
    void lookUp();
    // The field 20 units narrower, the button right of it.
    void place(const QRect &rect) override;

protected:
    void applyReadOnly(bool readOnly) override;
    void checkOnLeaving() override;

private:
    QPointer<QToolButton> m_button;
};

// FIELD … MASK, and the base of the date and number fields: the value shown through convert(1),
// the mask's text stored through convert(0), and shown again when left. Trailing blanks of the
// mask's text go, except those within the length of the value shown: a fixed-length field (the
// 40 characters of 008) keeps its blanks when a character of it is changed; a field emptied
// stores the empty text.
class ed_mask_editor : public bound_editor
{
    Q_OBJECT
public:
    ed_mask_editor(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &mask);
    MaskedLineEdit *edit() const;
    // 1: a stored value to the text shown; 0: the text shown to the stored value.
    virtual QString convert(const QString &text, int direction) const;
    void applyFont(const QFont &formFont) override;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    void showAgainOnLeaving() override;
    int caretPosition() const override;
    void placeCaret(int position) override;

private:
    int m_shownLength = 0; // of the text the mask was given for the record's value
};

// DATE: stored YYYYMMDD, shown DD.MM.RRRR; checked when left.
class ed_date : public ed_mask_editor
{
    Q_OBJECT
public:
    ed_date(QWidget *container, my_record &record, EditorHost &host, QString name);
    QString convert(const QString &text, int direction) const override;

protected:
    void checkOnLeaving() override;
};

// NUMBER: right-aligned in its width with the host's decimal character; negative in red.
class ed_number : public ed_mask_editor
{
    Q_OBJECT
public:
    ed_number(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &mask, NumberFormat format);
    QString convert(const QString &text, int direction) const override;

protected:
    void showValue(const QString &value) override;
    void changed() override;

private:
    void paintSign();
    NumberFormat m_format;
};

// SPIN: an integer in a range, stored right-aligned; a value that is no number shows the minimum
// (or 0) but stays in the record until the user spins.
class ed_spinedit : public bound_editor
{
    Q_OBJECT
public:
    ed_spinedit(QWidget *container, my_record &record, EditorHost &host, QString name, SpinRange range);
    QSpinBox *spin() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    void changed() override;

private:
    SpinRange m_range;
    bool m_built = false;
};

// CHECK: ticked for "T"; toggling stores "T" or "F".
class ed_check_editor : public bound_editor
{
    Q_OBJECT
public:
    ed_check_editor(QWidget *container, my_record &record, EditorHost &host, QString name, const QString &caption);
    QCheckBox *box() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    void applyReadOnly(bool readOnly) override;
    void changed() override;
};

// COMBO: a drop-down list of stored values shown by their texts. A record value the list does not
// offer is shown as it is, as one more item at the end, and stays in the record until the user
// chooses another.
class ed_combo_editor : public bound_editor
{
    Q_OBJECT
public:
    ed_combo_editor(QWidget *container, my_record &record, EditorHost &host, QString name, QStringList stored,
                    const QStringList &shown);
    QComboBox *combo() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    void applyReadOnly(bool readOnly) override;
    void changed() override;

private:
    QStringList m_stored;
    qsizetype m_offered = 0; // the items of the form's list; one more holds a value it lacks
};

// MEMO: a TLRichEdit. With MULTILINE it takes line breaks, stored as ESC "/"; without, a value is
// one line and characters below 32 go when it is left.
class ed_memo_editor : public bound_editor
{
    Q_OBJECT
public:
    ed_memo_editor(QWidget *container, my_record &record, EditorHost &host, QString name, bool multiLine, int maxLength);
    TLRichEdit *edit() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    QString leavingValue() const override;
    int caretPosition() const override;
    void placeCaret(int position) override;
    void changed() override;

private:
    bool m_multiLine;
    int m_maxLength;
};

// MARKERS: a TSMemo with the field's codes; the caret is the stored-text position. Text typed or
// pasted where nothing came before it gets the field's first code ("a" when the field has it), and
// a value the user left beginning with unmarked text gets an error that says what is missing.
class ed_mark_editor : public bound_editor
{
    Q_OBJECT
public:
    ed_mark_editor(QWidget *container, my_record &record, EditorHost &host, QString name, QChar marker,
                   const QList<std::tuple<QChar, bool, QString>> &codes);
    TSMemo *memo() const;

protected:
    void showValue(const QString &value) override;
    QString controlValue() const override;
    void applyReadOnly(bool readOnly) override;
    void changed() override;
    QString leavingValue() const override;
    void checkOnLeaving() override;
    int caretPosition() const override;
    void placeCaret(int position) override;
};

// BUTTON and SPEED: pressing sends Action, then Left, with the element's name; a read-only
// variable of that name disables the button.
class ed_button : public bound_editor
{
    Q_OBJECT
public:
    ed_button(QWidget *container, my_record &record, EditorHost &host, QString name, QAbstractButton *button, bool speed);
    QAbstractButton *button() const;
    void press();

protected:
    void showValue(const QString &) override {}
    QString controlValue() const override { return {}; }
    void applyReadOnly(bool readOnly) override;
    void left() override {}
    void changed() override {}
    bool reportsEditing() const override { return false; }

private:
    bool m_speed;
};

// Characters below 32 taken out, as values that are one line are stored.
QString withoutControlCharacters(const QString &value);
