#include "circulation/OrderFlow.h"

#include "circulation/BookingText.h"
#include "circulation/OperationCode.h"

#include "net/ConnectionLog.h"

namespace {
const QString kUnknownCode = QStringLiteral("Błąd serwera: zły kod operacji");
const QString kReserved = QStringLiteral("Zarezerwowano egzemplarz ");
const QString kDone = QStringLiteral("Operacja została wykonana");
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
    std::optional<ReaderIdentification> reader = m_host.askIdentification(*caption);
    BookingOutcome identified;
    for (;;) {
        if (!reader)
            return false;
        // The password travels in the request; the connection log must not show it.
        const ConnectionLog::Secret hidden(BookingText::forms(reader->password));
        identified = m_host.booking(identificationRequest(*reader));
        if (identified.done())
            break;
        m_host.showError(identified.message);
        // A reader the server refused (a wrong password, a name mistyped) is asked for again with
        // what was typed; a connection that failed ends the operation.
        if (identified.status != BookingOutcome::Status::Refused)
            return false;
        reader = m_host.askIdentificationAgain(*caption, *reader);
    }
    const ConnectionLog::Secret hidden(BookingText::forms(reader->password));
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
    // A slip is printed for the copy the answer names and for no other: without it the slip's
    // look-up would take whatever copy comes first in the index.
    auto printSlip = [&] {
        if (!copy.isEmpty() && m_host.printingSlips())
            m_host.printSlip({card, BookingText::value(outcome.answer, QStringLiteral("bar")),
                              BookingText::value(outcome.answer, QStringLiteral("nazwisko")), m_host.now(), copy});
    };
    switch (OperationCode::of(action).unicode()) {
    case u'R':
        m_host.showInformation(kReserved + copy);
        printSlip();
        break;
    case u'T':
        m_host.showInformation(BookingText::value(outcome.answer, QStringLiteral("ok")));
        break;
    case u'W':
        // "Zamów" reserves a copy on the shelf (the answer names it) and orders one that is out.
        m_host.showInformation(copy.isEmpty() ? QStringLiteral("Zamówienie zostało przyjęte") : kReserved + copy);
        printSlip();
        break;
    default: {
        // A prolonged loan comes back with its new date of return.
        const QString due = BookingText::value(outcome.answer, QStringLiteral("termin"));
        m_host.showInformation(due.isEmpty() ? kDone : kDone + QStringLiteral(". Nowy termin zwrotu: ") + due);
        break;
    }
    }
    return true;
}
