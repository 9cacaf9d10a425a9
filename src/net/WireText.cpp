#include "net/WireText.h"

#include "net/Windows1250.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kSub = 0x1A;
constexpr int kEscapeLength = 7; // ESC "U" h h h h SUB

char hexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// Only upper-case digits count; any other byte is read as 0, as the servers do.
unsigned hexValue(char byte)
{
    if (byte >= '0' && byte <= '9')
        return unsigned(byte - '0');
    if (byte >= 'A' && byte <= 'F')
        return unsigned(byte - 'A' + 10);
    return 0;
}

} // namespace

namespace EscapedAnsi {

QByteArray encode(const QString &text)
{
    const unsigned char *bytes = Windows1250::byteTable();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    QByteArray out(size, Qt::Uninitialized);
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        const unsigned char byte = bytes[unit];
        if (byte != 0 || unit == 0) {
            out.data()[written++] = char(byte);
            continue;
        }
        // Room for the escape and for the rest of the text at one byte a character.
        const qsizetype needed = written + kEscapeLength + (size - i - 1);
        if (needed > out.size())
            out.resize(std::max(needed, out.size() * 2));
        char *escape = out.data() + written;
        escape[0] = kEsc;
        escape[1] = 'U';
        escape[2] = hexDigit(unit >> 12);
        escape[3] = hexDigit(unit >> 8);
        escape[4] = hexDigit(unit >> 4);
        escape[5] = hexDigit(unit);
        escape[6] = kSub;
        written += kEscapeLength;
    }
    out.truncate(written);
    return out;
}

QString decode(const char *bytes, qsizetype size)
{
    const char16_t *characters = Windows1250::characterTable();
    QString out(size, Qt::Uninitialized);
    char16_t *target = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    while (i < size) {
        // Plain text up to the next ESC, converted by table.
        const void *esc = std::memchr(bytes + i, kEsc, size_t(size - i));
        const qsizetype runEnd = esc ? static_cast<const char *>(esc) - bytes : size;
        for (; i < runEnd; ++i)
            *target++ = characters[static_cast<unsigned char>(bytes[i])];
        if (i == size)
            break;
        if (i + kEscapeLength <= size && bytes[i + 1] == 'U' && bytes[i + 6] == kSub) {
            *target++ = char16_t(hexValue(bytes[i + 2]) << 12 | hexValue(bytes[i + 3]) << 8
                                 | hexValue(bytes[i + 4]) << 4 | hexValue(bytes[i + 5]));
            i += kEscapeLength;
        } else {
            *target++ = characters[static_cast<unsigned char>(bytes[i])];
            ++i;
        }
    }
    out.truncate(target - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

} // namespace EscapedAnsi

namespace WireUtf8 {

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const unsigned unit = ch.unicode();
        if (unit < 0x80) {
            out.append(char(unit));
        } else if (unit < 0x800) {
            out.append(char(0xC0 | unit >> 6));
            out.append(char(0x80 | (unit & 0x3F)));
        } else {
            out.append(char(0xE0 | unit >> 12));
            out.append(char(0x80 | ((unit >> 6) & 0x3F)));
            out.append(char(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The careful way, for text the fast decoder found malformed: it decides what each bad sequence
// becomes.
QString decodeCarefully(const char *bytes, qsizetype size, LongForms longForms)
{
    const auto at = [bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // The full three-byte sequence at i, as a value, or none when it is not one.
    const auto threeByteValue = [&](qsizetype i) -> int {
        if (i + 2 >= size || (at(i) & 0xF0) != 0xE0 || (at(i + 1) & 0xC0) != 0x80 || (at(i + 2) & 0xC0) != 0x80)
            return -1;
        return int((at(i) & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F));
    };

    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = at(i);
        if (lead < 0x80) {
            qsizetype run = i + 1;
            while (run < size && at(run) < 0x80)
                ++run;
            out.append(QLatin1StringView(bytes + i, run - i));
            i = run;
            continue;
        }
        int length = 0;
        unsigned value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else if (longForms == LongForms::ConsumedWhole && lead >= 0xF5 && lead <= 0xF7) {
            length = 4; // beyond U+10FFFF: consumed, replaced below
            value = 0x110000;
        } else if (longForms == LongForms::ConsumedWhole && lead >= 0xF8 && lead <= 0xFB) {
            length = 5;
        } else if (longForms == LongForms::ConsumedWhole && (lead == 0xFC || lead == 0xFD)) {
            length = 6;
        }
        if (length == 0) { // a stray continuation byte, C0/C1 (overlong leads), F5–FF
            out.append(QChar(kReplacement));
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < size && (at(i + taken) & 0xC0) == 0x80) {
            value = value << 6 | (at(i + taken) & 0x3F);
            ++taken;
        }
        if (taken < length || length > 4) { // cut short, or an old long form
            out.append(QChar(kReplacement));
            i += taken;
            continue;
        }
        const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (overlong || value > 0x10FFFF) {
            out.append(QChar(kReplacement));
        } else if (value >= 0xD800 && value <= 0xDBFF) {
            // A high surrogate stands for nothing unless its low half follows at once.
            const int low = threeByteValue(i + 3);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.append(QChar(char16_t(value)));
                out.append(QChar(char16_t(low)));
                i += 6;
                continue;
            }
            out.append(QChar(kReplacement));
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            out.append(QChar(kReplacement));
        } else if (value < 0x10000) {
            out.append(QChar(char16_t(value)));
        } else {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        }
        i += length;
    }
    return out;
}

} // namespace

QString decode(const char *bytes, qsizetype size, LongForms longForms)
{
    // Well-formed text reads the same with any decoder: Qt's fast one does it (it refuses
    // overlong forms, surrogates and values beyond U+10FFFF). Only text it finds malformed, or
    // surrogates written one by one as encode writes them, goes the careful way.
    QStringDecoder fast(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = fast.decode(QByteArrayView(bytes, size));
    if (!fast.hasError())
        return text;
    return decodeCarefully(bytes, size, longForms);
}

} // namespace WireUtf8
