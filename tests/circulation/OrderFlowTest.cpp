/*
 * FakeHost stands in for the windows and the server of OrderFlow. It records every caption shown,
 * identification typed, request sent, message, opened account and printed slip, and it answers
 * each booking from a queue. Tests either drive handleOrderAction, which first identifies the
 * reader with one booking and then performs the operation with a second, or call performOperation
 * directly with a card and password. They then check the requests sent and what the user saw.
 */
#include "circulation/OrderFlow.h"

#include "net/ConnectionLog.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The windows and the server of the flow, written down: each booking takes the next answer.
struct FakeHost : OrderHost {
    // Returned by every first identification prompt. An empty value stands for a cancelled window.
    std::optional<ReaderIdentification> reader;
    // Consumed from the front, one answer per booking.
    std::deque<BookingOutcome> answers;
    QStringList requests, errors, information, captions;
    // One snapshot of the connection log's secrets per booking. It shows what was hidden while
    // each request was in flight.
    std::vector<QStringList> hiddenDuringBookings;
    struct Account {
        QString card, name, folder, password;
    };
    std::vector<Account> accounts;
    std::vector<SlipData> slips;
    // Returned by printingSlips, where false turns slip printing off.
    bool slipsOn = true;

    std::optional<ReaderIdentification> askIdentification(const QString &caption) override
    {
        captions << caption;
        return reader;
    }
    // Asked again: what was typed is written down, and the next reader of `again` answers.
    std::deque<std::optional<ReaderIdentification>> again;
    // The identification the flow hands back to the window on each repeated prompt, in order.
    std::vector<ReaderIdentification> typedBefore;
    // Once `again` is exhausted, the answer is empty, which acts like a closed window and ends the
    // flow.
    std::optional<ReaderIdentification> askIdentificationAgain(const QString &caption, const ReaderIdentification &typed) override
    {
        captions << caption;
        typedBefore.push_back(typed);
        if (again.empty())
            return std::nullopt;
        std::optional<ReaderIdentification> next = again.front();
        again.pop_front();
        return next;
    }
    // With no queued answer, a booking fails as if broken, so an extra booking shows up as a
    // failure.
    BookingOutcome booking(const QString &request) override
    {
        requests << request;
        hiddenDuringBookings.push_back(ConnectionLog::secrets());
        if (answers.empty())
            return BookingOutcome::read(QStringLiteral("err=brak"), true, QString());
        BookingOutcome next = answers.front();
        answers.pop_front();
        return next;
    }
    void showError(const QString &text) override { errors << text; }
    void showInformation(const QString &text) override { information << text; }
    void openAccount(const QString &card, const QString &name, const QString &folder, const QString &password) override
    {
        accounts.push_back({card, name, folder, password});
    }
    bool printingSlips() const override { return slipsOn; }
    void printSlip(const SlipData &slip) override { slips.push_back(slip); }
    // A fixed time, so that a slip's time can be compared with now().
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }

    // Queues an answer as it would be read on a working connection, with an empty fallback text.
    void answer(const char *text) { answers.push_back(BookingOutcome::read(QString::fromUtf8(text), false, QString())); }
};

// A successful identification answer carrying the card C0001, the name encoded with "%20", and a
// bar code.
const QString kIdentified = QStringLiteral("&wynik=O&karta=C0001&nazwisko=Kowalski%20Jan&bar=B0001");

