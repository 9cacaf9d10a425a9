#pragma once

#include <QByteArray>
#include <QString>

// The UTF-8 decoders of the converters and of the file import. Both read one-, two- and
// three-byte sequences (three-byte surrogates included, as the wire form writes them) and
// standard four-byte sequences as surrogate pairs. Malformed input — a stray continuation byte,
// a sequence cut short, an impossible lead byte, a value that would be a NUL or lies beyond
// U+10FFFF — becomes U+FFFD; a byte that ends a short sequence early is read again on its own,
// so no ASCII is ever lost. Nothing is read past the end.
namespace Utf8Decoding {

QString decode(const char *bytes, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// The file import's decoder: the same, and the old five- and six-byte forms (leads F8–FD) are
// consumed whole as one U+FFFD.
QString decodeImport(const char *bytes, qsizetype size);
inline QString decodeImport(const QByteArray &bytes) { return decodeImport(bytes.constData(), bytes.size()); }

} // namespace Utf8Decoding
