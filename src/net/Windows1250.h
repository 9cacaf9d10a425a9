#pragma once

#include <QChar>
#include <optional>

// The Windows-1250 code page, the single-byte character set of the catalogue servers and of
// every escaped text file. Our own table, so the wire form does not depend on the locale or on
// which converters the C library happens to carry.
namespace Windows1250 {

// The character a byte stands for. The five bytes the code page leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) stand for the C1 control of the same number, so every byte survives a
// round trip.
char16_t toUnicode(unsigned char byte);

// The byte for a UTF-16 code unit, or nothing when the code page has no such character.
std::optional<unsigned char> fromUnicode(char16_t unit);

// The tables behind these, for converters of long texts: 256 characters indexed by byte, and
// 65,536 bytes indexed by code unit where 0 means "no byte" (except for U+0000 itself).
const char16_t *characterTable();
const unsigned char *byteTable();

} // namespace Windows1250
