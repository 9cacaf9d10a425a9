/*
 * Builds the "&name=value" texts sent for circulation and reads values back out of answers.
 * Sending escapes only "%" and "&". Reading treats each "%" as the start of a two-digit byte code
 * mapped through Windows-1250. value() joins rawValue and decode.
 */
#include "circulation/BookingText.h"

#include "net/Windows1250.h"

namespace BookingText {

QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Only these two characters would break the pair syntax: "a&b%" becomes "a%26b%25".
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'&')
            out += QStringLiteral("%26");
        else
            out += c;
    }
    return out;
}

QStringList forms(const QString &value)
{
    if (value.isEmpty())
        return {};
    QStringList out{value};
    const QString escaped = escape(value);
    // A value with no "%" or "&" escapes to itself and is listed once.
    if (escaped != value)
        out << escaped;
    return out;
}

QString pairs(std::initializer_list<Pair> list)
{
    QString out;
    for (const Pair &pair : list)
        out += u'&' + pair.first + u'=' + escape(pair.second);
    return out;
}

std::optional<QString> rawValue(const QString &text, const QString &name)
{
    // The leading "&" keeps "sn" from matching inside another name such as "&isn="; the first
    // occurrence wins.
    const QString marker = u'&' + name + u'=';
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + marker.size();
    const qsizetype end = text.indexOf(u'&', from);
    // With no later "&" the value runs to the end: "&op=R&sn=5" read for "sn" gives "5".
    return text.mid(from, end < 0 ? -1 : end - from);
}

namespace {
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}
} // namespace

QString decode(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // Both i+1 and i+2 must lie inside the text. Otherwise only the "@" is added and the loop
        // goes on from the next character, so "ab%4" gives "ab@4".
        if (i + 2 >= raw.size()) {
            // Fewer than two characters after it: what follows is read as it stands.
            out += u'@';
            continue;
        }
        const int high = hexDigit(raw[i + 1]);
        const int low = hexDigit(raw[i + 2]);
        // Both characters are consumed even when they are not hexadecimal digits, so "%zz1" gives
        // "@1", while "%41" gives "A".
        out += high < 0 || low < 0 ? QChar(u'@') : QChar(Windows1250::toUnicode(static_cast<unsigned char>(high * 16 + low)));
        i += 2;
    }
    return out;
}

QString value(const QString &text, const QString &name)
{
    const std::optional<QString> raw = rawValue(text, name);
    return raw ? decode(*raw) : QString();
}

} // namespace BookingText
