#pragma once

#include <QString>

#include <functional>

class FileTypes;
class QWidget;
class TOknoParametrow;

// "Modyfikuj skojarzenia plików": the file-type table edited in the parameter window, over the
// form FileTypes builds. A program field's button opens a file dialog for a program.
namespace FileTypesDialog {

// Asks for a program file, preset with the current value; empty when cancelled.
using ProgramChooser = std::function<QString(const QString &current)>;

// Shows the window over the table and, when it returns values, rebuilds the table from them;
// true when it did. `chooser` replaces the file dialog (tests); `ready` is called with the window
// once its form is built, before it is shown (tests).
bool edit(FileTypes &table, QWidget *parent, ProgramChooser chooser = {},
          std::function<void(TOknoParametrow &)> ready = {});

// The file dialog for a program.
QString chooseProgram(QWidget *parent, const QString &current);

} // namespace FileTypesDialog
