#pragma once

#include "records/model/my_record.h"

#include <QString>
#include <QStringList>

#include <optional>

// The texts and choices of the record edit window that need no window: a tab's caption, the
// events of the function keys, the scales, the panes' contents and the questions asked.
namespace EditRules {

// "Rekord", "Import" or "Nowy", a blank, and the identifier or import name in double quotes.
QString tabCaption(const QString &identifier, const QString &importName);
// A tab holds a record not yet saved when it has no import name or one other than its identifier.
bool isNewRecord(const QString &identifier, const QString &importName);

// The event of a function key (a Qt key code and modifiers as Qt gives them) for the focused
// variable: "#F5_…", "#CTRLF5_…", "#ALTF5_…", "#SHIFTF5_…". F1 alone is help and sends none;
// keys other than F1 to F12 send none either.
std::optional<QString> functionKeyEvent(int key, int modifiers, const QString &focusedVariable);

// The scale items of "Zmień skalę formularza" and their factors.
struct Scale {
    QString caption;
    double factor;
};
const std::vector<Scale> &scales();
// The height of a form's base font at a scale: minus the scale times 9.45, rounded.
int tabFontHeight(double scale);

// One line per error, each message up to its first ESC.
QString errorPaneText(const my_record &record);
// The help text split at CR, trailing blanks of each line dropped; none when it is empty.
QStringList helpPaneLines(const QString &help);

// Alt+T: the variables changed since the record was opened.
QString changedSummary(const QString &identifier, const my_record &record);

QString closeQuestion(const QString &caption);
// "Usuń" on a new record's tab that holds what the cataloguer typed.
QString discardNewQuestion(const QString &caption);
QString deleteQuestion();
QString deleteQuestion(const QString &number);
QString savedMessage(const QString &number);

// The event every open tab hears after a save ("MESSAGE#" + number) and a delete ("MESSAGE-").
QString savedEvent(const QString &number);
QString deletedEvent(const QString &number);

// The first variable of the record an error's field spec names ("*" names the first variable).
QString firstVariableOf(const my_record &record, const QString &fieldSpec);

// How the messages name a tab's record: "rekord U12", or for one not yet saved "nowy rekord" with
// its title (subfield a of 245, else its first subfield), which is what the cataloguer can look for
// in the catalogue.
QString recordNamed(const QString &identifier, bool isNew, const my_record &record);
// The connection broke while a save was under way, before its answer came: the save is not sent
// again by itself, since the server may have stored it; the cataloguer is told what to check.
QString unknownSaveResult(const QString &recordNamed, bool isNew);

// The error of a field with subfields whose value begins with text without a code ("250 Wyd. 2"
// typed without "^a"), or none. `code` is the code the field's first subfield would have.
std::optional<QString> unmarkedTextError(const QString &name, const QString &value, QChar marker, QChar code);

} // namespace EditRules
