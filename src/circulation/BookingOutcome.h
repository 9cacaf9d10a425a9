#pragma once

#include <QString>

class TVeskClient;

// What came of one circulation exchange. A broken connection, or the client's failure text
// ("err=" and the error, which carries no "&" pair), is a failure and never a success; then the
// server's "wynik" "Z" is a refusal with its "err" text; anything else is done and the answer's
// pairs are read from `answer`. A connection that broke has already told the user why through its
// error callback: its failure carries only the short kNotDone, while an exchange refused on a
// working connection carries its own text.
struct BookingOutcome {
    enum class Status { Done, Refused, Failed };
    Status status = Status::Failed;
    QString answer;
    QString message; // the refusal's or the failure's text

    bool done() const { return status == Status::Done; }

    static constexpr char16_t kNotDone[] = u"Operacja nie została wykonana";

    // A failure with this text.
    static BookingOutcome failure(const QString &text);

    // `broken` and `errorText` are the connection's state after the exchange.
    static BookingOutcome read(const QString &answer, bool broken, const QString &errorText);
    // Sends the request over the client and reads the outcome. A request sent on a working
    // connection that broke before its answer came (reconnected or not) is not sent again: the
    // failure says that its outcome is unknown and names the reader's card and the copy to check.
    static BookingOutcome exchange(TVeskClient &client, const QString &request);
    static QString unknownOutcome(const QString &request);
};
