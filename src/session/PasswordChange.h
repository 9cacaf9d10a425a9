#pragma once

#include <QString>

#include <functional>
#include <optional>

class TVeskClient;

// Where the new password comes from: the password window, or a stand-in in tests. The change asks
// it twice per attempt, first for the password and then for its repetition.
class NewPasswordAsker
{
public:
    virtual ~NewPasswordAsker() = default;

    // One question under the label, with an empty field. Nothing when the user closed the window
    // without "OK", which gives the attempt up.
    virtual std::optional<QString> askNewPassword(const QString &label) = 0;
    // The attempt needs no more answers (both were given, or the user gave up): the window may go
    // before the server is asked, so that what follows is not shown over it.
    virtual void finishAsking() {}
    // Runs the server's part; a window shows the busy cursor meanwhile.
    virtual void whileBusy(const std::function<void()> &work) { work(); }
};

// Changing the logged-in user's password: from the menu command "Zmień hasło", and the change the
// server forces after a login while it sends login line 4.
//
// An attempt asks for the new password twice. Entries that differ are reported and nothing is
// sent: the user typed something other than meant, so the attempt counts as given up rather than
// as a password to retry. The server's refusal ("too short", "the same as before") is shown as an
// error and is not a giving up: the forced change asks again.
class PasswordChange
{
public:
    enum class Outcome {
        Changed,     // the server took the new password; "Hasło zostało zmienione" was shown
        Refused,     // the server refused it; its text was shown as an error
        GaveUp,      // a window closed without "OK", or the entries differed (that was shown)
        NotAsked,    // the connection is broken: nothing was asked
        Unavailable, // the menu command on a server too old for it (that was shown)
    };

    static const QString kNewPasswordLabel;    // "Nowe hasło:"
    static const QString kRepeatLabel;         // "Powtórz nowe hasło:"
    static const QString kMismatch;            // "Nowe hasło zostało źle powtórzone"
    static const QString kChanged;             // "Hasło zostało zmienione"
    static const QString kUnavailable;         // "Operacja nie jest dostępna dla tej wersji serwera"
    static const QString kFirstServerVersion;  // "2003.04.18"

    PasswordChange(TVeskClient &client, NewPasswordAsker &asker);

    // One attempt: both questions, then the server.
    Outcome changeOnce();
    // The menu command: one attempt, refused first on a server older than kFirstServerVersion.
    Outcome fromMenu();
    // After a login: attempts while the server still wants a new password (login line 4). True
    // when it no longer does; false when the user gave up or the connection broke on the way.
    bool forcedChange();

    // Whether the server's "wersja" is kFirstServerVersion or later. Server versions are compared
    // as texts, as everywhere else the client looks at them.
    static bool serverCanChangePassword(const TVeskClient &client);

private:
    TVeskClient &m_client;
    NewPasswordAsker &m_asker;
};
