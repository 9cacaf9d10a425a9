/*
 * Logs in through the catalogue's client with the right "modyfikowanie" and loads the catalogue
 * description only on full success; a refused login is undone when the client reports a session.
 */
#include "session/SessionLogin.h"

#include "session/catalogue/vesk_files.h"

#include "net/TVeskClient.h"

bool LoginSilently(vesk_files &catalogue, const QString &user, const QString &password,
                   const std::function<void(const QString &)> &showError)
{
    TVeskClient *client = catalogue.client();
    if (!catalogue.ready() || !client)
        return false;
    const QString error = client->Login(user, password, QStringLiteral("modyfikowanie"));
    if (!error.isEmpty()) {
        if (client->isLoggedIn())
            client->Logout();
        if (showError)
            showError(error);
        return false;
    }
    // A non-empty fourth login line also ends the session with false, and showError is not called
    // for it.
    if (!client->loginLine4().isEmpty()) {
        client->Logout();
        return false;
    }
    catalogue.loadDescription();
    return true;
}
