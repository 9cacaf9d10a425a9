/*
 * Implements the parsed form tree. Each item turns its stored coordinate expressions into a
 * FormPosition, reports its kind name and bound variable, and computes its right and bottom edges;
 * a plain group does this by recursing over the children it owns. Variable names and texts are
 * rewritten through FormSubstitution's "|"-separated pair lists. Lists, tables, tabs and dynamic
 * parts derive row heights, columns, pages or cases from their expressions and definition texts.
 * The no-argument position() and the edge methods evaluate against HeightSymbolScope::current(),
 * so their results depend on the height symbol's value at the time of the call.
 */
#include "records/form/FormItems.h"

#include <algorithm>

namespace {

using Kind = FormExpression::Kind;

// Short helper for the literal operands of the row-height formulas built below.
FormExpression constant(int value)
{
    return FormExpression::constant(value);
}

} // namespace

// ---- my_formular

my_formular::my_formular(FormExpression left, FormExpression top) : m_left(std::move(left)), m_top(std::move(top)) {}

my_formular::~my_formular() = default;

// Subclasses override this with their own class name; plain groups, tab pages and dynamic cases
// are created as my_formular and so report "my_formular".
QString my_formular::kindName() const
{
    return QStringLiteral("my_formular");
}

// A plain group binds no variable; bound_item overrides this with its stored name.
QString my_formular::variable() const
{
    return {};
}

// The base binds nothing itself, so it only gathers its children's names, depth first; bound_item
// puts its own name in front of these.
QStringList my_formular::variableNames(const QString &substitutions) const
{
    QStringList names;
    for (const auto &child : m_children)
        names += child->variableNames(substitutions);
    return names;
}

QList<const my_formular *> my_formular::items() const
{
    // Starting the list with this item makes the walk pre-order: a group holding a label and then
    // a field yields [group, label, field].
    QList<const my_formular *> result{this};
    for (const auto &child : m_children)
        result += child->items();
    return result;
}

namespace {

// Used as the default height of a sized control without a height, as the height of an empty group,
// for a marker field of height 0, and for both sides of a subform's button.
constexpr int kOneLine = 20; // the height of one-line controls, in form units

} // namespace

// The presence of a width expression marks a control: a negative width counts as 0, so the edge is
// never left of p.left. Otherwise the item is treated as a group whose edge is the farthest child
// edge shifted by p.left, because children stand in the group's coordinates. For example, a group
// at left 10 whose children end at 30 and 50 gives 60, and a childless group gives its own left.
int my_formular::rightEdge(const TextWidth &textWidth) const
{
    const FormPosition p = position();
    if (p.width)
        return p.left + std::max(0, *p.width);
    int right = p.left;
    for (const auto &child : m_children)
        right = std::max(right, p.left + child->rightEdge(textWidth));
    return right;
}

// The control/group choice depends on the width, not the height: a control with a width but no
// height is one line, top + 20, and a negative height counts as 0. An item with a height but no
// width falls through to the group rules. A childless group is also taken to be one line high.
int my_formular::bottomEdge() const
{
    const FormPosition p = position();
    if (p.width)
        return p.top + (p.height ? std::max(0, *p.height) : kOneLine);
    if (m_children.empty())
        return p.top + kOneLine;
    int bottom = p.top;
    for (const auto &child : m_children)
        bottom = std::max(bottom, p.top + child->bottomEdge());
    return bottom;
}

// Labels carry no width expression, so the edge comes from measuring the text through the caller's
// TextWidth.
int my_label::rightEdge(const TextWidth &textWidth) const
{
    return position().left + textWidth(text);
}

// Measures the text as written, placeholders included, not substitutedText.
int my_lp::rightEdge(const TextWidth &textWidth) const
{
    return position().left + textWidth(text);
}

// A missing, zero or negative height all mean one line (top + 20); unlike the base rule, a
// negative height does not collapse to 0.
int my_markedit::bottomEdge() const
{
    const FormPosition p = position();
    return p.top + (p.height.value_or(0) > 0 ? *p.height : kOneLine);
}

// The picture form falls back to the base rule, using its width or its children; the caption form
// measures captionOrPicture.
int my_menu::rightEdge(const TextWidth &textWidth) const
{
    return picture ? my_formular::rightEdge(textWidth) : position().left + textWidth(captionOrPicture);
}

