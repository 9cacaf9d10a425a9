#pragma once

// The main window's commands that exist for the keyboard: "Zakończ", "Szukaj w indeksie" and
// "Idź do rekordu" (to the search bar's fields), the next and the previous tab, and "Pomoc" →
// "Klawiatura". Their keys are those of the table of the window's controls. The "Okno" menu also
// lists the windows that are open, to bring one forward.
#include "app/katalog/MainWindowContext.h"
#include "app/katalog/OpenWindowsMenu.h"

#include <QObject>

class KeyboardController : public QObject, public AreaController
{
public:
    explicit KeyboardController(MainWindowContext &context);

    void stateDecided(const MainWindowState &state) override;

private:
    void focusField(QWidget *field);
    void stepTab(int step);

    MainWindowContext &m_context;
    OpenWindowsMenu m_openWindows;
};
