#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one way the program tells the user something or asks a question: a small modal window with
// an icon, the text and a row (or grid) of buttons. It may be called from any thread; the window
// is always shown by the main thread, one at a time, and the caller waits for the answer.
namespace Messages {

// The answers, as the buttons give them.
constexpr int kOk = 1;
constexpr int kCancel = 2; // also closing the window without a button
constexpr int kYes = 6;
constexpr int kNo = 7;

enum class Icon { Error, Warning, Information, Question };

// "Błąd!" with "Akceptacja".
void showError(const QString &text);
// "Komunikat" with "Akceptacja", the warning icon.
void showWarning(const QString &text);
// "Komunikat" with "Akceptacja", the information icon.
void showInformation(const QString &text);
// "Ostrzeżenie!": "Tak" (6), "Nie" (7) and a third button (2) with the caption given.
int warningQuestion(const QString &text, const QString &extraButton);
// "Pytanie": "Tak" (6) and "Nie" (7); the default answer (6 or 7) holds the focus and answers Enter.
int question(const QString &text, int defaultAnswer = kNo, Icon icon = Icon::Question);
// The text up to its first "|" is the window's caption, the rest the message; one button per
// caption, row by row, each `buttonWidth` pixels wide (0: 80). Returns the caption pressed, or an
// empty string when the window was closed otherwise.
QString buttonGrid(const QString &captionAndText, const QList<QStringList> &rows, int buttonWidth = 0);

} // namespace Messages
