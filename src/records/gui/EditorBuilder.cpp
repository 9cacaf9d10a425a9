/*
 * Turns a tree of form items into editors. build dispatches on each item's dynamic type: the
 * container kinds (tabs, list, table, menu, form, dynamic, panel, text) make their own editor and
 * return without descending, since they build or show their own blocks. Any other item adds a
 * label or a bound field, then its children are built with its position added to the running
 * offset. Positions stay in form units until placement multiplies them by the host's scale.
 * buildRoot builds the whole tree under a new root editor and arranges its keyboard order.
 */
#include "records/gui/EditorBuilder.h"

#include "records/editors/FieldConversions.h"
#include "records/form/FormItems.h"
#include "records/gui/ContainerEditors.h"
#include "records/gui/DynamicEditor.h"
#include "records/gui/OtherEditors.h"
#include "records/gui/PanelEditor.h"
#include "records/gui/TableEditor.h"
#include "records/gui/FieldEditors.h"
#include "records/gui/FormKeyboard.h"
#include "records/gui/TSMemo.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kLineHeight = 20; // one-line controls, in form units

// Converts form units to pixels, rounding to the nearest.
int scaled(int units, double scale)
{
    return int(std::lround(units * scale));
}

// The form's font: bold, as high as the base font height, both times the scale.
QFont formFont(const QWidget *container, const EditorHost &host, bool bold)
{
    QFont font = container->font();
    // The sign of the base height is dropped, and the size is kept at least 1 pixel.
    font.setPixelSize(std::max(1, scaled(std::abs(host.baseFontHeight()), host.formScale())));
    font.setBold(bold);
    return font;
}

struct Placement {
    QRect rect;
    QFont font;
};

// The item's left and top are added to the running offset. A missing width counts as 0, a missing
// height as one line of 20, and negatives become 0. Left 10 and top 5 inside a group at (100,40),
// at scale 1.5, give (165,68) and a 30 pixel line.
Placement placement(const my_formular &item, QWidget *container, const EditorHost &host, int x, int y)
{
    const FormPosition position = item.position();
    const double scale = host.formScale();
    const int width = std::max(0, position.width.value_or(0));
    const int height = std::max(0, position.height.value_or(kLineHeight));
    return {QRect(scaled(x + position.left, scale), scaled(y + position.top, scale), scaled(width, scale),
                  scaled(height, scale)),
            formFont(container, host, true)};
}

// Places a bound editor, gives its controls the form's font, binds it and adds it.
void add(std::unique_ptr<bound_editor> editor, my_editor &parent, const Placement &at)
{
    editor->applyFont(at.font);
    editor->place(at.rect);
    editor->bind();
    // The controls appear only after the editor is bound.
    for (QWidget *control : editor->controls())
        control->show();
    parent.addChild(std::move(editor));
}