TEST(OrderFlow, AccountByNameAndByCard)
{
    FakeHost host;
    host.reader = ReaderIdentification{QStringLiteral("Kowalski & Jan"), false, QStringLiteral("ta%jne")};
    host.answers.push_back(BookingOutcome::read(kIdentified, false, {}));
    // Browsing an account returns false even when the account opens. By name, the request sends
    // the escaped name as "nazwisko" together with the escaped password.
    EXPECT_FALSE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=A"), QStringLiteral("/praca")));
    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0], QStringLiteral("&op=A&nazwisko=Kowalski %26 Jan&haslo=ta%25jne"));
    EXPECT_EQ(host.captions, QStringList{QStringLiteral("Przeglądanie kont")});
    ASSERT_EQ(host.accounts.size(), 1u);
    EXPECT_EQ(host.accounts[0].card, QStringLiteral("C0001"));
    // The name is kept as typed, with its "&", and so is the unescaped password.
    EXPECT_EQ(host.accounts[0].name, QStringLiteral("Kowalski & Jan")); // by name: as typed
    EXPECT_EQ(host.accounts[0].folder, QStringLiteral("/praca"));
    EXPECT_EQ(host.accounts[0].password, QStringLiteral("ta%jne"));

    host.reader = ReaderIdentification{QStringLiteral("C0001"), true, QStringLiteral("tajne")};
    host.answers.push_back(BookingOutcome::read(kIdentified, false, {}));
    OrderFlow(host).handleOrderAction(QStringLiteral("&op=A"), QString());
    // By card, the typed text goes out as "bar".
    EXPECT_EQ(host.requests[1], QStringLiteral("&op=A&bar=C0001&haslo=tajne"));
    ASSERT_EQ(host.accounts.size(), 2u);
    EXPECT_EQ(host.accounts[1].name, QStringLiteral("Kowalski Jan")); // by card: the server's
}

// The reader's password is kept out of the connection log while the flow holds it: as typed and
// in its escaped form, in the identification and in the operation; afterwards nothing is kept.
TEST(OrderFlow, ThePasswordIsHiddenFromTheLogWhileHeld)
{
    FakeHost host;
    host.reader = ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("50%&x")};
    host.answers.push_back(BookingOutcome::read(kIdentified, false, {}));
    host.answer("&wynik=O&sn=E1");
    // There are two bookings here: the identification and then the W operation.
    EXPECT_TRUE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=W&sn=E1"), QString()));
    ASSERT_EQ(host.hiddenDuringBookings.size(), 2u);
    for (const QStringList &hidden : host.hiddenDuringBookings) {
        EXPECT_TRUE(hidden.contains(QStringLiteral("50%&x")));
        // Both the raw password and its escaped form are registered, because each can reach the
        // log.
        EXPECT_TRUE(hidden.contains(QStringLiteral("50%25%26x")));
    }
    EXPECT_TRUE(ConnectionLog::secrets().isEmpty());
}

// The host has nothing in `again`, so the repeated prompt comes back empty and the flow stops
// after the first refusal, with one request and no account.
TEST(OrderFlow, WrongPasswordShowsTheServersMessageAndOpensNothing)
{
    FakeHost host;
    host.reader = ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("zle")};
    host.answer("&wynik=Z&err=Z%B3e%20has%B3o");
    EXPECT_FALSE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=W&sn=E1"), QString()));
    EXPECT_EQ(host.errors, QStringList{QStringLiteral("Złe hasło")});
    EXPECT_TRUE(host.accounts.empty());
    EXPECT_EQ(host.requests.size(), 1);
}

// A refused reader gets the window again with what was typed in it, as often as the server
// refuses; the next reader the window gives is identified, and the operation goes on.
TEST(OrderFlow, ARefusedReaderIsAskedAgainWithWhatWasTyped)
{
    // Two refusals are followed by a success. So there are three identification requests, each
    // under the same caption, then the operation request, and two errors. The repeated prompt is
    // handed the previous attempt each time.
    FakeHost host;
    host.reader = ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("zle")};
    host.again.push_back(ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("zle2")});
    host.again.push_back(ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("dobre")});
    host.answer("&wynik=Z&err=Z%B3e%20has%B3o");
    host.answer("&wynik=Z&err=Z%B3e%20has%B3o");
    host.answers.push_back(BookingOutcome::read(kIdentified, false, {}));
    host.answer("&wynik=O&sn=E1");
    EXPECT_TRUE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=R&sn=E1"), QString()));
    EXPECT_EQ(host.errors, QStringList(2, QStringLiteral("Złe hasło")));
    ASSERT_EQ(host.typedBefore.size(), 2u);
    EXPECT_EQ(host.typedBefore[0].text, QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(host.typedBefore[0].password, QStringLiteral("zle"));
    EXPECT_EQ(host.typedBefore[1].password, QStringLiteral("zle2"));
    EXPECT_EQ(host.captions, QStringList(3, QStringLiteral("Zarezerwuj egzemplarz")));
    // The operation carries the card from the identification answer, not the typed name, followed
    // by the last password typed.
    EXPECT_EQ(host.requests.last(), QStringLiteral("&op=R&sn=E1&karta=C0001&haslo=dobre"));

    // Closing the window asked again ends it; a connection that failed asks nothing again.
    FakeHost closed;
    closed.reader = ReaderIdentification{QStringLiteral("Nowak"), false, QStringLiteral("x")};
    closed.answer("&wynik=Z&err=Nie%20ma%20czytelnika");
    EXPECT_FALSE(OrderFlow(closed).handleOrderAction(QStringLiteral("&op=A"), QString()));
    // The single refusal still asks once more. That repeated prompt returns empty, so nothing is
    // opened.
    EXPECT_EQ(closed.typedBefore.size(), 1u);
    EXPECT_TRUE(closed.accounts.empty());
    FakeHost broken;
    broken.reader = ReaderIdentification{QStringLiteral("Nowak"), false, QStringLiteral("x")};
    broken.answers.push_back(BookingOutcome::read(QStringLiteral("err=SEND: zerwane"), true, QString()));
    EXPECT_FALSE(OrderFlow(broken).handleOrderAction(QStringLiteral("&op=A"), QString()));
    // A failed exchange, as opposed to a refusal, never reaches the repeated prompt.
    EXPECT_TRUE(broken.typedBefore.empty());
}

