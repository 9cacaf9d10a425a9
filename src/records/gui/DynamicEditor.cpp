/*
 * Shows the entries listed in one record variable as a stack of groups inside a scroll area, each
 * group built by EditorBuilder into the area's content widget. m_entries, m_buttons and the child
 * editors run in step by index: each entry adds exactly one of each, even when it has no group or
 * no button. rebuild keeps them in step by cutting all three back to the unchanged prefix. A
 * refresh of the part's own variable queues a single rebuild, while refreshes of other names go to
 * the child editors.
 */
#include "records/gui/DynamicEditor.h"

#include "records/form/FormItems.h"
#include "records/gui/EditorBuilder.h"
#include "records/model/my_record.h"

#include <QApplication>
#include <QScrollBar>

#include <cmath>

namespace {

int scaled(int units, double scale)
{
    return int(std::lround(units * scale));
}

} // namespace

ed_dynamic::ed_dynamic(const my_dynamic &item, QWidget *container, my_record &record, EditorHost &host,
                       const QRect &rect, QString name, QString substitutions)
    : my_editor(container, record, host), m_item(item), m_name(std::move(name)), m_substitutions(std::move(substitutions)),
      m_box(new QScrollArea(container)), m_content(new QWidget)
{
    m_box->setGeometry(rect);
    m_box->setWidget(m_content);
    m_box->setWidgetResizable(false);
    m_box->setFocusPolicy(Qt::StrongFocus);
    m_box->show();
    // The host learns of the part, under its substituted variable name, before the first rebuild.
    host.editorEvent(EditorHost::Event::Built, record, m_name);
    rebuild();
}

ed_dynamic::~ed_dynamic()
{
    removeChildren();
    delete m_box.data();
}

// Items are taken three at a time, and a trailing group of fewer than three is dropped.
// "A|1|U|B|2|" splits into six items, giving A/1/U and B/2 with an empty mark. An empty value
// gives no entries.
std::vector<ed_dynamic::Entry> ed_dynamic::readEntries(const QString &value)
{
    std::vector<Entry> entries;
    const QStringList items = value.split(u'|');
    for (qsizetype i = 0; i + 2 < items.size(); i += 3)
        entries.push_back({items[i], items[i + 1], items[i + 2], 0, 0});
    return entries;
}

const my_formular *ed_dynamic::groupOf(const QString &caseValue) const
{
    // A case value picks the child at its own index in caseValues. An unknown case, or an index
    // past the children, gives no group.
    const qsizetype index = m_item.caseValues.indexOf(caseValue);
    return index >= 0 && std::size_t(index) < m_item.children().size() ? m_item.children()[std::size_t(index)].get() : nullptr;
}

QToolButton *ed_dynamic::deleteButton(std::size_t entry) const
{
    return entry < m_buttons.size() ? m_buttons[entry].data() : nullptr;
}

void ed_dynamic::rebuild()
{
    // The flag is cleared first, so a refresh arriving during this rebuild can queue another one.
    m_rebuildPending = false;
    const double scale = host().formScale();
    std::vector<Entry> wanted = readEntries(record().get_value(m_name));

    // The leading entries that did not change stay as they are.
    std::size_t kept = 0;
    // Entry equality ignores y and height, so only the case, occurrence and mark decide what is
    // kept.
    while (kept < wanted.size() && kept < m_entries.size() && wanted[kept] == m_entries[kept])
        ++kept;
    // New entries start at the top of the first changed old entry, or 1 unit below the last kept
    // one, or at 0. Old entries at y 0 with height 40 and at y 41 with height 30 give 41 when the
    // second changed, and 72 when only a third is added.
    int y = 0;
    if (kept < m_entries.size())
        y = m_entries[kept].y;
    else if (!m_entries.empty())
        y = m_entries.back().y + m_entries.back().height + 1;
    removeChildrenFrom(kept);
    for (std::size_t i = kept; i < m_buttons.size(); ++i)
        delete m_buttons[i].data();
    m_buttons.resize(kept);
    m_entries.resize(kept);

    my_editor *firstBuilt = nullptr;
    for (std::size_t i = kept; i < wanted.size(); ++i) {
        Entry entry = wanted[i];
        entry.y = y;
        // A group editor is added for every entry, even one with no block, so child indexes match
        // entry indexes.
        auto group = std::make_unique<my_editor>(m_content, record(), host());
        int height = 0;
        if (const my_formular *block = groupOf(entry.caseValue)) {
            const QString substitutions = FormSubstitution::extended(m_substitutions, m_item.controlVariable, entry.occurrence);
            // The block is built at offset y with the control variable standing for the entry's
            // occurrence.
            EditorBuilder::build(*block, *group, m_content, 0, substitutions, y);
            // The entry's height is the block's bottom edge in form units, or 0 when it has no
            // block.
            height = block->bottomEdge();
            ++m_builtEntries;
            if (!firstBuilt)
                firstBuilt = group.get();
        }
        QPointer<QToolButton> button;
        if (entry.mark == QLatin1String("U")) {
            // An entry with a button is at least 22 high. The button spans 40 to 20 units in from
            // the part's width and ends at the entry's bottom, with the width taken as 0 when it
            // is missing.
            height = std::max(height, 22);
            button = new QToolButton(m_content);
            button->setIcon(QIcon(host().picture(QStringLiteral("usun.bmp"))));
            button->setGeometry(scaled(m_item.position().width.value_or(0) - 40, scale), scaled(y + height - 20, scale),
                                scaled(20, scale), scaled(20, scale));
            const QString action = QStringLiteral("HELP.") + m_name + u'.' + entry.caseValue + u'.' + entry.occurrence;
            connect(button, &QToolButton::clicked, this, [this, action] {
                m_box->setFocus(Qt::OtherFocusReason);
                host().editorEvent(EditorHost::Event::Action, record(), action);
            });
            button->show();
        }
        entry.height = height;
        addChild(std::move(group));
        // A null pointer is stored for entries without a button, so m_buttons stays aligned.
        m_buttons.push_back(button);
        m_entries.push_back(entry);
        // The entries are 1 unit apart. y stays in form units, and build does the scaling.
        y += height + 1;
    }
    const QRect used = m_content->childrenRect();
    // The content is at least as wide as the viewport and as tall as its children.
    m_content->resize(std::max(used.right() + 1, m_box->viewport()->width()), used.bottom() + 1);

    // The first entry built takes the focus, and the box shows it.
    if (firstBuilt && firstBuilt->focusFirst()) {
        if (QWidget *focused = QApplication::focusWidget())
            m_box->ensureWidgetVisible(focused);
    }
}

void ed_dynamic::refresh(const QString &name)
{
    if (name != m_name) {
        my_editor::refresh(name);
        return;
    }
    m_box->setFocus(Qt::OtherFocusReason);
    // Several refreshes in one event give a single rebuild.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued, so the rebuild runs after the current event has finished.
    QMetaObject::invokeMethod(this, &ed_dynamic::rebuild, Qt::QueuedConnection);
}

std::optional<QPoint> ed_dynamic::screenPosition(const QString &name) const
{
    if (name == m_name && m_box)
        return m_box->mapToGlobal(QPoint(0, 0));
    return my_editor::screenPosition(name);
}

bool ed_dynamic::wheel(int notches)
{
    if (my_editor::wheel(notches))
        return true;
    QScrollBar *bar = m_box->verticalScrollBar();
    // Each notch moves 20 form units, upward for a positive count: at scale 1.5, 2 notches move 60
    // pixels. The wheel is always consumed here.
    bar->setValue(bar->value() - notches * scaled(20, host().formScale()));
    return true;
}
