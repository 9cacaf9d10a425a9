#include "circulation/OrderFlow.h"

#include "circulation/BookingText.h"
#include "circulation/OperationCode.h"

#include "net/ConnectionLog.h"

namespace {
const QString kUnknownCode = QStringLiteral("Błąd serwera: zły kod operacji");
const QString kReserved = QStringLiteral("Zarezerwowano egzemplarz ");
} // namespace

QString OrderFlow::identificationRequest(const ReaderIdentification &reader)
{
    return BookingText::pairs({{QStringLiteral("op"), QStringLiteral("A")},
                               {reader.byCardNumber ? QStringLiteral("bar") : QStringLiteral("nazwisko"), reader.text},
                               {QStringLiteral("haslo"), reader.password}});
}

bool OrderFlow::handleOrderAction(const QString &action, const QString &folder)
{
    const QChar code = OperationCode::of(action);
    const std::optional<QString> caption = OperationCode::caption(code);
    if (!caption) {
        m_host.showError(kUnknownCode);
        return false;
    }
    const std::optional<ReaderIdentification> reader = m_host.askIdentification(*caption);
    if (!reader)
        return false;
    // The password travels in the requests below; the connection log must not show it.
    const ConnectionLog::Secret hidden(BookingText::forms(reader->password));
    const BookingOutcome identified = m_host.booking(identificationRequest(*reader));
    if (!identified.done()) {
        m_host.showError(identified.message);
        return false;
    }
    const QString card = BookingText::value(identified.answer, QStringLiteral("karta"));
    const QString name = reader->byCardNumber ? BookingText::value(identified.answer, QStringLiteral("nazwisko"))
                                              : reader->text;
    if (card.isEmpty())
        return false;
    if (code == u'A') {
        m_host.openAccount(card, name, folder, reader->password);
        return false;
    }
    return performOperation(card, reader->password, action);
}

bool OrderFlow::performOperation(const QString &card, const QString &password, const QString &action)
{
    const ConnectionLog::Secret hidden(BookingText::forms(password));
    const BookingOutcome outcome = m_host.booking(
        action + BookingText::pairs({{QStringLiteral("karta"), card}, {QStringLiteral("haslo"), password}}));
    if (!outcome.done()) {
        m_host.showError(outcome.message);
        return false;
    }
    const QString copy = BookingText::value(outcome.answer, QStringLiteral("sn"));
    switch (OperationCode::of(action).unicode()) {
    case u'R':
        m_host.showInformation(kReserved + copy);
        if (m_host.printingSlips())
            m_host.printSlip({card, BookingText::value(outcome.answer, QStringLiteral("bar")),
                              BookingText::value(outcome.answer, QStringLiteral("nazwisko")), m_host.now(), copy});
        break;
    case u'T':
        m_host.showInformation(BookingText::value(outcome.answer, QStringLiteral("ok")));
        break;
    case u'W':
        m_host.showInformation(copy.isEmpty() ? QStringLiteral("Zamówienie zostało przyjęte") : kReserved + copy);
        break;
    default:
        m_host.showInformation(QStringLiteral("Operacja została wykonana"));
        break;
    }
    return true;
}
