#pragma once

#include "records/gui/my_editor.h"

#include <functional>
#include <memory>

class my_formular;
#include <QLabel>

// Builds the runtime editors of a form over a record: each item makes the editor of its element
// inside the container, at (x offset + its left, y offset + its top) times the host's scale,
// with its bound name substituted, and then its children at its own position.
namespace EditorBuilder {

// The root editor of a whole form, with every editor below it built and bound.
std::unique_ptr<my_editor> buildRoot(const my_formular &root, QWidget *container, my_record &record, EditorHost &host);

// The editors of one item and the items below it, added under `parent`.
void build(const my_formular &item, my_editor &parent, QWidget *container, int x, const QString &substitutions, int y);

// How wide a text of the form's labels stands, in form units, for the items' edges.
std::function<int(const QString &)> textWidth(const QWidget *container, const EditorHost &host);

} // namespace EditorBuilder

// LABEL and NO: a plain label, not bold.
class ed_label : public my_editor
{
    Q_OBJECT
public:
    ed_label(QWidget *container, my_record &record, EditorHost &host, const QString &text);
    ~ed_label() override;
    QLabel *label() const { return m_label; }

private:
    QPointer<QLabel> m_label;
};
