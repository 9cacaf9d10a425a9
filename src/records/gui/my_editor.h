#pragma once

#include "records/gui/EditorHost.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class my_record;

// A runtime editor of a form: built from a form item each time a record is shown, it owns the
// controls of one element inside a container, binds them to one variable of the record, and
// reports editing events to the host. The base holds the children and hands each operation on to
// them; the bound editors implement them for their own variable.
class my_editor : public QObject
{
    Q_OBJECT
public:
    my_editor(QWidget *container, my_record &record, EditorHost &host);
    ~my_editor() override;

    QWidget *container() const { return m_container; }
    my_record &record() const { return m_record; }
    EditorHost &host() const { return m_host; }
    const std::vector<std::unique_ptr<my_editor>> &children() const { return m_children; }
    my_editor *addChild(std::unique_ptr<my_editor> child);
    void removeChildren();
    // Destroys the children from this index on.
    void removeChildrenFrom(std::size_t index);

    // 0: every editor bound to the name shows the record's mark and value again, and takes the
    // focus when it can and is not read-only.
    virtual void refresh(const QString &name);
    // 1: the first editor that is not read-only takes the focus; true when one did.
    virtual bool focusFirst();
    // 2: the controls that take the focus, in order.
    virtual QList<QWidget *> controls() const;
    // 3: one of its controls has the focus.
    virtual bool hasFocus() const;
    // 4: the mouse wheel, handed to the focused editor; true when it was used.
    virtual bool wheel(int notches);
    // 5: the focused editor's variable, "|" and its caret position; empty when none has the focus.
    virtual QString caret() const;
    // 6: an editor bound to the name takes the caret position; true when one did.
    virtual bool setCaret(const QString &name, int position);
    // 7: the screen point of the top-left corner of the editor bound to the name.
    virtual std::optional<QPoint> screenPosition(const QString &name) const;
    // 8: the focused editor stores its pending input as if it were left.
    virtual void store();

private:
    QPointer<QWidget> m_container;
    my_record &m_record;
    EditorHost &m_host;
    std::vector<std::unique_ptr<my_editor>> m_children;
};
