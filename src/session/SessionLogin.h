#pragma once

#include <QString>

#include <functional>

class vesk_files;

// Logging in without the login window: with the credentials of the command line ("-login=") or of
// the single-sign-on hand-over. Returns whether the user is now logged in with the right to edit.
//
// A login without that right ("Brak uprawnień") logs the user out again, as the login window does:
// otherwise the server would keep a session the main window does not show. A user the server asks
// to change the password is logged out too (no change is offered without the window).
bool LoginSilently(vesk_files &catalogue, const QString &user, const QString &password,
                   const std::function<void(const QString &)> &showError);