// The subform's own right and bottom extent is ignored here: in the enclosing form it takes only a
// 20 by 20 button at (left, top).
int my_form::rightEdge(const TextWidth &) const
{
    return position().left + kOneLine;
}

int my_form::bottomEdge() const
{
    return position().top + kOneLine;
}

// Reads the height symbol's value at the moment of the call, so the same item can report different
// positions at different times.
FormPosition my_formular::position() const
{
    return position(HeightSymbolScope::current());
}

// A width or height is set only when the item has an expression for it; rightEdge and bottomEdge
// depend on that distinction.
FormPosition my_formular::position(int heightSymbol) const
{
    FormPosition p;
    p.left = m_left.evaluate(heightSymbol);
    p.top = m_top.evaluate(heightSymbol);
    if (m_width)
        p.width = m_width->evaluate(heightSymbol);
    if (m_height)
        p.height = m_height->evaluate(heightSymbol);
    return p;
}

// One-line controls pass only a width, which leaves the height unset.
void my_formular::setExtent(FormExpression width, std::optional<FormExpression> height)
{
    m_width = std::move(width);
    m_height = std::move(height);
}

QString act_formular::kindName() const
{
    return QStringLiteral("act_formular");
}

// ---- substitution

QString FormSubstitution::apply(const QString &name, const QString &substitutions)
{
    // The list is split on "|" and read as (placeholder, replacement) pairs. Because of the i + 1
    // bound, the empty piece after the final "|" and any unpaired tail are skipped. Empty
    // placeholders are skipped as well. Pairs apply in order, so a later pair sees the earlier
    // replacements. For example, "#|3|" splits into ["#", "3", ""] and turns "X#" into "X3".
    QString result = name;
    const QStringList parts = substitutions.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            result.replace(parts[i], parts[i + 1]);
    return result;
}

QString FormSubstitution::extended(const QString &substitutions, const QString &placeholder, const QString &replacement)
{
    // Each pair is terminated by "|", matching the split in apply: extending "" with "#" and "1"
    // gives "#|1|". A placeholder or replacement containing "|" would shift every later pair.
    return substitutions + placeholder + u'|' + replacement + u'|';
}

// ---- bound items

bound_item::bound_item(QString variable, FormExpression left, FormExpression top)
    : my_formular(std::move(left), std::move(top)), m_variable(std::move(variable))
{
}

// Returned as written; callers apply the substitution list themselves, as variableNames does.
QString bound_item::variable() const
{
    return m_variable;
}

QStringList bound_item::variableNames(const QString &substitutions) const
{
    // Puts the item's own substituted name first, then the names its children bind.
    return QStringList{FormSubstitution::apply(m_variable, substitutions)} + my_formular::variableNames(substitutions);
}

my_label::my_label(QString text_, FormExpression left, FormExpression top)
    : my_formular(std::move(left), std::move(top)), text(std::move(text_))
{
}

QString my_label::kindName() const
{
    return QStringLiteral("my_label");
}

my_lp::my_lp(QString text_, FormExpression left, FormExpression top)
    : my_formular(std::move(left), std::move(top)), text(std::move(text_))
{
}

QString my_lp::kindName() const
{
    return QStringLiteral("my_lp");
}

QString my_lp::substitutedText(const QString &substitutions) const
{
    return FormSubstitution::apply(text, substitutions);
}

my_text::my_text(QString variable, FormExpression left, FormExpression top, FormExpression width, FormExpression height)
    : bound_item(std::move(variable), std::move(left), std::move(top))
{
    // The extent is set in the body because the width and height members are private to
    // my_formular, whose constructor takes only left and top.
    setExtent(std::move(width), std::move(height));
}

QString my_text::kindName() const
{
    return QStringLiteral("my_text");
}

my_panel::my_panel(QString variable, FormExpression left, FormExpression top, FormExpression width, FormExpression height)
    : bound_item(std::move(variable), std::move(left), std::move(top))
{
    setExtent(std::move(width), std::move(height));
}

QString my_panel::kindName() const
{
    return QStringLiteral("my_panel");
}

my_lineedit::my_lineedit(QString variable, int maxLength_, bool password_, FormExpression left, FormExpression top,
                         FormExpression width)
    : bound_item(std::move(variable), std::move(left), std::move(top)), maxLength(maxLength_), password(password_)
{
    // No height is given, so the field is one line high for bottomEdge.
    setExtent(std::move(width));
}

