/*
 * Holds the connection to one catalogue and the user logged into it. open copies a menu item's
 * settings, taken through targetOf, into the open arguments and keeps retrying while the user
 * agrees; close drops the connection along with the user and profile. The client's error callback
 * leads to connectionFailed, which offers reconnection. The m_opening and m_reconnecting flags
 * stop it asking while open's loop or its own loop is already asking. Questions and notices go
 * through replaceable Ask and Show functions, which default to the Messages dialogs.
 */
#include "session/CatalogueSession.h"

#include "session/CatalogueMenu.h"
#include "session/messages/Messages.h"

#include "net/TVeskClient.h"

CatalogueSession::Target CatalogueSession::targetOf(const KatalogItem &item)
{
    Target target;
    target.caption = item.windowCaption();
    target.address = item.address;
    target.port = item.port;
    target.caFile = item.caFile;
    target.verifyPeer = item.verifyCertificate;
    target.answerWaitSeconds = item.answerWaitSeconds;
    target.reportHosts = item.reportHosts;
    target.editingAllowed = item.editingAllowed();
    target.accountAllowed = item.accountMenuAllowed();
    target.offeredUser = item.offeredUserName();
    target.sectionName = item.sectionName;
    return target;
}

CatalogueSession::CatalogueSession(QString identification, Ask ask, Show showMessage)
    : m_identification(std::move(identification)), m_ask(std::move(ask)), m_show(std::move(showMessage))
{
    // Empty functions are replaced here, so every later call of m_ask or m_show can assume
    // something callable.
    if (!m_ask)
        m_ask = [](const QString &question) { return Messages::question(question) == Messages::kYes; };
    if (!m_show)
        m_show = [](const QString &text) { Messages::showInformation(text); };
}

CatalogueSession::~CatalogueSession()
{
    close();
}

QString CatalogueSession::reconnectQuestion(const QString &errorText)
{
    // The question goes on its own line below the error text.
    return errorText + QStringLiteral("\r\nCzy nawiązać połączenie na nowo?");
}

ClientCallbacks CatalogueSession::callbacks()
{
    ClientCallbacks callbacks;
    // The callbacks capture this; they stay valid because the session owns m_catalogue and closes
    // it before being destroyed.
    callbacks.error = [this](const QString &text) { connectionFailed(text); };
    callbacks.message = [this](const QString &text) { m_show(text); };
    return callbacks;
}

bool CatalogueSession::open(const Target &target)
{
    // Closing first clears the previous catalogue and login even when the new open fails.
    close();
    m_target = target;
    vesk_files::OpenArguments arguments;
    arguments.address = target.address;
    arguments.port = target.port;
    arguments.callbacks = callbacks();
    arguments.identification = m_identification;
    arguments.caFile = target.caFile;
    arguments.verifyPeer = target.verifyPeer;
    arguments.answerWaitSeconds = target.answerWaitSeconds;
    arguments.reportHosts = target.reportHosts;
    for (;;) {
        // Each attempt uses a fresh object; a failed one is closed and discarded below.
        m_catalogue = std::make_unique<vesk_files>();
        // Failures while opening come back through the error callback too; the loop here is
        // what asks about them.
        m_opening = true;
        m_catalogue->open(arguments);
        m_opening = false;
        if (m_catalogue->ready())
            return true;
        // The error text is read before close and reset, which would lose it.
        const QString error = m_catalogue->errorText();
        m_catalogue->close();
        m_catalogue.reset();
        if (!m_ask(reconnectQuestion(error)))
            return false;
    }
}

void CatalogueSession::close()
{
    if (m_catalogue) {
        m_catalogue->close();
        m_catalogue.reset();
    }
    m_user.clear();
    m_profile.clear();
}

bool CatalogueSession::editingEnabled() const
{
    // An unknown edition counts as 0, which disallows editing.
    return isOpen() && m_target.editingAllowed && m_catalogue->edition().value_or(0) != 0;
}

bool CatalogueSession::accountMenuShown() const
{
    return isOpen() && m_target.accountAllowed && m_catalogue->client()
        && !m_catalogue->client()->serverParameter(QStringLiteral("zamawianie")).isEmpty();
}

void CatalogueSession::loggedIn(const QString &user)
{
    m_user = user;
    TVeskClient *client = isOpen() ? m_catalogue->client() : nullptr;
    m_profile = client ? client->loginLine2() : QString();
}

void CatalogueSession::loggedOut()
{
    m_user.clear();
    m_profile.clear();
}

bool CatalogueSession::releaseLogin()
{
    // When a counter of open records is set and reports any, logging out is refused and the
    // session is left unchanged.
    if (m_openRecords && m_openRecords() > 0) {
        Messages::showError(QStringLiteral("Najpierw należy zamknąć otwarte rekordy!"));
        return false;
    }
    if (isOpen()) {
        TVeskClient *client = m_catalogue->client();
        // Logout is sent only to a client that is logged in and not broken; the user and profile
        // are cleared in either case.
        if (client && client->isLoggedIn() && !client->IsBroken())
            client->Logout();
    }
    loggedOut();
    return true;
}

void CatalogueSession::connectionFailed(const QString &errorText)
{
    // A failure while reconnecting comes back here: the loop below asks about it.
    if (m_reconnecting || m_opening || !m_catalogue)
        return;
    m_reconnecting = true;
    QString text = errorText;
    // The loop ends when the user declines or when a reconnect leaves no error text. Errors raised
    // during reconnect come back through the callback and return early because m_reconnecting is
    // set.
    while (!text.isEmpty() && m_ask(reconnectQuestion(text))) {
        m_catalogue->reconnect();
        text = m_catalogue->errorText();
    }
    m_reconnecting = false;
}
