/*
 * Reads the "op" code of a circulation request and maps codes to what the client knows and what
 * the ordering window offers.
 */
#include "circulation/OperationCode.h"

#include "circulation/BookingText.h"

namespace OperationCode {

QChar of(const QString &action)
{
    const QString op = BookingText::value(action, QStringLiteral("op"));
    // An absent "op" decodes to an empty string, so it also becomes a blank.
    if (op.size() != 1)
        return u' ';
    const QChar code = op[0];
    if (code == u'r')
        return u'R';
    if (code == u'w')
        return u'W';
    return code;
}

bool known(QChar code)
{
    // The lowercase forms are not listed, so "r" counts as known only after of() has turned it
    // into "R".
    return QStringLiteral("AHRSUWT").contains(code);
}

std::optional<QString> caption(QChar code)
{
    switch (code.unicode()) {
    case u'A':
        return QStringLiteral("Przeglądanie kont");
    case u'H':
        return QStringLiteral("Zmień hasło");
    case u'R':
    // caption accepts the lowercase forms too, so a code that has not passed through of() gets the
    // same caption.
    case u'r':
        return QStringLiteral("Zarezerwuj egzemplarz");
    case u'S':
        return QStringLiteral("Usuń zamówienie wydania");
    case u'U':
        return QStringLiteral("Usuń rezerwację");
    case u'W':
    case u'w':
        return QStringLiteral("Zamów lub zarezerwuj");
    default:
        return std::nullopt;
    }
}

} // namespace OperationCode