QString my_lineedit::kindName() const
{
    return QStringLiteral("my_lineedit");
}

// A dictionary field is a plain line edit with unlimited length (0) and no password hiding.
my_KHW::my_KHW(QString variable, FormExpression left, FormExpression top, FormExpression width)
    : my_lineedit(std::move(variable), 0, false, std::move(left), std::move(top), std::move(width))
{
}

QString my_KHW::kindName() const
{
    return QStringLiteral("my_KHW");
}

my_mask::my_mask(QString variable, QString mask_, FormExpression left, FormExpression top, FormExpression width)
    : bound_item(std::move(variable), std::move(left), std::move(top)), mask(std::move(mask_))
{
    setExtent(std::move(width));
}

QString my_mask::kindName() const
{
    return QStringLiteral("my_mask");
}

QString my_mask::editMask() const
{
    return mask;
}

// Uses the fixed kMask, which my_mask::editMask returns unchanged.
my_date::my_date(QString variable, FormExpression left, FormExpression top, FormExpression width)
    : my_mask(std::move(variable), QString::fromLatin1(kMask), std::move(left), std::move(top), std::move(width))
{
}

QString my_date::kindName() const
{
    return QStringLiteral("my_date");
}

// The base mask stays empty; editMask below builds the mask from characters and decimals each time
// it is called.
my_number::my_number(QString variable, FormExpression characters_, FormExpression decimals_, bool signPlace_,
                     FormExpression left, FormExpression top, FormExpression width)
    : my_mask(std::move(variable), QString(), std::move(left), std::move(top), std::move(width)),
      characters(std::move(characters_)), decimals(std::move(decimals_)), signPlace(signPlace_)
{
}

QString my_number::kindName() const
{
    return QStringLiteral("my_number");
}

QString my_number::editMask() const
{
    // Widths beyond any real field are held back so that a careless description cannot ask for
    // a mask of a billion characters.
    constexpr int kLongest = 1000;
    // Both counts are clamped to 0..1000, so negative or oversized expression values cannot
    // produce a negative or huge repeat count.
    const int total = std::clamp(characters.evaluate(), 0, kLongest);
    const int fraction = std::clamp(decimals.evaluate(), 0, kLongest);
    QString result = signPlace ? QStringLiteral("#") : QString();
    // The digit count excludes the sign place and, when there are decimals, the separator. For
    // characters 8, decimals 2 and a sign place: nines = 8 − 1 − 1 = 6 and whole = 4, which gives
    // "#9999,99;0; ", eight characters before the suffix. If decimals exceed the available nines,
    // whole becomes 0 but every decimal digit is still written.
    const int nines = std::max(0, total - int(result.size()) - (fraction > 0 ? 1 : 0));
    const int whole = std::max(0, nines - fraction);
    result += QString(whole, u'9');
    if (fraction > 0)
        result += u',' + QString(fraction, u'9');
    return result + QStringLiteral(";0; ");
}

my_spin::my_spin(QString variable, FormExpression digits_, FormExpression minimum_, FormExpression maximum_,
                 FormExpression left, FormExpression top, FormExpression width)
    : bound_item(std::move(variable), std::move(left), std::move(top)), digits(std::move(digits_)),
      minimum(std::move(minimum_)), maximum(std::move(maximum_))
{
    setExtent(std::move(width));
}

QString my_spin::kindName() const
{
    return QStringLiteral("my_spin");
}

my_check::my_check(QString variable, QString caption_, FormExpression left, FormExpression top, FormExpression width)
    : bound_item(std::move(variable), std::move(left), std::move(top)), caption(std::move(caption_))
{
    setExtent(std::move(width));
}

QString my_check::kindName() const
{
    return QStringLiteral("my_check");
}

my_memo::my_memo(QString variable, bool multiLine_, int maxLength_, FormExpression left, FormExpression top,
                 FormExpression width, FormExpression height)
    : bound_item(std::move(variable), std::move(left), std::move(top)), multiLine(multiLine_), maxLength(maxLength_)
{
    setExtent(std::move(width), std::move(height));
}

QString my_memo::kindName() const
{
    return QStringLiteral("my_memo");
}

my_markedit::my_markedit(QString variable, QString definition_, FormExpression left, FormExpression top,
                         FormExpression width, FormExpression height)
    : bound_item(std::move(variable), std::move(left), std::move(top)), definition(std::move(definition_))
{
    setExtent(std::move(width), std::move(height));
}

