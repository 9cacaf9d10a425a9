/*
 * Converts configuration file bytes to text and back. decode picks the character set from a
 * byte-order mark, then by whether the bytes are strict UTF-8, and otherwise uses Windows-1250. It
 * reports which set it chose so that encode can write the file back the same way. Both
 * Windows-1250 and UTF-16 map one code unit at a time; Windows-1250 goes through the Windows1250
 * table and its reverse lookup. readFile checks the name, existence, type and size before reading,
 * and describes each failure in words for the user.
 */
#include "session/IniText.h"

#include "net/Windows1250.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QString decodeWindows1250(const QByteArray &bytes)
{
    const char16_t *table = Windows1250::characterTable();
    // Each byte gives exactly one character, so the loop fills every slot of the uninitialised
    // text.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

// Returns false when some character has no Windows-1250 byte.
bool encodeWindows1250(const QString &text, QByteArray &bytes)
{
    // On failure bytes is left partly filled; encode then discards it and writes UTF-8 instead.
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<unsigned char> byte = Windows1250::fromUnicode(text[i].unicode());
        if (!byte)
            return false;
        bytes[i] = static_cast<char>(*byte);
    }
    return true;
}

QString decodeUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString text;
    text.reserve(bytes.size() / 2 + 1);
    qsizetype i = 0;
    // Each pair of bytes is one UTF-16 code unit. Little-endian 41 00 gives 0x0041, 'A'.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.append(QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first)));
    }
    if (i < bytes.size()) // an odd byte at the end cannot be a character
        text.append(QChar::ReplacementCharacter);
    return text;
}

QByteArray encodeUtf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Each QChar is one code unit written as two bytes: 'A' is 00 41 big-endian and 41 00
    // little-endian.
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

} // namespace

namespace IniText {

bool isValidUtf8(const char *bytes, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        // Lead bytes 0xC0 and 0xC1 can only start overlong forms, and 0xF5 and above would exceed
        // U+10FFFF. These, like a stray continuation byte, fall to the refusing branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                secondLow = 0xA0; // shorter forms are overlong
            else if (lead == 0xED)
                secondHigh = 0x9F; // U+D800..U+DFFF are surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                secondLow = 0x90;
            else if (lead == 0xF4)
                secondHigh = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid.
        if (size - i < length)
            return false;
        // Narrowing the second byte's range by lead byte rules out overlong forms, surrogates and
        // values above U+10FFFF in one test; the later bytes need only be continuations. Example:
        // E0 80 80 fails here since 0x80 < 0xA0.
        if (p[i + 1] < secondLow || p[i + 1] > secondHigh)
            return false;
        for (int k = 2; k < length; ++k)
            if (!isContinuation(p[i + k]))
                return false;
        i += length;
    }
    return true;
}

IniDecodedText decode(const QByteArray &bytes)
{
    // A mark decides before any content check. It is left out of the text but recorded, so encode
    // writes it back.
    if (bytes.startsWith(kUtf8Bom))
        return {QString::fromUtf8(bytes.mid(kUtf8Bom.size())), IniEncoding::Utf8WithBom};
    if (bytes.startsWith(kUtf16LeBom))
        return {decodeUtf16(bytes.mid(2), false), IniEncoding::Utf16LeWithBom};
    if (bytes.startsWith(kUtf16BeBom))
        return {decodeUtf16(bytes.mid(2), true), IniEncoding::Utf16BeWithBom};
    // Plain ASCII passes as valid UTF-8 and is recorded as Utf8, so it is saved without a mark.
    if (isValidUtf8(bytes.constData(), bytes.size()))
        return {QString::fromUtf8(bytes), IniEncoding::Utf8};
    // Windows-1250 maps every byte to a character, so this last choice never fails.
    return {decodeWindows1250(bytes), IniEncoding::Windows1250};
}

IniEncodedText encode(const QString &text, IniEncoding encoding)
{
    switch (encoding) {
    case IniEncoding::Utf8:
        return {text.toUtf8(), encoding};
    case IniEncoding::Utf8WithBom:
        return {kUtf8Bom + text.toUtf8(), encoding};
    case IniEncoding::Windows1250: {
        QByteArray bytes;
        if (encodeWindows1250(text, bytes))
            return {bytes, encoding};
        // Example: text that gained a character such as '中' is saved as UTF-8 with a mark, and the
        // returned encoding says so.
        return {kUtf8Bom + text.toUtf8(), IniEncoding::Utf8WithBom};
    }
    case IniEncoding::Utf16LeWithBom:
        return {kUtf16LeBom + encodeUtf16(text, false), encoding};
    case IniEncoding::Utf16BeWithBom:
        return {kUtf16BeBom + encodeUtf16(text, true), encoding};
    }
    // Reached only for a value outside the enum's named ones.
    return {text.toUtf8(), IniEncoding::Utf8};
}

IniFileContents readFile(const QString &fileName)
{
    IniFileContents contents;
    if (fileName.contains(QChar(0))) {
        // No file can have such a name (and the file functions would only warn about it).
        contents.status = IniFileContents::Status::Unreadable;
        contents.errorText = QStringLiteral("Nieprawidłowa nazwa pliku \"%1\"").arg(QString(fileName).replace(QChar(0), QLatin1Char('?')));
        return contents;
    }
    const QFileInfo info(fileName);
    // A missing file gets no error text; errorText is set only for Unreadable.
    if (!info.exists()) {
        contents.status = IniFileContents::Status::Missing;
        return contents;
    }
    // From here every early return is Unreadable; only the end of the function turns it into Read.
    contents.status = IniFileContents::Status::Unreadable;
    if (!info.isFile()) {
        contents.errorText = QStringLiteral("\"%1\" nie jest plikiem").arg(fileName);
        return contents;
    }
    if (info.size() > kMaximumFileSize) {
        contents.errorText = QStringLiteral("Plik \"%1\" jest za duży").arg(fileName);
        return contents;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.errorText = QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(fileName, file.errorString());
        return contents;
    }
    // Read in blocks rather than asking for the limit at once, which would set aside the whole
    // limit for every file; stop one block past the limit, since the file may have grown since
    // its size was seen above.
    QByteArray bytes;
    // Reserving the size seen above lets an unchanged file be read without growing the buffer.
    bytes.reserve(info.size());
    // The loop stops at the end of the file, or once more than the limit has been read, at most
    // one block past it.
    while (bytes.size() <= kMaximumFileSize) {
        const QByteArray block = file.read(64 * 1024);
        if (block.isEmpty())
            break;
        bytes += block;
    }
    if (bytes.size() > kMaximumFileSize) {
        contents.errorText = QStringLiteral("Plik \"%1\" jest za duży").arg(fileName);
        return contents;
    }
    // An empty block ends the loop both at the end of the file and on a read error; the error
    // state tells the two apart.
    if (file.error() != QFileDevice::NoError) {
        contents.errorText = QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(fileName, file.errorString());
        return contents;
    }
    contents.status = IniFileContents::Status::Read;
    contents.decoded = decode(bytes);
    return contents;
}

} // namespace IniText
