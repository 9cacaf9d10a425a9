#pragma once

#include "records/form/FormExpression.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The tree a form description is parsed into: one item per element, long-lived, holding what the
// element says (texts, bound variable names, coordinate expressions) and no controls. The record
// editors are built over this tree each time a record is shown.
//
// Items refer to the record's variables by name only. Names may carry placeholders (of lists,
// tables, subforms and dynamic parts) that are replaced when editors are built; see
// FormSubstitution.

// An item's position in form units, relative to its parent, evaluated at one moment. Elements
// written with two operands (labels, groups) have no width or height; one-line controls have no
// height.
struct FormPosition {
    int left = 0;
    int top = 0;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const FormPosition &) const = default;
};

// The base of every item, and the plain group: its children stand relative to its (left, top).
class my_formular
{
public:
    explicit my_formular(FormExpression left = {}, FormExpression top = {});
    virtual ~my_formular();
    my_formular(const my_formular &) = delete;
    my_formular &operator=(const my_formular &) = delete;

    // The class name of the item's kind ("my_label", …).
    virtual QString kindName() const;
    // The record variable the item is bound to, as written (placeholders not replaced); empty
    // when it binds none. Buttons and speed buttons are bound to the variable of their name: its
    // read-only mark disables them.
    virtual QString variable() const;
    // The names of the variables this item and the items below it bind, after substitution.
    virtual QStringList variableNames(const QString &substitutions) const;
    // This item and every item below it, depth first, this one first.
    QList<const my_formular *> items() const;

    // How wide a text stands in the form, in form units: labels and menu captions take their
    // text's width.
    using TextWidth = std::function<int(const QString &)>;
    // The item's right and bottom edges in form units, in its parent's coordinates: a control's
    // own extent (a one-line control is 20 high), a group's the largest over its children.
    virtual int rightEdge(const TextWidth &textWidth) const;
    virtual int bottomEdge() const;

    const FormExpression &left() const { return m_left; }
    const FormExpression &top() const { return m_top; }
    const std::optional<FormExpression> &width() const { return m_width; }
    const std::optional<FormExpression> &height() const { return m_height; }
    // Every coordinate evaluated now (the height symbol takes its current value).
    FormPosition position() const;
    FormPosition position(int heightSymbol) const;

    const std::vector<std::unique_ptr<my_formular>> &children() const { return m_children; }
    // Appends a new item of kind T as the last child and returns it.
    template <class T, class... Args>
    T *add(Args &&...args)
    {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = child.get();
        m_children.push_back(std::move(child));
        return raw;
    }

protected:
    void setExtent(FormExpression width, std::optional<FormExpression> height = std::nullopt);

private:
    FormExpression m_left;
    FormExpression m_top;
    std::optional<FormExpression> m_width;
    std::optional<FormExpression> m_height;
    std::vector<std::unique_ptr<my_formular>> m_children;
};

// The root of a parameter form (report and query parameters); a group like any other.
class act_formular : public my_formular
{
public:
    using my_formular::my_formular;
    QString kindName() const override;
};

// Placeholder substitution: a list is a text of pairs, each a placeholder, "|", its replacement
// and "|"; a name is substituted pair by pair, in order, every occurrence of the placeholder
// being replaced.
namespace FormSubstitution {
QString apply(const QString &name, const QString &substitutions);
// The list with one more pair at its end.
QString extended(const QString &substitutions, const QString &placeholder, const QString &replacement);
} // namespace FormSubstitution

// An item bound to one variable; the base of the fields.
class bound_item : public my_formular
{
public:
    bound_item(QString variable, FormExpression left, FormExpression top);
    QString variable() const override;
    QStringList variableNames(const QString &substitutions) const override;

private:
    QString m_variable;
};

// LABEL: fixed text, shown as written.
class my_label : public my_formular
{
public:
    my_label(QString text, FormExpression left, FormExpression top);
    QString kindName() const override;
    int rightEdge(const TextWidth &textWidth) const override;
    QString text;
};

// NO: fixed text in which the placeholders of the enclosing lists, tables and subforms are
// replaced, so that a row can show its occurrence number.
class my_lp : public my_formular
{
public:
    my_lp(QString text, FormExpression left, FormExpression top);
    QString kindName() const override;
    int rightEdge(const TextWidth &textWidth) const override;
    QString substitutedText(const QString &substitutions) const;
    QString text;
};