QString my_markedit::kindName() const
{
    return QStringLiteral("my_markedit");
}

QChar my_markedit::markerCharacter() const
{
    // Only the first character of the first "|" section is used; an empty definition or an empty
    // first section gives '^'.
    const QString first = definition.section(u'|', 0, 0);
    return first.isEmpty() ? QChar(u'^') : first[0];
}

QList<MarkerCode> my_markedit::codes() const
{
    // Item 0 is the marker character, so pairs start at index 1, and an unpaired last item is
    // ignored. For example, "^|a|Title|bb|Note" gives code a "Title" and a repeatable code b
    // "Note*". The display character is always the code character.
    const QStringList parts = definition.split(u'|');
    QList<MarkerCode> result;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        const QString &item = parts[i];
        if (item.isEmpty())
            continue; // a pair without a code offers nothing
        MarkerCode code;
        code.code = item[0];
        code.display = item[0];
        code.repeatable = item.size() > 1;
        code.description = parts[i + 1] + (code.repeatable ? QStringLiteral("*") : QString());
        result.append(code);
    }
    return result;
}

my_combo::my_combo(QString variable, QStringList storedValues_, QStringList shownTexts_, FormExpression left,
                   FormExpression top, FormExpression width)
    : bound_item(std::move(variable), std::move(left), std::move(top)), storedValues(std::move(storedValues_)),
      shownTexts(std::move(shownTexts_))
{
    setExtent(std::move(width));
}

QString my_combo::kindName() const
{
    return QStringLiteral("my_combo");
}

my_combo::ValueList my_combo::parseValueList(const QString &variable, const QString &definition)
{
    ValueList list;
    // An empty definition still yields one entry, an empty stored value shown as "*", together
    // with a problem message naming the variable, so the combo is never left without entries.
    if (definition.isEmpty()) {
        list.stored = QStringList{QString()};
        list.shown = QStringList{QStringLiteral("*")};
        list.problem = QStringLiteral("Brak listy wartości pola ") + variable;
        return list;
    }
    QStringList items = definition.split(u'|');
    // The "|" after the last item ends it; it does not start another.
    if (items.size() > 1 && items.last().isEmpty())
        items.removeLast();
    // Each pass appends exactly one stored and one shown text, which keeps the two lists the same
    // length. "~" becomes "|" because "|" itself separates the items. An odd count leaves the last
    // value without a shown text; it gets "*" and a problem message. Only one trailing empty item
    // is removed, so "A|Alpha|B||" gives shown texts "Alpha" and "*" without a problem.
    for (qsizetype i = 0; i < items.size(); i += 2) {
        QString stored = items[i];
        list.stored.append(stored.replace(u'~', u'|'));
        if (i + 1 < items.size()) {
            list.shown.append(items[i + 1].isEmpty() ? QStringLiteral("*") : items[i + 1]);
        } else {
            list.shown.append(QStringLiteral("*"));
            list.problem = QStringLiteral("Błąd pola COMBO: ") + variable;
        }
    }
    return list;
}

my_button::my_button(QString name, QString caption_, bool isDefault_, FormExpression left, FormExpression top,
                     FormExpression width, FormExpression height)
    : bound_item(std::move(name), std::move(left), std::move(top)), caption(std::move(caption_)), isDefault(isDefault_)
{
    setExtent(std::move(width), std::move(height));
}

QString my_button::kindName() const
{
    return QStringLiteral("my_button");
}

my_speed::my_speed(QString name, QString glyph_, FormExpression left, FormExpression top, FormExpression width,
                   FormExpression height)
    : bound_item(std::move(name), std::move(left), std::move(top)), glyph(std::move(glyph_))
{
    setExtent(std::move(width), std::move(height));
}

QString my_speed::kindName() const
{
    return QStringLiteral("my_speed");
}

my_menu::my_menu(QString definition_, QString captionOrPicture_, bool picture_, FormExpression left,
                 FormExpression top, FormExpression width, FormExpression height)
    : my_formular(std::move(left), std::move(top)), definition(std::move(definition_)),
      captionOrPicture(std::move(captionOrPicture_)), picture(picture_)
{
    setExtent(std::move(width), std::move(height));
}

QString my_menu::kindName() const
{
    return QStringLiteral("my_menu");
}

