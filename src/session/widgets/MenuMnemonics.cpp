// Mnemonics for menus whose items change while the program runs.
#include "session/widgets/MenuMnemonics.h"

#include "session/widgets/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace {

// Dynamic-property names marking a menu already hooked and a menu bar already watched, so that
// repeated keep or openWithAlt calls on the same object do nothing.
const char *const kKept = "katalogMnemonicsKept";
const char *const kAltWatched = "katalogAltWatched";

// Only visible, non-separator actions take part, so hidden items neither take a letter nor get
// one; items, captions and marked stay index-aligned, and setText runs only where assign changed
// the caption.
void assignTo(const QList<QAction *> &actions)
{
    QList<QAction *> items;
    QStringList captions;
    for (QAction *action : actions)
        if (!action->isSeparator() && action->isVisible()) {
            items.append(action);
            captions.append(action->text());
        }
    const QStringList marked = Mnemonics::assign(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (marked[i] != captions[i])
            items[i]->setText(marked[i]);
}

// Watches the keys of one window for Alt pressed and released with nothing between.
class AltWatcher : public QObject
{
public:
    // Filters the whole application, because key events go to whichever widget has focus; parented
    // to the bar, so it is deleted with it.
    explicit AltWatcher(QMenuBar &menuBar) : QObject(&menuBar), m_menuBar(menuBar) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A click or a focus change between Alt's press and release disarms, so Alt used for
        // something else opens nothing.
        if (type == QEvent::MouseButtonPress || type == QEvent::FocusOut) {
            m_armed = false;
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Keys of other windows, or keys pressed while a popup is open, are let through untouched.
        if (!widget || widget->window() != m_menuBar.window() || QApplication::activePopupWidget())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        if (type == QEvent::KeyPress) {
            // The platform may or may not count Alt itself among the modifiers of its own press.
            m_armed = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        // exchange disarms on every Alt release, so one press opens at most once; returning true
        // consumes the release once the first usable menu is made active.
        if (key->key() == Qt::Key_Alt && std::exchange(m_armed, false) && m_menuBar.isEnabled() && !m_menuBar.activeAction()) {
            for (QAction *menu : m_menuBar.actions())
                if (menu->isVisible() && menu->isEnabled() && menu->menu()) {
                    m_menuBar.setActiveAction(menu);
                    return true;
                }
        }
        return false;
    }

private:
    QMenuBar &m_menuBar;
    bool m_armed = false;
};

} // namespace

namespace MenuMnemonics {

void openWithAlt(QMenuBar &menuBar)
{
    if (menuBar.property(kAltWatched).toBool())
        return;
    menuBar.setProperty(kAltWatched, true);
    new AltWatcher(menuBar);
}

void keep(QMenu &menu)
{
    if (menu.property(kKept).toBool())
        return;
    menu.setProperty(kKept, true);
    QMenu *shown = &menu;
    // Connected once per menu because of kKept; submenus are kept at each opening, since items
    // with submenus can be added after the parent was kept.
    QObject::connect(shown, &QMenu::aboutToShow, shown, [shown] {
        const QList<QAction *> actions = shown->actions();
        assignTo(actions);
        for (QAction *action : actions)
            if (QMenu *submenu = action->menu())
                keep(*submenu);
    });
}

void keep(QMenuBar &menuBar)
{
    // The bar's own captions are assigned once, now; its menus get theirs each time they open.
    assignTo(menuBar.actions());
    for (QAction *action : menuBar.actions())
        if (QMenu *menu = action->menu())
            keep(*menu);
}

void keepAllOf(QWidget &window)
{
    for (QMenuBar *bar : window.findChildren<QMenuBar *>())
        keep(*bar);
    for (QMenu *menu : window.findChildren<QMenu *>())
        keep(*menu);
}

} // namespace MenuMnemonics
