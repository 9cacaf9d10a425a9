// Feeds arbitrary bytes, read as UTF-8, to the reading of circulation answers and the making of
// requests and slip rows. A value read is never longer than its raw text and holds no "&"; any
// text sent as a value reads back as itself; the client's failure text ("err=…") is never a
// success; the operation code is one character and never "r" or "w"; and a slip row built from
// the text gives every value back through the report's own reading.
#include "circulation/BookingOutcome.h"
#include "circulation/BookingText.h"
#include "circulation/OperationCode.h"
#include "circulation/ReservationSlip.h"
#include "reports/table/ReportRow.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    for (const QString &name : {QStringLiteral("wynik"), QStringLiteral("err"), QStringLiteral("sn"), QStringLiteral("op")}) {
        const std::optional<QString> raw = BookingText::rawValue(input, name);
        const QString value = BookingText::value(input, name);
        require(raw.has_value() || value.isEmpty());
        if (raw) {
            require(!raw->contains(u'&'));
            require(value.size() <= raw->size());
            require(value == BookingText::decode(*raw));
        }
    }
    require(BookingText::decode(BookingText::escape(input)) == input);
    require(BookingText::value(BookingText::pairs({{QStringLiteral("op"), QStringLiteral("A")}, {QStringLiteral("nazwisko"), input}}),
                               QStringLiteral("nazwisko"))
            == input);

    const QChar code = OperationCode::of(input);
    require(code != u'r' && code != u'w');
    if (OperationCode::caption(code))
        require(OperationCode::known(code));

    for (const bool broken : {false, true}) {
        const BookingOutcome outcome = BookingOutcome::read(input, broken, QStringLiteral("zerwane"));
        if (broken || input.startsWith(QStringLiteral("err=")))
            require(outcome.status == BookingOutcome::Status::Failed && !outcome.message.isEmpty());
    }

    // Every value of a slip row comes back whole (a literal ESC "1" in it reads as "&", as in
    // every row of a table report).
    const QString half = input.left(input.size() / 2);
    const QString whole = ReportRow::unescape(input);
    const QString halfRead = ReportRow::unescape(half);
    SlipData slip{input, half, input, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), half};
    const QString row = ReservationSlip::row(slip, input, half, {input, half});
    require(ReportRow::value(row, u"id") == whole);
    require(ReportRow::value(row, u"karta") == halfRead);
    require(ReportRow::value(row, u"nazwisko") == whole);
    require(ReportRow::value(row, u"sygnatura") == whole);
    require(ReportRow::value(row, u"nalepka1") == whole);
    require(ReportRow::value(row, u"sn") == halfRead);
    return 0;
}
