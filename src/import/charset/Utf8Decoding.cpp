#include "import/charset/Utf8Decoding.h"

#include <QStringDecoder>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

QString decodeWith(const char *bytes, qsizetype size, bool longForms)
{
    // Well-formed text reads the same with any decoder: Qt's fast one does it. Only text it finds
    // malformed goes the careful way below, which decides what each bad sequence becomes.
    {
        QStringDecoder fast(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        QString text = fast.decode(QByteArrayView(bytes, size));
        if (!fast.hasError())
            return text;
    }
    const auto at = [bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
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
        } else if (longForms && lead >= 0xF5 && lead <= 0xF7) {
            length = 4; // beyond U+10FFFF: consumed, replaced below
        } else if (longForms && lead >= 0xF8 && lead <= 0xFB) {
            length = 5;
        } else if (longForms && (lead == 0xFC || lead == 0xFD)) {
            length = 6;
        }
        if (length == 0) { // stray continuation, C0/C1 overlong leads, FE, FF
            out.append(QChar(kReplacement));
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < size && (at(i + taken) & 0xC0) == 0x80) {
            value = value << 6 | (at(i + taken) & 0x3F);
            ++taken;
        }
        i += taken;
        if (taken < length || length > 4 || value > 0x10FFFF) {
            out.append(QChar(kReplacement));
            continue;
        }
        if (value < 0x10000) {
            const bool overlong = (length == 3 && value < 0x800) || (length == 4);
            out.append(QChar(overlong || value == 0 ? kReplacement : char16_t(value)));
        } else {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        }
    }
    return out;
}

} // namespace

namespace Utf8Decoding {

QString decode(const char *bytes, qsizetype size)
{
    return decodeWith(bytes, size, false);
}

QString decodeImport(const char *bytes, qsizetype size)
{
    return decodeWith(bytes, size, true);
}

} // namespace Utf8Decoding