void buildBound(const my_formular &item, my_editor &parent, QWidget *container, const QString &name, const Placement &at)
{
    my_record &record = parent.record();
    EditorHost &host = parent.host();
    // The first dynamic_cast that matches wins. An item matching none of these branches adds
    // nothing.
    if (const auto *khw = dynamic_cast<const my_KHW *>(&item)) {
        add(std::make_unique<ed_KHW_editor>(container, record, host, name, khw->maxLength), parent, at);
    } else if (const auto *line = dynamic_cast<const my_lineedit *>(&item)) {
        add(std::make_unique<ed_lineedit>(container, record, host, name, line->maxLength, line->password), parent, at);
    } else if (dynamic_cast<const my_date *>(&item)) {
        add(std::make_unique<ed_date>(container, record, host, name), parent, at);
    } else if (const auto *number = dynamic_cast<const my_number *>(&item)) {
        // The format takes the evaluated width and decimals, plus the host's decimal character.
        const NumberFormat format{number->characters.evaluate(), number->decimals.evaluate(), number->signPlace,
                                  host.decimalCharacter()};
        add(std::make_unique<ed_number>(container, record, host, name, number->editMask(), format), parent, at);
    } else if (const auto *mask = dynamic_cast<const my_mask *>(&item)) {
        add(std::make_unique<ed_mask_editor>(container, record, host, name, mask->editMask()), parent, at);
    } else if (const auto *spin = dynamic_cast<const my_spin *>(&item)) {
        const SpinRange range{spin->digits.evaluate(), spin->minimum.evaluate(), spin->maximum.evaluate()};
        add(std::make_unique<ed_spinedit>(container, record, host, name, range), parent, at);
    } else if (const auto *check = dynamic_cast<const my_check *>(&item)) {
        add(std::make_unique<ed_check_editor>(container, record, host, name, check->caption), parent, at);
    } else if (const auto *combo = dynamic_cast<const my_combo *>(&item)) {
        add(std::make_unique<ed_combo_editor>(container, record, host, name, combo->storedValues, combo->shownTexts),
            parent, at);
    } else if (const auto *memo = dynamic_cast<const my_memo *>(&item)) {
        add(std::make_unique<ed_memo_editor>(container, record, host, name, memo->multiLine, memo->maxLength), parent, at);
    } else if (const auto *markers = dynamic_cast<const my_markedit *>(&item)) {
        QList<std::tuple<QChar, bool, QString>> codes;
        for (const MarkerCode &code : markers->codes())
            codes.append({code.code, code.repeatable, code.description});
        auto editor = std::make_unique<ed_mark_editor>(container, record, host, name, markers->markerCharacter(), codes);
        Placement markerAt = at;
        // A missing or non-positive height makes a one-line editor, 20 units scaled plus 1 pixel
        // high.
        if (item.position().height.value_or(0) <= 0) {
            // Height 0: one line, without wrapping.
            editor->memo()->setLineWrapMode(QTextEdit::NoWrap);
            editor->memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // A scroll bar would cover the one line of a long value; the line scrolls with the caret.
            editor->memo()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            markerAt.rect.setHeight(scaled(kLineHeight, host.formScale()) + 1);
        }
        add(std::move(editor), parent, markerAt);
    } else if (const auto *button = dynamic_cast<const my_button *>(&item)) {
        // The button widget is made here and handed to ed_button; the true flag marks the speed
        // button.
        auto *push = new QPushButton(button->caption, container);
        push->setDefault(button->isDefault);
        add(std::make_unique<ed_button>(container, record, host, name, push, false), parent, at);
    } else if (const auto *speed = dynamic_cast<const my_speed *>(&item)) {
        auto *tool = new QToolButton(container);
        tool->setText(speed->glyph);
        tool->setAutoRaise(true);
        add(std::make_unique<ed_button>(container, record, host, name, tool, true), parent, at);
    }
}

// A label at the item's place, in the form's font without bold.
void addLabel(my_editor &parent, QWidget *container, const QString &text, const Placement &at)
{
    auto editor = std::make_unique<ed_label>(container, parent.record(), parent.host(), text);
    editor->label()->setFont(formFont(container, parent.host(), false));
    // A label takes only its top-left from the placement and sizes itself to its text.
    editor->label()->move(at.rect.topLeft());
    editor->label()->adjustSize();
    editor->label()->show();
    parent.addChild(std::move(editor));
}

} // namespace

ed_label::ed_label(QWidget *container, my_record &record, EditorHost &host, const QString &text)
    : my_editor(container, record, host), m_label(new QLabel(text, container))
{
}

ed_label::~ed_label()
{
    // The QLabel belongs to the container, so the editor deletes it itself.
    delete m_label;
}

