/*
 * Logs in to a catalogue with the editing right, runs the password change the server may force,
 * and reads the catalogue description again when the profile changed. submit picks the catalogue
 * through catalogueForLogin, which opens and keeps the flow's own catalogue when none was given.
 * loginWithPendingCredentials uses only a catalogue that is already open. Both call the
 * record-operations hook before logging in. In submit, a failed login or password change also
 * makes the hooks forget the object.
 */
#include "session/LoginFlow.h"

#include "session/PasswordChange.h"
#include "session/SessionLogin.h"
#include "session/messages/Messages.h"

#include "net/TVeskClient.h"

const QString LoginFlow::kRequiredRight = QStringLiteral("modyfikowanie");

namespace {

void showError(const QString &text)
{
    Messages::showError(text);
}

} // namespace

LoginFlow::LoginFlow(NewPasswordAsker &passwordAsker, RecordOperationsHooks hooks)
    : m_asker(passwordAsker), m_hooks(std::move(hooks))
{
}

LoginFlow::~LoginFlow() = default;

void LoginFlow::setOwnCatalogueArguments(vesk_files::OpenArguments arguments)
{
    // Replaces any callback the caller set, so messages shown while the catalogue opens appear as
    // information.
    arguments.callbacks.message = [](const QString &text) { Messages::showInformation(text); };
    m_ownArguments = std::move(arguments);
}

bool LoginFlow::loginWithPendingCredentials()
{
    if (!m_pending)
        return false;
    const LoginCredentials credentials = *m_pending;
    // The credentials are forgotten before any check, so even a catalogue that is not ready uses
    // them up.
    m_pending.reset();

    vesk_files *catalogue = this->catalogue();
    if (!catalogue || !catalogue->ready() || !catalogue->client())
        return false;
    createRecordOperations(*catalogue->client());
    if (!LoginSilently(*catalogue, credentials.user, credentials.password, showError))
        return false;
    m_profile = catalogue->client()->loginLine2();
    return true;
}

LoginFlow::Outcome LoginFlow::submit(const QString &user, const QString &password)
{
    vesk_files *catalogue = catalogueForLogin();
    if (!catalogue)
        return Outcome::NoCatalogue;
    TVeskClient &client = *catalogue->client();

    createRecordOperations(client);
    const QString error = client.Login(user, password, kRequiredRight);
    if (!error.isEmpty()) {
        // A user without the right is logged in all the same: the server must not keep a session
        // the program does not use.
        if (client.isLoggedIn())
            client.Logout();
        forgetRecordOperations();
        Messages::showError(error);
        return Outcome::LoginFailed;
    }

    PasswordChange change(client, m_asker);
    // A false forced change ends in a logout, and the hooks forget the object, just as after a
    // failed login.
    if (!change.forcedChange()) {
        client.Logout();
        forgetRecordOperations();
        return Outcome::PasswordNotChanged;
    }

    if (client.loginLine2() != m_profile) {
        catalogue->loadDescription();
        m_profile = client.loginLine2();
    }
    return Outcome::LoggedIn;
}

vesk_files *LoginFlow::catalogueForLogin()
{
    if (m_catalogue) {
        // A given catalogue is never opened here. Without a client, its own error text is shown.
        if (m_catalogue->client())
            return m_catalogue;
        showError(m_catalogue->errorText());
        return nullptr;
    }
    // The catalogue opened for an earlier "OK" is used again: a mistyped password must not cost a
    // new connection.
    if (m_own && m_own->ready() && m_own->client() && !m_own->client()->IsBroken())
        return m_own.get();
    if (!m_own)
        m_own = std::make_unique<vesk_files>();
    m_own->open(m_ownArguments);
    if (!m_own->ready() || !m_own->client()) {
        showError(m_own->errorText());
        return nullptr;
    }
    return m_own.get();
}

void LoginFlow::createRecordOperations(TVeskClient &client)
{
    if (m_hooks.createRecordOperations)
        m_hooks.createRecordOperations(client);
}

void LoginFlow::forgetRecordOperations()
{
    if (m_hooks.forgetRecordOperations)
        m_hooks.forgetRecordOperations();
}
