#pragma once

#include <QByteArray>
#include <QString>

// The two forms text takes on the wire and in escaped text files.
//
// Escaped ANSI: Windows-1250 bytes, with every character the code page cannot carry written as
// the seven bytes ESC "U" hhhh SUB (the UTF-16 code unit in upper-case hexadecimal).
//
// The UTF-8 form: every UTF-16 code unit written on its own, so a character outside the Basic
// Multilingual Plane travels as two three-byte sequences, one per surrogate.
namespace EscapedAnsi {

QByteArray encode(const QString &text);
QString decode(const char *bytes, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

} // namespace EscapedAnsi

namespace WireUtf8 {

QByteArray encode(const QString &text);

// Reads what encode writes, and standard four-byte sequences too (as surrogate pairs). A stray
// continuation byte, a truncated sequence or an impossible lead byte becomes U+FFFD; nothing is
// read past the end.
QString decode(const char *bytes, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

} // namespace WireUtf8