namespace EditorBuilder {

// x and y are the offsets accumulated from enclosing groups, in form units.
void build(const my_formular &item, my_editor &parent, QWidget *container, int x, const QString &substitutions, int y)
{
    const Placement at = placement(item, container, parent.host(), x, y);
    // Elements that build their own blocks.
    if (const auto *tabs = dynamic_cast<const my_tabs *>(&item)) {
        // Container editors build their own children, so the loop at the end is not reached for
        // them.
        parent.addChild(std::make_unique<ed_tabs>(*tabs, container, parent.record(), parent.host(), at.rect, substitutions));
        return;
    }
    if (const auto *list = dynamic_cast<const my_list *>(&item)) {
        parent.addChild(std::make_unique<ed_list>(*list, container, parent.record(), parent.host(), at.rect, substitutions));
        return;
    }
    if (const auto *table = dynamic_cast<const my_table *>(&item)) {
        parent.addChild(std::make_unique<ed_table>(*table, container, parent.record(), parent.host(), at.rect, substitutions));
        return;
    }
    if (const auto *menu = dynamic_cast<const my_menu *>(&item)) {
        parent.addChild(std::make_unique<ed_menu>(*menu, container, parent.record(), parent.host(), at.rect, substitutions));
        return;
    }
    if (const auto *form = dynamic_cast<const my_form *>(&item)) {
        // In the enclosing form the element is only its button.
        const double scale = parent.host().formScale();
        // The form element takes a 20 by 20 unit square at its top-left.
        const QRect button(at.rect.topLeft(), QSize(scaled(20, scale), scaled(20, scale)));
        parent.addChild(std::make_unique<ed_form>(*form, container, parent.record(), parent.host(), button,
                                                  FormSubstitution::apply(form->variable(), substitutions), substitutions));
        return;
    }
    if (const auto *dynamicPart = dynamic_cast<const my_dynamic *>(&item)) {
        parent.addChild(std::make_unique<ed_dynamic>(*dynamicPart, container, parent.record(), parent.host(), at.rect,
                                                     FormSubstitution::apply(item.variable(), substitutions), substitutions));
        return;
    }
    if (dynamic_cast<const my_panel *>(&item)) {
        parent.addChild(std::make_unique<ed_panel>(container, parent.record(), parent.host(),
                                                   FormSubstitution::apply(item.variable(), substitutions), at.rect));
        return;
    }
    if (dynamic_cast<const my_text *>(&item)) {
        parent.addChild(std::make_unique<ed_text>(container, parent.record(), parent.host(),
                                                  FormSubstitution::apply(item.variable(), substitutions), at.rect));
        return;
    }
    // The unsubstituted variable only decides whether the item is bound; the substituted name is
    // what gets bound.
    const QString bound = item.variable();
    if (const auto *label = dynamic_cast<const my_label *>(&item)) {
        addLabel(parent, container, label->text, at);
    } else if (const auto *number = dynamic_cast<const my_lp *>(&item)) {
        addLabel(parent, container, number->substitutedText(substitutions), at);
    } else if (!bound.isEmpty()) {
        buildBound(item, parent, container, FormSubstitution::apply(bound, substitutions), at);
    }
    // A group's children stand at its own position.
    const FormPosition position = item.position();
    // Labels and bound items recurse into their children too.
    for (const auto &child : item.children())
        build(*child, parent, container, x + position.left, substitutions, y + position.top);
}

std::function<int(const QString &)> textWidth(const QWidget *container, const EditorHost &host)
{
    // The returned function measures in form units: the pixel width is divided by the scale and
    // rounded up, so 45 pixels at 1.5 give 30 and 46 give 31. A scale of 0 or less counts as 1.
    const QFontMetrics metrics(formFont(container, host, false));
    const double scale = host.formScale() > 0 ? host.formScale() : 1.0;
    return [metrics, scale](const QString &text) { return int(std::ceil(metrics.horizontalAdvance(text) / scale)); };
}

std::unique_ptr<my_editor> buildRoot(const my_formular &root, QWidget *container, my_record &record, EditorHost &host)
{
    auto editor = std::make_unique<my_editor>(container, record, host);
    // The root starts at the origin with no substitutions.
    build(root, *editor, container, 0, QString(), 0);
    // Every form, in the edit window, the parameter window or a criterion's: Tab in form order,
    // fields named after their labels.
    FormKeyboard::arrange(*editor);
    // The caller owns the root editor and its whole tree.
    return editor;
}

} // namespace EditorBuilder
