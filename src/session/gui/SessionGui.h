#pragma once

class QWidget;
class ProgressWindow;

// Puts the program's windows behind the session's facilities without windows.
namespace SessionGui {

// The window system's own texts (the context menus of line fields, the buttons of standard
// dialogs) in Polish, as the rest of the program speaks; left as they are when the translations
// are not installed.
void installPolishTexts();

// From now on messages and questions are shown in message windows.
void installMessageWindows();

// Creates the progress window over the main window and makes it the view of the program's long
// operations. The window belongs to its parent.
ProgressWindow *installProgressWindow(QWidget *mainWindow);

} // namespace SessionGui
