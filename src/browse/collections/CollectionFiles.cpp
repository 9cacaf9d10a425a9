/*
 * Reads and writes collection and query files as bytes decoded or encoded here. Reading tries
 * UTF-8 and falls back to EscapedAnsi when any byte sequence is not valid UTF-8. Writing encodes
 * each line with EscapedAnsi, ends it with CRLF and goes through QSaveFile, so a failed write
 * leaves an existing file as it was. Collections are read in two steps: numberLines gives the
 * lines, then numbersOf turns them into numbers through the caller's conversion.
 */
#include "browse/collections/CollectionFiles.h"

#include "browse/collections/LMcollection.h"
#include "net/WireText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace CollectionFiles {

QString textOf(const QByteArray &bytes)
{
    // The stateless decoder's error flag covers the whole buffer, so one invalid sequence sends
    // the entire file to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return EscapedAnsi::decode(bytes);
}

QStringList numberLines(const QByteArray &bytes)
{
    QStringList lines;
    // Splitting on LF and trimming also drops the CR of CRLF lines: " 123\r" becomes "123".
    for (const QString &line : textOf(bytes).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

std::vector<std::uint32_t> numbersOf(const QStringList &lines, const std::function<std::uint32_t(const QString &)> &toNumber)
{
    std::vector<std::uint32_t> numbers;
    numbers.reserve(std::size_t(lines.size()));
    for (const QString &line : lines)
        if (const std::uint32_t number = toNumber(line))
            numbers.push_back(number);
    return numbers;
}

std::optional<QStringList> readNumberLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return numberLines(file.readAll());
}

bool writeCollection(const QString &fileName, const LMcollection &collection, const std::function<QString(std::uint32_t)> &shown)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The walk ends when next() or first() gives 0, so an empty collection writes an empty file.
    for (std::uint32_t n = collection.first(); n != 0; n = collection.next(n))
        file.write(EscapedAnsi::encode(shown(n)) + "\r\n");
    // The target file is replaced only when commit succeeds.
    return file.commit();
}

QString queryOf(const QByteArray &bytes)
{
    QString text = textOf(bytes);
    // Both line breaks are removed, so "ab\r\ncd" reads as "abcd".
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

std::optional<QString> readQuery(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return queryOf(file.readAll());
}

bool writeQuery(const QString &fileName, const QString &query)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The query is written as a single line ending in CRLF, which queryOf removes again on
    // reading.
    file.write(EscapedAnsi::encode(query) + "\r\n");
    return file.commit();
}

} // namespace CollectionFiles