my_list::my_list(QString placeholder_, FormExpression rows_, FormExpression left, FormExpression top,
                 FormExpression width, FormExpression height)
    : my_formular(std::move(left), std::move(top)), placeholder(std::move(placeholder_)), rows(std::move(rows_))
{
    setExtent(std::move(width), std::move(height));
}

QString my_list::kindName() const
{
    return QStringLiteral("my_list");
}

FormExpression my_list::rowHeight() const
{
    // The result is kept as an expression so that it is evaluated later with the height symbol in
    // force. It dereferences the height, which the constructor always sets. Height 100 and 5 rows
    // give 100 ÷ 5 − 1 = 19.
    return FormExpression::binary(Kind::Difference, FormExpression::binary(Kind::Quotient, *height(), rows), constant(1));
}

my_table::my_table(QString placeholder_, FormExpression rows_, QString columnLayout_, FormExpression left,
                   FormExpression top, FormExpression width, FormExpression height)
    : my_formular(std::move(left), std::move(top)), placeholder(std::move(placeholder_)), rows(std::move(rows_)),
      columnLayout(std::move(columnLayout_))
{
    setExtent(std::move(width), std::move(height));
}

QString my_table::kindName() const
{
    return QStringLiteral("my_table");
}

// Only the column templates are listed; the table's children are not visited.
QStringList my_table::variableNames(const QString &substitutions) const
{
    QStringList names;
    for (const TableColumn &column : columns())
        names.append(FormSubstitution::apply(column.variableTemplate, substitutions));
    return names;
}

QList<TableColumn> my_table::columns() const
{
    // A group needs at least three items (width, caption, template), and a missing fourth item
    // becomes empty. A width that does not parse as a number becomes 0 through toInt. For example,
    // "40|Name|n#|x|60|Date|d#" gives two columns, the second with an empty fourth item.
    const QStringList items = columnLayout.split(u'|');
    QList<TableColumn> result;
    for (qsizetype i = 0; i + 2 < items.size(); i += 4) {
        TableColumn column;
        column.width = items[i].trimmed().toInt();
        column.caption = items[i + 1];
        column.variableTemplate = items[i + 2];
        column.unused = i + 3 < items.size() ? items[i + 3] : QString();
        result.append(column);
    }
    return result;
}

FormExpression my_table::rowHeight() const
{
    // With height 100 and 4 rows this evaluates to 100 ÷ 5 = 20, one share of it going to the
    // header.
    return FormExpression::binary(Kind::Quotient, *height(), FormExpression::binary(Kind::Sum, rows, constant(1)));
}

my_tabs::my_tabs(FormExpression left, FormExpression top, FormExpression width, FormExpression height)
    : my_formular(std::move(left), std::move(top))
{
    setExtent(std::move(width), std::move(height));
}

QString my_tabs::kindName() const
{
    return QStringLiteral("my_tabs");
}

// The caption and the page are appended together, so page i belongs to caption i as long as no
// other children are added to the tabs item.
my_formular *my_tabs::addPage(const QString &caption)
{
    captions.append(caption);
    return add<my_formular>();
}

my_form::my_form(QString variable, QString caption_, QString glyph_, FormExpression left, FormExpression top,
                 FormExpression right_, FormExpression bottom_)
    : bound_item(std::move(variable), left, top), caption(std::move(caption_)), glyph(std::move(glyph_)),
      right(std::move(right_)), bottom(std::move(bottom_))
{
    // left and top were copied rather than moved into the base, so they are still valid here. The
    // extent is right − left by bottom − top; edges 10 and 210 give a width of 200.
    setExtent(FormExpression::binary(Kind::Difference, right, left), FormExpression::binary(Kind::Difference, bottom, top));
}

QString my_form::kindName() const
{
    return QStringLiteral("my_form");
}

my_dynamic::my_dynamic(QString variable, QString controlVariable_, FormExpression left, FormExpression top,
                       FormExpression width, FormExpression height)
    : bound_item(std::move(variable), std::move(left), std::move(top)), controlVariable(std::move(controlVariable_))
{
    setExtent(std::move(width), std::move(height));
}

QString my_dynamic::kindName() const
{
    return QStringLiteral("my_dynamic");
}

// Like addPage, this keeps caseValues and the children index-aligned: case i owns child i.
my_formular *my_dynamic::addCase(const QString &caseValue)
{
    caseValues.append(caseValue);
    return add<my_formular>();
}
