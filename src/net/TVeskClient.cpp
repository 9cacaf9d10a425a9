/*
 * Holds what both implementations share: callbacks, identification, session state, the lookup of
 * server parameters and the password encoding sent at login.
 */
#include "net/TVeskClient.h"

TVeskClient::TVeskClient(ClientCallbacks callbacks, QString identification)
    : m_callbacks(std::move(callbacks)), m_identification(std::move(identification))
{
    // Without an error callback, failures are shown as messages.
    if (!m_callbacks.error)
        m_callbacks.error = m_callbacks.message;
}

QString TVeskClient::serverParameter(const QString &name) const
{
    // For "VESK3&wersja=2012&x=1" and name "wersja" this gives "2012"; the last pair runs to the
    // end of the string.
    const QString marker = u'&' + name + u'=';
    const qsizetype start = m_serverParameters.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    const qsizetype end = m_serverParameters.indexOf(u'&', from);
    return m_serverParameters.mid(from, end < 0 ? -1 : end - from);
}

QString EncodePassword(const QString &password, qint32 seed)
{
    if (seed == 0)
        return password;
    QString work;
    for (qsizetype i = 0; i < password.size(); ++i) {
        // For seed 5 and 'A' (65) at index 0, the value is 71, written as "271": the digit count
        // as a character, then the digits.
        const qint64 value = qint64(seed) + i + password[i].unicode() + 1;
        const QString digits = QString::number(value);
        work += QChar(char16_t(48 + digits.size()));
        work += digits;
    }
    // Taken alternately from the end and from the start, the end first.
    QString encoded;
    encoded.reserve(work.size());
    qsizetype front = 0;
    qsizetype back = work.size() - 1;
    bool fromEnd = true;
    // Taking characters alternately from the back and the front turns "abcd" into "dacb".
    while (front <= back) {
        encoded += fromEnd ? work[back--] : work[front++];
        fromEnd = !fromEnd;
    }
    return encoded;
}
