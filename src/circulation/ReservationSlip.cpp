/*
 * Builds the one data row of the slip from a reservation, the copy's call number and description
 * line, and the two label lines, and fetches the copy's entry from the server. row joins fixed
 * keys with values, and it passes every value through rowValue so that an embedded "&" cannot cut
 * a pair short. The description line is first stripped of its ESC…SUB markup by description.
 * fetchCopy is the only function here that talks to the client.
 */
#include "circulation/ReservationSlip.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/ServerIndexes.h"

namespace ReservationSlip {

QString rowValue(const QString &value)
{
    QString out = value;
    // Only '&' is replaced, so "A&B" becomes "A", ESC, "1", "B"; '=' and every other character
    // pass through unchanged.
    out.replace(u'&', QStringLiteral("\x1b" "1"));
    return out;
}

QString description(const QString &line)
{
    constexpr QChar kEsc(0x1b), kSub(0x1a);
    QString out;
    out.reserve(line.size());
    // `at` moves either past one plain character or past a whole command, so each character is
    // looked at once; an empty line gives an empty result.
    for (qsizetype at = 0; at < line.size();) {
        const QChar c = line[at];
        if (c != kEsc) {
            // A CR outside a command becomes a blank, and trimmed() later drops such blanks at
            // either end.
            out += c == u'\r' ? QChar(u' ') : c;
            ++at;
            continue;
        }
        // A command runs to its SUB; one left open ends at the next CR (which stays, as a blank)
        // or at the end of the line.
        qsizetype end = at + 1;
        while (end < line.size() && line[end] != kSub && line[end] != u'\r')
            ++end;
        // The line break keeps the words it separates apart.
        if (at + 1 < end && line[at + 1] == u'/')
            out += u' ';
        // Example: "ab" ESC "/" SUB "cd" has ESC at 2 and SUB at 4; line[3] is '/', so a blank is
        // added and `at` jumps to 5, giving "ab cd". A command stopped by a CR leaves `at` on the
        // CR, which the next round turns into a blank. ESC followed directly by SUB adds nothing.
        at = end < line.size() && line[end] == kSub ? end + 1 : end;
    }
    return out.trimmed();
}

QString row(const SlipData &slip, const QString &callNumber, const QString &descriptionLine, const Labels &labels)
{
    // The date parts are plain integers, so nothing is zero-padded: day 5 of month 3 starts the
    // value with "5.3.".
    const QDate date = slip.when.date();
    // The array order is the order of the pairs in the row, and each pair starts with "&", so the
    // row itself starts with "&".
    const QString pairs[][2] = {
        {QStringLiteral("id"), slip.card},
        {QStringLiteral("karta"), slip.barcode},
        {QStringLiteral("data"), QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year())},
        {QStringLiteral("godz"), slip.when.time().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("nalepka1"), labels.first},
        {QStringLiteral("nalepka2"), labels.second},
        {QStringLiteral("nazwisko"), slip.name},
        {QStringLiteral("sn"), slip.copyId},
        {QStringLiteral("sygnatura"), callNumber},
        {QStringLiteral("opis"), description(descriptionLine)},
    };
    QString out;
    for (const auto &pair : pairs)
        out += u'&' + pair[0] + u'=' + rowValue(pair[1]);
    return out;
}

std::unique_ptr<TVeskRecord> fetchCopy(TVeskClient &client, qint32 selector, const QString &copyId)
{
    std::unique_ptr<TVeskRecord> entry =
        client.GetFirstEntry(ServerIndex::kCopies, selector, ServerIndex::kCopyById, QString() /*restriction*/, copyId /*key*/);
    // A broken connection yields nullptr even when an entry object came back, so callers see a
    // failure and a missing entry alike.
    if (client.IsBroken())
        return nullptr;
    return entry;
}

} // namespace ReservationSlip
