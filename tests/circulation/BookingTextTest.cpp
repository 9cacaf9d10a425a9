/*
 * Covers the text layer of booking requests and answers. Values are escaped into "&name=value"
 * pairs, and answer values are read back by name, with "%XX" decoded as Windows-1250 bytes.
 * One-character operation codes are parsed and mapped to window captions. An answer, together with
 * whether the connection broke, is turned into a Done, Refused or Failed outcome. A scripted
 * client shows how an exchange that loses its connection is reported.
 */
#include "circulation/BookingOutcome.h"
#include "circulation/BookingText.h"
#include "circulation/OperationCode.h"

#include "support/ScriptedClient.h"

#include <gtest/gtest.h>

namespace {

// Raw answer text and its expected decoding, both as UTF-16 literals.
struct DecodeCase {
    const char16_t *raw;
    const char16_t *expected;
};

// Only "%" and "&" are escaped: "%" becomes "%25" and "&" becomes "%26", while spaces and
// everything else stay as they are. pairs joins the pairs in the given order, each as "&name="
// followed by the escaped value.
TEST(BookingText, EscapesPercentAndAmpersandInValues)
{
    EXPECT_EQ(BookingText::escape(QStringLiteral("Kowalski & Syn 100%")), QStringLiteral("Kowalski %26 Syn 100%25"));
    EXPECT_EQ(BookingText::pairs({{QStringLiteral("op"), QStringLiteral("A")},
                                  {QStringLiteral("nazwisko"), QStringLiteral("A&B")},
                                  {QStringLiteral("haslo"), QStringLiteral("%x")}}),
              QStringLiteral("&op=A&nazwisko=A%26B&haslo=%25x"));
}

TEST(BookingText, DecodesAnswerValues)
{
    // When a "%" is not followed by two hex digits, it becomes "@". The next two characters are
    // dropped only when at least one of them is not a hex digit, as in "%zz" or "%4G". If fewer
    // than two characters follow, what is there is kept. Hex digits may be upper or lower case.
    const DecodeCase cases[] = {
        {u"%41", u"A"},
        {u"a%41b", u"aAb"},
        {u"%zzB", u"@B"},       // two non-hex characters: "@", both dropped
        {u"%4", u"@4"},         // one character after it: "@" and the rest as it stands
        {u"ab%", u"ab@"},       // nothing after it
        {u"%4G!", u"@!"},       // one hex digit is not enough
        {u"%b9%B3", u"ął"},     // a Windows-1250 code
        {u"%25%26", u"%&"},
        {u"", u""},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(BookingText::decode(QString::fromUtf16(c.raw)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.raw).toStdString();
}

// Only the first "karta" counts, so "X" is ignored, and "%20" in the value is decoded. An empty
// value reads as an empty string. rawValue still distinguishes a present but empty "sn" from an
// absent "bar".
TEST(BookingText, ReadsTheValueAfterTheFirstOccurrenceOfTheName)
{
    const QString answer = QStringLiteral("&wynik=O&karta=C0001&nazwisko=Kowalski%20Jan&karta=X&sn=");
    EXPECT_EQ(BookingText::value(answer, QStringLiteral("karta")), QStringLiteral("C0001"));
    EXPECT_EQ(BookingText::value(answer, QStringLiteral("nazwisko")), QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(BookingText::value(answer, QStringLiteral("sn")), QString());
    EXPECT_FALSE(BookingText::rawValue(answer, QStringLiteral("bar")));
    EXPECT_TRUE(BookingText::rawValue(answer, QStringLiteral("sn")));
    // The name must follow an "&": "err=" at the start of a text is no pair.
    EXPECT_EQ(BookingText::value(QStringLiteral("err=zerwane"), QStringLiteral("err")), QString());
}

// The code is the single character after "&op=", made upper case and decoded first, so "%55" gives
// "U". Two characters, none, or no "op" pair at all give a space.
TEST(OperationCode, ReadsOneCharacterCodes)
{
    const std::pair<const char *, char16_t> cases[] = {
        {"&op=A", u'A'}, {"&op=r&sn=1", u'R'}, {"&op=w", u'W'}, {"&op=WW", u' '},
        {"&op=", u' '},  {"&sn=1", u' '},      {"&op=T", u'T'},  {"&op=%55", u'U'},
    };
    for (const auto &[action, code] : cases)
        EXPECT_EQ(OperationCode::of(QString::fromLatin1(action)), QChar(code)) << action;
}

// Only these six codes have a caption. "T", space, "X" and "P" get no caption at all.
TEST(OperationCode, CaptionsOfTheOrderingWindow)
{
    const std::pair<char16_t, const char16_t *> cases[] = {
        {u'A', u"Przeglądanie kont"},      {u'H', u"Zmień hasło"},
        {u'R', u"Zarezerwuj egzemplarz"},  {u'S', u"Usuń zamówienie wydania"},
        {u'U', u"Usuń rezerwację"},        {u'W', u"Zamów lub zarezerwuj"},
    };
    for (const auto &[code, caption] : cases)
        EXPECT_EQ(OperationCode::caption(QChar(code)), QString::fromUtf16(caption));
    for (const char16_t code : {u'T', u' ', u'X', u'P'})
        EXPECT_FALSE(OperationCode::caption(QChar(code)));
}

// The order of checks is as follows. A broken connection always gives the fixed failure text, even
// with "&wynik=O". "&wynik=Z" is a refusal carrying the decoded "err" value. An "err=" answer with
// no result is a failure showing the client's text. An answer with neither a result nor an error
// counts as done.
TEST(BookingOutcome, FailureBeforeRefusalBeforeSuccess)
{
    using S = BookingOutcome::Status;
    struct Case {
        const char *answer;
        bool broken;
        S status;
        const char16_t *message;
    };
    const Case cases[] = {
        {"&wynik=O&karta=1", false, S::Done, u""},
        {"&karta=1", false, S::Done, u""},
        {"&wynik=Z&err=Z%B3e%20has%B3o", false, S::Refused, u"Złe hasło"},
        // Refused on a working connection: the client's own text.
        {"err=SEND: zerwane połączenie", false, S::Failed, u"SEND: zerwane połączenie"},
        {"err=", false, S::Failed, u"zerwane"},
        // A broken connection has said why already: a short fixed text, nothing repeated.
        {"err=SEND: zerwane połączenie", true, S::Failed, u"Operacja nie została wykonana"},
        {"&wynik=O", true, S::Failed, u"Operacja nie została wykonana"},
    };
    for (const Case &c : cases) {
        // The third argument is what the message falls back to when the client's failure text is
        // empty, as in the "err=" case.
        const BookingOutcome outcome = BookingOutcome::read(QString::fromUtf8(c.answer), c.broken, QStringLiteral("zerwane"));
        EXPECT_EQ(outcome.status, c.status) << c.answer;
        EXPECT_EQ(outcome.message, QString::fromUtf16(c.message)) << c.answer;
    }
}

// A booking whose connection is already broken, breaks under it, or breaks and is made anew.
class BookingConnection : public ScriptedClient
{
public:
    // Answers replies normally. BrokenBefore is broken before any request is made. Breaks becomes
    // broken during the call. Reconnects reports a new connection and an empty error.
    enum class Goes { Answers, BrokenBefore, Breaks, Reconnects };
    // Only BrokenBefore reports IsBroken before Booking is called. This is what lets exchange tell
    // that nothing was sent.
    explicit BookingConnection(Goes goes) : m_goes(goes), m_broken(goes == Goes::BrokenBefore) {}
    // The request is ignored, and each mode returns its fixed answer.
    QString Booking(const QString &) override
    {
        switch (m_goes) {
        case Goes::Answers:
            return QStringLiteral("&wynik=O&sn=20000001");
        case Goes::BrokenBefore:
            return QStringLiteral("err=GETSTRING: zerwane połączenie");
        case Goes::Breaks:
            m_broken = true;
            return QStringLiteral("err=GETSTRING: zerwane połączenie");
        case Goes::Reconnects:
            m_reconnected = true;
            return QStringLiteral("err=");
        }
        // This line is reached only with a value outside the enumeration.
        return {};
    }
    bool IsBroken() const override { return m_broken; }
    bool WasReconnected() const override { return m_reconnected; }

private:
    Goes m_goes;
    bool m_broken;
    bool m_reconnected = false;
};

// Only Answers is done. If the connection was already broken, the short fixed text is shown. If it
// broke during the call, or was made anew, the outcome cannot be known. The message for that case
// names card 12 and copy 20000001, both taken from the request.
TEST(BookingOutcome, ARequestWhoseAnswerWasLostIsNotDoneAgainAndItsOutcomeIsUnknown)
{
    using Goes = BookingConnection::Goes;
    const QString request = QStringLiteral("&op=R&sn=20000001&karta=12&haslo=x");
    const QString unknown = QStringLiteral("Połączenie z serwerem zostało przerwane, zanim nadeszła odpowiedź: nie wiadomo, czy "
                                           "operacja została wykonana. Nie wysłano jej ponownie, żeby nie wykonać jej dwa razy. "
                                           "Sprawdź konto czytelnika 12 i egzemplarz 20000001, zanim ją powtórzysz.");
    struct Case {
        Goes goes;
        bool done;
        QString message;
    };
    const Case cases[] = {
        {Goes::Answers, true, QString()},
        // Nothing went out: it was not done.
        {Goes::BrokenBefore, false, QStringLiteral("Operacja nie została wykonana")},
        {Goes::Breaks, false, unknown},
        {Goes::Reconnects, false, unknown},
    };
    for (const Case &c : cases) {
        // Tags every failure inside the loop with the numeric mode.
        SCOPED_TRACE(int(c.goes));
        BookingConnection client(c.goes);
        const BookingOutcome outcome = BookingOutcome::exchange(client, request);
        EXPECT_EQ(outcome.done(), c.done);
        EXPECT_EQ(outcome.message, c.message);
    }
}

} // namespace
