#pragma once

#include "session/messages/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

// One message or question on its way to the user: what the caller asked for, and once the window
// has closed, what the user answered.
struct MessageRequest {
    // The call forms; the numbers are the ones the program has always used (5 is not used).
    enum class Kind {
        Error = 0,
        Warning = 1,
        Information = 2,
        WarningQuestion = 3,
        Question = 4,
        ButtonGrid = 6,
    };

    Kind kind = Kind::Error;
    // The message; for the button grid the caption, a "|" and the message.
    QString text;
    // The warning question's third button.
    QString extraButton;
    // The yes/no question's default: Messages::kYes or Messages::kNo.
    int defaultAnswer = Messages::kNo;
    // The yes/no question's icon (the other forms have their own).
    Messages::Icon icon = Messages::Icon::Question;
    // The button grid's rows of captions.
    QList<QStringList> buttons;
    // The button grid's button width in pixels; 0 means 80.
    int buttonWidth = 0;

    // The answer code of the button pressed; Messages::kCancel when the window was closed otherwise.
    int answer = 0;
    // The button grid's caption pressed, empty when the window was closed otherwise.
    QString chosenText;
};
