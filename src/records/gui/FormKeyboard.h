#pragma once

class QWidget;
class my_editor;

// What a built form gets for the keyboard and for what reads it aloud: Tab and Shift+Tab go
// through its fields in the form's order (the editors' order, whatever order their controls were
// made in), and each field's control is named after its label (FieldLabels), its variable being
// its description.
namespace FormKeyboard {

void arrange(my_editor &root);

} // namespace FormKeyboard
