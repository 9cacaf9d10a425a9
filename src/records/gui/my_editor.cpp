/*
 * Holds a tree of editors in which each one owns its children. Each base method passes a call on
 * to the children in order; queries such as focusFirst, caret and setCaret stop at the first child
 * that answers. Subclasses override the calls their own widgets handle.
 */
#include "records/gui/my_editor.h"

my_editor::my_editor(QWidget *container, my_record &record, EditorHost &host)
    : m_container(container), m_record(record), m_host(host)
{
}

my_editor::~my_editor() = default;

my_editor *my_editor::addChild(std::unique_ptr<my_editor> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void my_editor::removeChildren()
{
    m_children.clear();
}

void my_editor::removeChildrenFrom(std::size_t index)
{
    // Children are removed from the last one back; an index at or past the count removes nothing.
    while (m_children.size() > index)
        m_children.pop_back();
}

void my_editor::refresh(const QString &name)
{
    for (const auto &child : m_children)
        child->refresh(name);
}

bool my_editor::focusFirst()
{
    for (const auto &child : m_children)
        if (child->focusFirst())
            return true;
    return false;
}

QList<QWidget *> my_editor::controls() const
{
    QList<QWidget *> all;
    for (const auto &child : m_children)
        all += child->controls();
    return all;
}

bool my_editor::hasFocus() const
{
    for (const auto &child : m_children)
        if (child->hasFocus())
            return true;
    return false;
}

bool my_editor::wheel(int notches)
{
    for (const auto &child : m_children)
        if (child->hasFocus())
            return child->wheel(notches);
    return false;
}

QString my_editor::caret() const
{
    for (const auto &child : m_children)
        if (const QString caret = child->caret(); !caret.isEmpty())
            return caret;
    return {};
}

bool my_editor::setCaret(const QString &name, int position)
{
    for (const auto &child : m_children)
        if (child->setCaret(name, position))
            return true;
    return false;
}

std::optional<QPoint> my_editor::screenPosition(const QString &name) const
{
    for (const auto &child : m_children)
        if (const auto point = child->screenPosition(name))
            return point;
    return std::nullopt;
}

void my_editor::store()
{
    // Only children that hold the focus store, so a store from the root reaches only the focused
    // editor's pending input.
    for (const auto &child : m_children)
        if (child->hasFocus())
            child->store();
}
