#pragma once

#include <QString>

class TVeskClient;

// What came of one circulation exchange. A broken connection, or the client's failure text
// ("err=" and the error, which carries no "&" pair), is a failure and never a success; then the
// server's "wynik" "Z" is a refusal with its "err" text; anything else is done and the answer's
// pairs are read from `answer`.
struct BookingOutcome {
    enum class Status { Done, Refused, Failed };
    Status status = Status::Failed;
    QString answer;
    QString message; // the refusal's or the failure's text

    bool done() const { return status == Status::Done; }

    // `broken` and `errorText` are the connection's state after the exchange.
    static BookingOutcome read(const QString &answer, bool broken, const QString &errorText);
    // Sends the request over the client and reads the outcome.
    static BookingOutcome exchange(TVeskClient &client, const QString &request);
};
