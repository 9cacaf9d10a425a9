#include "session/PasswordChange.h"

#include "session/messages/Messages.h"

#include "net/TVeskClient.h"

const QString PasswordChange::kNewPasswordLabel = QStringLiteral("Nowe hasło:");
const QString PasswordChange::kRepeatLabel = QStringLiteral("Powtórz nowe hasło:");
const QString PasswordChange::kMismatch = QStringLiteral("Nowe hasło zostało źle powtórzone");
const QString PasswordChange::kChanged = QStringLiteral("Hasło zostało zmienione");
const QString PasswordChange::kUnavailable = QStringLiteral("Operacja nie jest dostępna dla tej wersji serwera");
const QString PasswordChange::kFirstServerVersion = QStringLiteral("2003.04.18");

PasswordChange::PasswordChange(TVeskClient &client, NewPasswordAsker &asker) : m_client(client), m_asker(asker) {}

PasswordChange::Outcome PasswordChange::changeOnce()
{
    // A broken connection would only answer with its error text: asking for a password the
    // server cannot receive would waste the user's typing.
    if (m_client.IsBroken())
        return Outcome::NotAsked;

    const std::optional<QString> first = m_asker.askNewPassword(kNewPasswordLabel);
    // The repetition is asked only after a first answer. finishAsking follows either way, before
    // any message or server call.
    const std::optional<QString> second = first ? m_asker.askNewPassword(kRepeatLabel) : std::nullopt;
    m_asker.finishAsking();
    if (!first || !second)
        return Outcome::GaveUp;
    if (*first != *second) {
        Messages::showError(kMismatch);
        return Outcome::GaveUp;
    }

    QString error;
    m_asker.whileBusy([&] { error = m_client.ChangePassword(*first); });
    if (!error.isEmpty()) {
        Messages::showError(error);
        return Outcome::Refused;
    }
    Messages::showInformation(kChanged);
    return Outcome::Changed;
}

PasswordChange::Outcome PasswordChange::fromMenu()
{
    if (!serverCanChangePassword(m_client)) {
        Messages::showError(kUnavailable);
        return Outcome::Unavailable;
    }
    return changeOnce();
}

bool PasswordChange::forcedChange()
{
    while (!m_client.loginLine4().isEmpty()) {
        const Outcome outcome = changeOnce();
        // Without a connection nothing would be asked again, and the loop would never end.
        if (outcome == Outcome::GaveUp || outcome == Outcome::NotAsked)
            return false;
    }
    return true;
}

bool PasswordChange::serverCanChangePassword(const TVeskClient &client)
{
    // A text comparison: "2003.05.01" passes and "2003.04.17" does not. It orders versions
    // correctly only while they keep this fixed-width form.
    return client.serverParameter(QStringLiteral("wersja")) >= kFirstServerVersion;
}