// TEXT: read-only text the form programs produce for the variable.
class my_text : public bound_item
{
public:
    my_text(QString variable, FormExpression left, FormExpression top, FormExpression width, FormExpression height);
    QString kindName() const override;
};

// PANEL: formatted display of the text the form programs produce for the variable.
class my_panel : public bound_item
{
public:
    my_panel(QString variable, FormExpression left, FormExpression top, FormExpression width, FormExpression height);
    QString kindName() const override;
};

// FIELD without MASK: a one-line edit.
class my_lineedit : public bound_item
{
public:
    my_lineedit(QString variable, int maxLength, bool password, FormExpression left, FormExpression top,
                FormExpression width);
    QString kindName() const override;
    int maxLength = 0; // 0: unlimited
    bool password = false;
};

// DICTIONARY: a line field with a look-up in the authority file.
class my_KHW : public my_lineedit
{
public:
    my_KHW(QString variable, FormExpression left, FormExpression top, FormExpression width);
    QString kindName() const override;
};

// FIELD … MASK: an edit with an edit mask (mask text ";" save-literals flag ";" blank character).
class my_mask : public bound_item
{
public:
    my_mask(QString variable, QString mask, FormExpression left, FormExpression top, FormExpression width);
    QString kindName() const override;
    // The mask the editor uses; the number field derives its own.
    virtual QString editMask() const;
    QString mask;
};

// DATE: stored as YYYYMMDD, edited as DD.MM.YYYY.
class my_date : public my_mask
{
public:
    static constexpr const char *kMask = "99.99.9999;0; ";
    my_date(QString variable, FormExpression left, FormExpression top, FormExpression width);
    QString kindName() const override;
};

// NUMBER: a number of `characters` characters in all (sign place and decimal separator
// included), with `decimals` digits after the separator.
class my_number : public my_mask
{
public:
    my_number(QString variable, FormExpression characters, FormExpression decimals, bool signPlace, FormExpression left,
              FormExpression top, FormExpression width);
    QString kindName() const override;
    // "#" for the sign place, then "9" up to the width in characters with "," before the last
    // decimals, then ";0; ".
    QString editMask() const override;
    FormExpression characters;
    FormExpression decimals;
    bool signPlace = false;
};

// SPIN: an integer in a range, stored right-aligned in `digits` characters.
class my_spin : public bound_item
{
public:
    my_spin(QString variable, FormExpression digits, FormExpression minimum, FormExpression maximum, FormExpression left,
            FormExpression top, FormExpression width);
    QString kindName() const override;
    FormExpression digits;
    FormExpression minimum;
    FormExpression maximum;
};

// CHECK: a check box, ticked for "T".
class my_check : public bound_item
{
public:
    my_check(QString variable, QString caption, FormExpression left, FormExpression top, FormExpression width);
    QString kindName() const override;
    QString caption;
};

// MEMO: a rich edit over the variable.
class my_memo : public bound_item
{
public:
    my_memo(QString variable, bool multiLine, int maxLength, FormExpression left, FormExpression top,
            FormExpression width, FormExpression height);
    QString kindName() const override;
    bool multiLine = false;
    int maxLength = 0; // 0: unlimited
};

// One subfield code a marker field offers.
struct MarkerCode {
    QChar code;
    QChar display;
    bool repeatable = false;
    QString description; // with "*" appended for a repeatable code
    bool operator==(const MarkerCode &) const = default;
};

// MARKERS: a field with subfields; height 0 means one line.
class my_markedit : public bound_item
{
public:
    my_markedit(QString variable, QString definition, FormExpression left, FormExpression top,
                FormExpression width, FormExpression height);
    QString kindName() const override;
    // Height 0 is one line.
    int bottomEdge() const override;
    // The definition is a list separated by "|": the marker character, then pairs of code
    // item and description; a code item longer than one character makes the code repeatable.
    QChar markerCharacter() const;
    QList<MarkerCode> codes() const;
    QString definition;
};

// COMBO: a drop-down list of allowed values.
class my_combo : public bound_item
{
public:
    // `storedValues` and `shownTexts` are parallel; see parseValueList.
    my_combo(QString variable, QStringList storedValues, QStringList shownTexts, FormExpression left,
             FormExpression top, FormExpression width);
    QString kindName() const override;

