#pragma once

// Bytes of requests and answers written out by hand in the tests: command bytes, little-endian
// int32s and zero-terminated ASCII strings. Non-ASCII text is written in hexadecimal.
#include <QByteArray>
#include <QStringList>

#include <initializer_list>

namespace wire {

struct Item {
    QByteArray bytes;
};

inline Item b(int code)
{
    return {QByteArray(1, char(code))};
}

inline Item i(qint32 value)
{
    const auto u = static_cast<quint32>(value);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    return {QByteArray(bytes, 4)};
}

inline Item s(const char *ascii)
{
    return {QByteArray(ascii) + '\0'};
}

inline Item hex(const char *digits)
{
    return {QByteArray::fromHex(digits)};
}

inline QByteArray bytes(std::initializer_list<Item> items)
{
    QByteArray out;
    for (const Item &item : items)
        out += item.bytes;
    return out;
}

// A standard answer of ASCII lines.
inline QByteArray answer(std::initializer_list<const char *> lines)
{
    QByteArray out = i(qint32(lines.size())).bytes;
    for (const char *line : lines)
        out += s(line).bytes;
    return out;
}

// A block download of one block.
inline QByteArray blocks(const QByteArray &content)
{
    return i(qint32(content.size())).bytes + i(qint32(content.size())).bytes + content;
}

} // namespace wire