TEST(OrderFlow, UnknownCodesAndCancelledWindowsSendNothing)
{
    FakeHost host;
    // Each of these actions yields a code without a caption, whether "X", "T", the space of an
    // empty code, or no code at all. Each is rejected with one error and no request.
    for (const char *action : {"&op=X", "&op=T", "&op=", "&sn=1"}) {
        host.reader = ReaderIdentification{QStringLiteral("a"), false, QStringLiteral("b")};
        EXPECT_FALSE(OrderFlow(host).handleOrderAction(QString::fromLatin1(action), QString()));
    }
    EXPECT_EQ(host.errors.size(), 4);
    EXPECT_EQ(host.errors[0], QStringLiteral("Błąd serwera: zły kod operacji"));
    // A cancelled identification window sends nothing.
    host.reader.reset();
    EXPECT_FALSE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=W"), QString()));
    EXPECT_TRUE(host.requests.isEmpty());
    // An empty card number ends the flow quietly.
    host.reader = ReaderIdentification{QStringLiteral("a"), false, QStringLiteral("b")};
    host.answer("&wynik=O");
    EXPECT_FALSE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=W"), QString()));
    // Only the identification was sent, and its answer held no card.
    EXPECT_EQ(host.requests.size(), 1);
}

TEST(OrderFlow, ReserveSendsTheActionWithCardAndPasswordAndPrintsASlip)
{
    FakeHost host;
    host.reader = ReaderIdentification{QStringLiteral("Kowalski Jan"), false, QStringLiteral("tajne")};
    host.answers.push_back(BookingOutcome::read(kIdentified, false, {}));
    host.answer("&wynik=O&sn=E0002&bar=B0001&nazwisko=Kowalski%20Jan");
    // The lowercase "r" is sent as it was given. Card and password are appended after the action.
    EXPECT_TRUE(OrderFlow(host).handleOrderAction(QStringLiteral("&op=r&sn=E0002"), QString()));
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_EQ(host.requests[1], QStringLiteral("&op=r&sn=E0002&karta=C0001&haslo=tajne"));
    EXPECT_EQ(host.information, QStringList{QStringLiteral("Zarezerwowano egzemplarz E0002")});
    ASSERT_EQ(host.slips.size(), 1u);
    // The card comes from the identification answer. Bar code, name and copy come from the
    // operation's answer, and the time comes from now().
    EXPECT_EQ(host.slips[0].card, QStringLiteral("C0001"));
    EXPECT_EQ(host.slips[0].barcode, QStringLiteral("B0001"));
    EXPECT_EQ(host.slips[0].name, QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(host.slips[0].copyId, QStringLiteral("E0002"));
    EXPECT_EQ(host.slips[0].when, host.now());
}

// Calls performOperation directly, which skips identification, with one queued answer per case. An
// R answer without "sn" still reports a reservation, ending in a space, but prints no slip. For W
// and w, the answer decides: a plain "&wynik=O" means ordered, while one naming a copy means
// reserved. T shows its decoded "ok" text, and an empty answer still counts as done. A "&wynik=T"
// for P appends the new due date.
TEST(OrderFlow, MessagesByOperation)
{
    struct Case {
        const char *action;
        const char *answer;
        const char16_t *message;
        bool slip;
    };
    const Case cases[] = {
        {"&op=R", "&wynik=O&sn=E5", u"Zarezerwowano egzemplarz E5", true},
        {"&op=R", "&wynik=O", u"Zarezerwowano egzemplarz ", false},   // no copy named: no slip
        {"&op=W", "&wynik=O", u"Zamówienie zostało przyjęte", false}, // ordered
        {"&op=w", "&wynik=O&sn=E5", u"Zarezerwowano egzemplarz E5", true}, // reserved
        {"&op=T", "&wynik=O&ok=Gotowe%21", u"Gotowe!", false},
        {"&op=U&sn=E5", "&wynik=O", u"Operacja została wykonana", false},
        {"&op=H&nowe=x", "", u"Operacja została wykonana", false},
        {"&op=P&sn=E5", "&wynik=T&sn=E5&termin=2026-02-16", u"Operacja została wykonana. Nowy termin zwrotu: 2026-02-16", false},
    };
    for (const Case &c : cases) {
        FakeHost host;
        host.answer(c.answer);
        // True in every case, since every queued answer succeeds.
        EXPECT_TRUE(OrderFlow(host).performOperation(QStringLiteral("C1"), QStringLiteral("p"), QString::fromLatin1(c.action)));
        EXPECT_EQ(host.information, QStringList{QString::fromUtf16(c.message)}) << c.action;
        EXPECT_EQ(host.slips.size(), c.slip ? 1u : 0u) << c.action;
    }
}

TEST(OrderFlow, NoSlipWhenSlipsAreOff)
{
    FakeHost host;
    host.slipsOn = false;
    host.answer("&wynik=O&sn=E1");
    // The copy is named and the reservation succeeds, but printingSlips returns false, so no slip
    // is printed.
    EXPECT_TRUE(OrderFlow(host).performOperation(QStringLiteral("C1"), QStringLiteral("p"), QStringLiteral("&op=R&sn=E1")));
    EXPECT_TRUE(host.slips.empty());
}

TEST(OrderFlow, FailedExchangesAreFailuresWithoutSlips)
{
    struct Case {
        bool broken;
        const char16_t *shown;
    };
    // A lost connection was reported by the connection itself: only a short note follows. The
    // client's failure text on a working connection (no "&wynik=" at all) is shown as it is.
    const Case cases[] = {
        {true, u"Operacja nie została wykonana"},
        {false, u"SEND: zerwane połączenie"},
    };
    // Each kind of failure is tried both as a failed identification (A) and as a failed operation
    // (R). Each must give exactly one error, with no information, slip or account.
    for (const Case &c : cases) {
        for (const char *action : {"&op=R&sn=E1", "&op=A"}) {
            FakeHost host;
            host.reader = ReaderIdentification{QStringLiteral("a"), false, QStringLiteral("b")};
            host.answers.push_back(BookingOutcome::read(QStringLiteral("err=SEND: zerwane połączenie"), c.broken, QString()));
            // The raw action text picks the route: A goes through identification, and anything
            // else goes straight to the operation.
            if (QByteArray(action) == "&op=A")
                EXPECT_FALSE(OrderFlow(host).handleOrderAction(QString::fromLatin1(action), QString()));
            else
                EXPECT_FALSE(OrderFlow(host).performOperation(QStringLiteral("C1"), QStringLiteral("p"), QString::fromLatin1(action)));
            EXPECT_EQ(host.errors, QStringList{QString::fromUtf16(c.shown)}) << action;
            EXPECT_TRUE(host.information.isEmpty());
            EXPECT_TRUE(host.slips.empty());
            EXPECT_TRUE(host.accounts.empty());
        }
    }
    FakeHost host;
    // A refused operation shows the server's Windows-1250 decoded text and prints no slip.
    host.answer("&wynik=Z&err=Egzemplarz%20wypo%BFyczony");
    EXPECT_FALSE(OrderFlow(host).performOperation(QStringLiteral("C1"), QStringLiteral("p"), QStringLiteral("&op=R&sn=E1")));
    EXPECT_EQ(host.errors, QStringList{QStringLiteral("Egzemplarz wypożyczony")});
    EXPECT_TRUE(host.slips.empty());
}

} // namespace
