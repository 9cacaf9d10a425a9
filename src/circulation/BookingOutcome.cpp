#include "circulation/BookingOutcome.h"

#include "circulation/BookingText.h"

#include "net/TVeskClient.h"

namespace {
const QString kFailurePrefix = QStringLiteral("err=");
}

BookingOutcome BookingOutcome::read(const QString &answer, bool broken, const QString &errorText)
{
    BookingOutcome outcome;
    outcome.answer = answer;
    if (broken || answer.startsWith(kFailurePrefix)) {
        outcome.status = Status::Failed;
        outcome.message = answer.startsWith(kFailurePrefix) ? answer.mid(kFailurePrefix.size()) : QString();
        if (outcome.message.isEmpty())
            outcome.message = errorText;
        if (outcome.message.isEmpty())
            outcome.message = QStringLiteral("Brak połączenia z serwerem");
        return outcome;
    }
    if (BookingText::value(answer, QStringLiteral("wynik")) == QStringLiteral("Z")) {
        outcome.status = Status::Refused;
        outcome.message = BookingText::value(answer, QStringLiteral("err"));
        return outcome;
    }
    outcome.status = Status::Done;
    return outcome;
}

BookingOutcome BookingOutcome::exchange(TVeskClient &client, const QString &request)
{
    const QString answer = client.Booking(request);
    return read(answer, client.IsBroken(), client.GetErrorText());
}
