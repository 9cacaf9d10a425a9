#pragma once

#include <QString>

// One error the server, a script or an editor reported against a record.
struct my_error {
    QString message;
    // Which variables it concerns: "*" for the record as a whole, otherwise name patterns
    // separated by "|" (see NamePatterns::matchesErrorSpec).
    QString field_spec;

    // What the user sees: the message up to its first ESC. What follows is meant for the
    // program, never for the user.
    QString shown_message() const
    {
        const qsizetype escape = message.indexOf(QChar(0x1b));
        return escape < 0 ? message : message.left(escape);
    }
};