    struct ValueList {
        QStringList stored;
        QStringList shown;
        QString problem; // the message to show about the list, empty when it is sound
    };
    // A list of pairs, each a stored value, "|", a shown text and "|". "~" in a stored value
    // stands for "|"; an empty shown text shows "*".
    static ValueList parseValueList(const QString &variable, const QString &definition);

    QStringList storedValues;
    QStringList shownTexts;
};

// BUTTON: pressing it reports its name to the form programs.
class my_button : public bound_item
{
public:
    my_button(QString name, QString caption, bool isDefault, FormExpression left, FormExpression top,
              FormExpression width, FormExpression height);
    QString kindName() const override;
    QString name() const { return variable(); }
    QString caption;
    bool isDefault = false;
};

// SPEED: a flat button with a caption or a glyph.
class my_speed : public bound_item
{
public:
    my_speed(QString name, QString glyph, FormExpression left, FormExpression top, FormExpression width,
             FormExpression height);
    QString kindName() const override;
    QString name() const { return variable(); }
    QString glyph;
};

// MENU: a caption (LABEL form) or a picture (MASK form) that opens a popup menu built from the
// definition.
class my_menu : public my_formular
{
public:
    my_menu(QString definition, QString captionOrPicture, bool picture, FormExpression left, FormExpression top,
            FormExpression width, FormExpression height);
    QString kindName() const override;
    // The LABEL form is as wide as its caption.
    int rightEdge(const TextWidth &textWidth) const override;
    QString definition;
    QString captionOrPicture;
    bool picture = false; // MASK form: captionOrPicture names a graphic file
};

// LIST: its children are a row template, repeated for `rows` visible rows; `placeholder` in the
// template's variable names is replaced by each row's occurrence number.
class my_list : public my_formular
{
public:
    my_list(QString placeholder, FormExpression rows, FormExpression left, FormExpression top, FormExpression width,
            FormExpression height);
    QString kindName() const override;
    // height ÷ rows − 1
    FormExpression rowHeight() const;
    QString placeholder;
    FormExpression rows;
};

// One column of a table: a group of four items of the column definition.
struct TableColumn {
    int width = 0;           // form units
    QString caption;
    QString variableTemplate; // holds the row placeholder
    QString unused;
    bool operator==(const TableColumn &) const = default;
};

// TABLE: a grid whose row r always shows occurrence r.
class my_table : public my_formular
{
public:
    my_table(QString placeholder, FormExpression rows, QString columnLayout, FormExpression left,
             FormExpression top, FormExpression width, FormExpression height);
    QString kindName() const override;
    // The column templates, each substituted, placeholder left in.
    QStringList variableNames(const QString &substitutions) const override;
    // The column definition read as groups of four items separated by "|".
    QList<TableColumn> columns() const;
    // height ÷ (rows + 1): the header row counts as a row.
    FormExpression rowHeight() const;
    QString placeholder;
    FormExpression rows;
    QString columnLayout;
};

// TABS: one page per caption; each page is a group child at (0, 0), in caption order.
class my_tabs : public my_formular
{
public:
    my_tabs(FormExpression left, FormExpression top, FormExpression width, FormExpression height);
    QString kindName() const override;
    my_formular *addPage(const QString &caption);
    QStringList captions;
};

// FORM: a subform opened from a button; its children are the subform's block. The third and
// fourth operands are the right and bottom edges.
class my_form : public bound_item
{
public:
    my_form(QString variable, QString caption, QString glyph, FormExpression left, FormExpression top,
            FormExpression right, FormExpression bottom);
    QString kindName() const override;
    // In the enclosing form the element is only its 20 by 20 button.
    int rightEdge(const TextWidth &textWidth) const override;
    int bottomEdge() const override;
    QString caption; // the subform's name
    QString glyph;   // empty without SPEED: no button is shown
    FormExpression right;
    FormExpression bottom;
};

// DYNAMIC: a stack of groups, one built per entry of the variable's list; each case value has a
// group child, in order. `controlVariable` is the placeholder each entry's occurrence replaces.
class my_dynamic : public bound_item
{
public:
    my_dynamic(QString variable, QString controlVariable, FormExpression left, FormExpression top,
               FormExpression width, FormExpression height);
    QString kindName() const override;
    my_formular *addCase(const QString &caseValue);
    QString controlVariable;
    QStringList caseValues;
};
