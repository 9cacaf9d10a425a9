#pragma once

class QMenu;
class QMenuBar;
class QWidget;

// Keeps every item of a menu choosable by its letter: when the menu opens, the items without a
// mnemonic get one (Mnemonics::assign), so the items a catalogue adds (catalogues, reports,
// programs, kinds, tabs) have theirs as well as the fixed ones. Submenus are looked after the same
// way when they open.
namespace MenuMnemonics {

void keep(QMenu &menu);
// The menu bar's own items now, and every menu of it whenever it opens.
void keep(QMenuBar &menuBar);
// Every menu and menu bar below `window`, made by now.
void keepAllOf(QWidget &window);

// Alt pressed and released alone in the menu bar's window opens the bar's first menu, as F10
// does; the arrows go on from there and Escape leaves. (Not every style does this by itself.)
void openWithAlt(QMenuBar &menuBar);

} // namespace MenuMnemonics
