// Tab order and accessible names of a built form.
#include "records/gui/FormKeyboard.h"

#include "records/editing/FieldLabels.h"
#include "records/gui/FieldEditors.h"

#include <QLabel>

namespace FormKeyboard {

namespace {

// `formLabels`: the texts of every label of the form, where a field's tag is looked for (the
// label of a repeated field stands outside the list that holds its occurrences).
void nameFields(const my_editor &editor, const QStringList &formLabels)
{
    for (const std::unique_ptr<my_editor> &child : editor.children()) {
        nameFields(*child, formLabels);
        const auto *bound = dynamic_cast<const bound_editor *>(child.get());
        QWidget *control = bound ? bound->control() : nullptr;
        if (!control || !control->parentWidget())
            continue;
        control->setAccessibleDescription(bound->name());
        if (!control->accessibleName().isEmpty())
            continue;
        std::vector<QRect> places;
        QStringList texts;
        for (const QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (!label->text().trimmed().isEmpty()) {
                places.push_back(label->geometry());
                texts.append(label->text());
            }
        const QString byTag = FieldLabels::nameFor(bound->name(), QRect(), {}, formLabels);
        control->setAccessibleName(byTag != bound->name() ? byTag
                                                          : FieldLabels::nameFor(bound->name(), control->geometry(), places, texts));
    }
}

} // namespace

void arrange(my_editor &root)
{
    QWidget *previous = nullptr;
    for (QWidget *control : root.controls()) {
        if (!control || control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous && previous->window() == control->window())
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    QStringList formLabels;
    if (QWidget *form = root.container())
        for (const QLabel *label : form->findChildren<QLabel *>())
            formLabels.append(label->text());
    nameFields(root, formLabels);
}

} // namespace FormKeyboard
