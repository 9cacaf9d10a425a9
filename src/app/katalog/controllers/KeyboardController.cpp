// The commands of the main window that exist for the keyboard.
#include "app/katalog/controllers/KeyboardController.h"

#include "app/katalog/CatalogueDesk.h"
#include "app/katalog/KeyboardPage.h"
#include "app/katalog/MainWindowActions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

KeyboardController::KeyboardController(MainWindowContext &context)
    : m_context(context), m_openWindows(context.windowActions(), *context.dialogParent())
{
    using A = MainWindowAction;
    const MainWindowActions &controls = context.windowActions();
    controls.onTriggered(A::Quit, this, [this] {
        // "Zakończ" closes the top-level window holding the dialog parent, which then goes through
        // that window's own close handling.
        if (QWidget *window = m_context.dialogParent())
            window->window()->close();
    });
    controls.onTriggered(A::FindInIndex, this, [this] {
        if (CatalogueDesk *desk = m_context.desk())
            focusField(desk->searchField());
    });
    controls.onTriggered(A::GoToRecord, this, [this] {
        if (CatalogueDesk *desk = m_context.desk())
            focusField(desk->goToField());
    });
    controls.onTriggered(A::NextTab, this, [this] { stepTab(1); });
    controls.onTriggered(A::PreviousTab, this, [this] { stepTab(-1); });
    controls.onTriggered(A::HelpKeyboard, this, [this] {
        KeyboardPage page(m_context.dialogParent());
        page.exec();
    });
}

void KeyboardController::stateDecided(const MainWindowState &)
{
    // The commands of the desk mean something only while a catalogue shows its tabs.
    const bool tabs = m_context.desk() && m_context.desk()->tabCount() > 0;
    for (const MainWindowAction id :
         {MainWindowAction::FindInIndex, MainWindowAction::GoToRecord, MainWindowAction::NextTab, MainWindowAction::PreviousTab})
        m_context.windowActions().action(id)->setEnabled(tabs);
}

void KeyboardController::focusField(QWidget *field)
{
    // A hidden or absent field is left alone. Focusing a field selects its text, so typing
    // replaces it; for a combo box this happens only when it is editable.
    if (!field || !field->isVisible())
        return;
    field->setFocus(Qt::ShortcutFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
        box->lineEdit()->selectAll();
}

void KeyboardController::stepTab(int step)
{
    CatalogueDesk *desk = m_context.desk();
    if (!desk || desk->tabs()->count() == 0)
        return;
    QTabWidget *tabs = desk->tabs();
    // Adding count before the modulo keeps the index non-negative and wraps both ways. For
    // example, with 3 tabs, current 0 and step -1: (0 - 1 + 3) % 3 = 2, the last tab.
    tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
}
