/*
 * Turns the text a circulation exchange returns into one of three outcomes, and builds the warning
 * shown when it cannot be known whether a request was carried out. exchange is the entry point: it
 * reads the connection's state before and after the request and then hands the answer to read.
 * read checks a broken connection first, then the "err=" prefix, and only then the server's
 * "wynik" pair.
 */
#include "circulation/BookingOutcome.h"

#include "circulation/BookingText.h"

#include "net/TVeskClient.h"

namespace {
const QString kFailurePrefix = QStringLiteral("err=");
}

BookingOutcome BookingOutcome::failure(const QString &text)
{
    BookingOutcome outcome;
    outcome.status = Status::Failed;
    outcome.message = text;
    return outcome;
}

BookingOutcome BookingOutcome::read(const QString &answer, bool broken, const QString &errorText)
{
    if (broken) {
        // The connection's error callback has shown what broke; saying it again would only repeat it.
        BookingOutcome outcome = failure(QString::fromUtf16(kNotDone));
        outcome.answer = answer;
        return outcome;
    }
    if (answer.startsWith(kFailurePrefix)) {
        QString message = answer.mid(kFailurePrefix.size());
        // An "err=" with nothing after it falls back to the connection's error text and then to
        // kNotDone, so a failure never carries an empty message.
        if (message.isEmpty())
            message = errorText;
        if (message.isEmpty())
            message = QString::fromUtf16(kNotDone);
        BookingOutcome outcome = failure(message);
        outcome.answer = answer;
        return outcome;
    }
    BookingOutcome outcome;
    outcome.answer = answer;
    // Only the decoded value "Z" means a refusal; an answer without "wynik", or with any other
    // value, counts as done.
    if (BookingText::value(answer, QStringLiteral("wynik")) == QStringLiteral("Z")) {
        outcome.status = Status::Refused;
        outcome.message = BookingText::value(answer, QStringLiteral("err"));
        return outcome;
    }
    outcome.status = Status::Done;
    return outcome;
}

QString BookingOutcome::unknownOutcome(const QString &request)
{
    QStringList what;
    if (const QString card = BookingText::value(request, QStringLiteral("karta")); !card.isEmpty())
        what << QStringLiteral("konto czytelnika ") + card;
    if (const QString copy = BookingText::value(request, QStringLiteral("sn")); !copy.isEmpty())
        what << QStringLiteral("egzemplarz ") + copy;
    // A request naming neither card nor copy still points the user at the reader's account. For
    // "&karta=12&sn=7" the text ends "Sprawdź konto czytelnika 12 i egzemplarz 7, …".
    if (what.isEmpty())
        what << QStringLiteral("konto czytelnika");
    return QStringLiteral("Połączenie z serwerem zostało przerwane, zanim nadeszła odpowiedź: nie wiadomo, czy operacja została "
                          "wykonana. Nie wysłano jej ponownie, żeby nie wykonać jej dwa razy. Sprawdź ")
           + what.join(QStringLiteral(" i ")) + QStringLiteral(", zanim ją powtórzysz.");
}

BookingOutcome BookingOutcome::exchange(TVeskClient &client, const QString &request)
{
    // The state is taken before sending so that a connection that was already broken is not
    // treated as one that broke during this request; that case goes on to read.
    const bool brokenBefore = client.IsBroken();
    const QString answer = client.Booking(request);
    // A reconnection counts as well: the request may have reached the server before the link
    // dropped, so its outcome is reported as unknown.
    if (!brokenBefore && answer.startsWith(kFailurePrefix) && (client.IsBroken() || client.WasReconnected())) {
        BookingOutcome outcome = failure(unknownOutcome(request));
        outcome.answer = answer;
        return outcome;
    }
    return read(answer, client.IsBroken(), client.GetErrorText());
}
