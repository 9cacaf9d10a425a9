/*
 * Reads and writes program files as lines, choosing per file between UTF-8 and the escaped 8-bit
 * form. read loads the whole file, decides the encoding once for all lines with isUtf8Beyond7Bits,
 * and splits at LF, dropping a CR that ends a line. write encodes every line with EscapedAnsi,
 * adds CR LF and goes through QSaveFile, so the target is replaced only on commit.
 */
#include "act/global/GlobalProgramFile.h"

#include "net/WireText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace GlobalProgramFile {

namespace {

bool isUtf8Beyond7Bits(const QByteArray &bytes)
{
    bool beyond = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            beyond = true;
            break;
        }
    // Pure 7-bit content returns false here and is therefore read through EscapedAnsi::decode.
    if (!beyond)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes); // decoding happens on the conversion
    // A single invalid sequence sends the whole file down the 8-bit path.
    return !decoder.hasError() && !decoded.isEmpty();
}

} // namespace

QString readError(const QString &fileName)
{
    return QStringLiteral("Błąd czytania pliku ") + fileName;
}

QString writeError(const QString &fileName)
{
    return QStringLiteral("Błąd zapisu do pliku ") + fileName;
}

Read read(const QString &fileName)
{
    Read result;
    QFile file(fileName);
    // On an open or read failure the result keeps ok false and no lines.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return result;
    const bool utf8 = isUtf8Beyond7Bits(bytes);
    qsizetype start = 0;
    // A file ending in LF yields no empty last line, because the loop stops once start reaches the
    // size: "a\r\nb\n" gives "a" and "b". Empty lines in the middle are kept.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        result.lines << (utf8 ? QString::fromUtf8(line) : EscapedAnsi::decode(line));
        start = end + 1;
    }
    result.ok = true;
    return result;
}

bool write(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines) {
        const QByteArray bytes = EscapedAnsi::encode(line) + "\r\n";
        if (file.write(bytes) != bytes.size())
            return false;
    }
    // An early return above leaves the target untouched, since QSaveFile discards its uncommitted
    // temporary file.
    return file.commit();
}

} // namespace GlobalProgramFile
