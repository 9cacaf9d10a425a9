// The accessibility interfaces of the index browser and its cells.
#include "browse/gui/BrowserAccessibility.h"

#include "browse/CellLayout.h"
#include "browse/gui/LMBrowser.h"
#include "browse/gui/LMklatka.h"

#include <QAccessibleWidget>

namespace {

// A cell is a list item whose name is its shown text, and the name is empty for a cell without a
// key.
class CellAccessible : public QAccessibleWidget
{
public:
    explicit CellAccessible(LMklatka *cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override
    {
        const LMklatka *cell = this->cell();
        if (kind == QAccessible::Name)
            return cell->key() ? CellLayout::readableText(cell->content()) : QString();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const LMklatka *cell = this->cell();
        // Only a cell with a key can be selected. Every cell is focusable, and the focused state
        // follows the current entry while the browser has focus.
        state.selectable = cell->key().has_value();
        state.selected = cell->isSelected();
        state.focusable = true;
        state.focused = cell->isCurrentWithFocus();
        return state;
    }

private:
    LMklatka *cell() const { return static_cast<LMklatka *>(widget()); }
};

class BrowserAccessible : public QAccessibleWidget
{
public:
    explicit BrowserAccessible(LMBrowser *browser) : QAccessibleWidget(browser, QAccessible::List) {}

    QAccessibleInterface *focusChild() const override
    {
        // The current cell is the focus child, so readers follow the current entry rather than the
        // widget with keyboard focus.
        if (LMklatka *cell = static_cast<LMBrowser *>(widget())->currentCell())
            return QAccessible::queryAccessibleInterface(cell);
        return QAccessibleWidget::focusChild();
    }
};

// The factory chooses by class name and returns nullptr for any other class, which leaves that
// class to Qt's own interfaces.
QAccessibleInterface *browserInterfaces(const QString &className, QObject *object)
{
    if (className == QLatin1String("LMklatka"))
        return new CellAccessible(static_cast<LMklatka *>(object));
    if (className == QLatin1String("LMBrowser"))
        return new BrowserAccessible(static_cast<LMBrowser *>(object));
    return nullptr;
}

} // namespace

namespace BrowserAccessibility {

void install()
{
    // The static initializer runs once, so the factory is installed once however many browsers
    // call install().
    static const bool installed = [] {
        QAccessible::installFactory(browserInterfaces);
        return true;
    }();
    (void)installed;
}

} // namespace BrowserAccessibility
