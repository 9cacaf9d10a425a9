#include "circulation/ReservationSlip.h"

#include "net/Answers.h"
#include "net/TVeskClient.h"

namespace ReservationSlip {

QString rowValue(const QString &value)
{
    QString out = value;
    out.replace(u'&', QStringLiteral("\x1b" "1"));
    return out;
}

QString description(const QString &line)
{
    QString out;
    out.reserve(line.size());
    bool inMarkup = false;
    for (const QChar c : line) {
        if (inMarkup) {
            if (c == QChar(0x1a))
                inMarkup = false;
            continue;
        }
        if (c == QChar(0x1b)) {
            inMarkup = true;
            continue;
        }
        out += c == u'\r' ? QChar(u' ') : c;
    }
    return out.trimmed();
}

QString row(const SlipData &slip, const QString &callNumber, const QString &descriptionLine, const Labels &labels)
{
    const QDate date = slip.when.date();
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
    std::unique_ptr<TVeskRecord> entry = client.GetFirstEntry(6, selector, 3, copyId, QString());
    if (client.IsBroken())
        return nullptr;
    return entry;
}

} // namespace ReservationSlip
