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

// What the decoder makes of the old five- and six-byte forms (leads F8–FD) and of four-byte forms
// beyond U+10FFFF (leads F5–F7): bytes that begin nothing (the wire), or sequences consumed whole
// as one U+FFFD (files written by old tools, for the MARC import).
enum class LongForms { Invalid, ConsumedWhole };

// The one UTF-8 decoder of the program, for the wire and for imported files alike. It reads what
// encode writes (a character beyond the Basic Multilingual Plane as two three-byte sequences, one
// per surrogate, which must come as a high-low pair) and standard four-byte sequences (as surrogate
// pairs). Everything malformed becomes U+FFFD, so that no byte sequence can stand for a character
// its shortest form would not: a stray continuation byte, an impossible lead byte (C0, C1, F5–FF),
// an overlong form (C0 80 for NUL, E0 80 AF for "/"), a lone surrogate, a value beyond U+10FFFF,
// a sequence cut short. A sequence with all its continuation bytes is replaced as a whole; one cut
// short is replaced up to the byte that ended it, which is read again on its own, so no ASCII is
// ever lost. Nothing is read past the end.
QString decode(const char *bytes, qsizetype size, LongForms longForms = LongForms::Invalid);
inline QString decode(const QByteArray &bytes, LongForms longForms = LongForms::Invalid)
{
    return decode(bytes.constData(), bytes.size(), longForms);
}

} // namespace WireUtf8
