#pragma once

#include "session/CommandLine.h"
#include "session/catalogue/vesk_files.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class NewPasswordAsker;
class TVeskClient;

// The record-operations object (the one that opens, saves and leaves records) belongs to the main
// window and is made for the client a user logs in with. The login only says when: it is made
// before a login and forgotten when the login did not hold.
struct RecordOperationsHooks {
    // Makes the object for this client unless there is one already.
    std::function<void(TVeskClient &client)> createRecordOperations;
    std::function<void()> forgetRecordOperations;
};

// What "OK" of the login window does, without the window: the login with the right to edit
// records, the password change the server may force, and the catalogue description read again for
// the user's profile. Messages go through Messages; the window closes only on LoggedIn.
//
// The login is for the catalogue the caller gives (the main window's), or, without one, for a
// catalogue the flow opens itself at the address and port it was given (a window that works with
// another catalogue). The flow keeps that catalogue open for its caller.
class LoginFlow
{
public:
    static const QString kRequiredRight; // "modyfikowanie"

    enum class Outcome {
        LoggedIn,
        LoginFailed,         // the server's or the connection's text was shown; nobody is logged in
        PasswordNotChanged,  // the server wanted a new password and got none; logged out again
        NoCatalogue,         // the catalogue to log in to could not be opened (that was shown)
    };

    explicit LoginFlow(NewPasswordAsker &passwordAsker, RecordOperationsHooks hooks = {});
    ~LoginFlow();
    LoginFlow(const LoginFlow &) = delete;
    LoginFlow &operator=(const LoginFlow &) = delete;

    // The catalogue to log in to; nullptr: the one the flow opens with ownCatalogueArguments.
    void setCatalogue(vesk_files *catalogue) { m_catalogue = catalogue; }
    // Where the flow opens its own catalogue. Its message callback is the flow's, which only shows
    // the text.
    void setOwnCatalogueArguments(vesk_files::OpenArguments arguments);
    vesk_files *ownCatalogue() const { return m_own.get(); }
    // The catalogue the next login goes to: the one given, else the flow's own (maybe not open).
    vesk_files *catalogue() const { return m_catalogue ? m_catalogue : m_own.get(); }

    // The profile (login line 2) of the last login the description was read for. A login with
    // another profile reads the description again, since what the server declares may depend on
    // it. A logout or a failed login should forget it.
    const QString &profile() const { return m_profile; }
    void setProfile(const QString &profile) { m_profile = profile; }
    void forgetProfile() { m_profile.clear(); }

    // The credentials of the command line ("-login="): tried once, without the window, by the next
    // loginWithPendingCredentials.
    void setPendingCredentials(std::optional<LoginCredentials> credentials) { m_pending = std::move(credentials); }
    bool hasPendingCredentials() const { return m_pending.has_value(); }
    // Uses the pending credentials once and forgets them, whatever the result (a failure is not
    // tried again, the window opens instead). True when the user is now logged in. They need the
    // catalogue given with setCatalogue, or the flow's own when it is open already.
    bool loginWithPendingCredentials();

    // "OK" with the user name and password typed.
    Outcome submit(const QString &user, const QString &password);

private:
    vesk_files *catalogueForLogin();
    void createRecordOperations(TVeskClient &client);
    void forgetRecordOperations();

    NewPasswordAsker &m_asker;
    RecordOperationsHooks m_hooks;
    vesk_files *m_catalogue = nullptr;
    vesk_files::OpenArguments m_ownArguments;
    std::unique_ptr<vesk_files> m_own;
    QString m_profile;
    std::optional<LoginCredentials> m_pending;
};
