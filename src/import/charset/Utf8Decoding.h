#pragma once

#include <QByteArray>
#include <QString>

// The UTF-8 decoders of the converters and of the file import. Both are the program's one UTF-8
// decoder (WireUtf8::decode, the same rules on the wire and in files): one-, two- and three-byte
// sequences, surrogate pairs written as two three-byte sequences (as the wire form writes them)
// and standard four-byte sequences; everything malformed — a stray continuation byte, a sequence
// cut short, an impossible lead byte, an overlong form, a lone surrogate, a value beyond U+10FFFF —
// becomes U+FFFD; a byte that ends a short sequence early is read again on its own, so no ASCII is
// ever lost. Nothing is read past the end.
namespace Utf8Decoding {

QString decode(const char *bytes, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// The file import's decoder: the same, and the old long forms (leads F5–FD) are consumed whole as
// one U+FFFD.
QString decodeImport(const char *bytes, qsizetype size);
inline QString decodeImport(const QByteArray &bytes) { return decodeImport(bytes.constData(), bytes.size()); }

} // namespace Utf8Decoding
