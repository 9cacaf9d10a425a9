#pragma once

// ASCII text between bytes and UTF-16 sixteen characters at a time: most of a MARC 21 record is
// ASCII, and the readers and marc-dump pass every character of it.
#include <QtGlobal>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AsciiText {

// The bytes widened to UTF-16 at `to`; false, with `to` filled only in part, when a byte is not
// ASCII.
inline bool widen(const char *bytes, qsizetype size, char16_t *to)
{
    const auto *from = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    unsigned seen = 0;
    for (; i < size; ++i) {
        seen |= from[i];
        to[i] = from[i];
    }
    return seen < 0x80;
}

// UTF-16 narrowed to bytes at `to`; false, with `to` filled only in part, when a character is not
// ASCII.
inline bool narrow(const char16_t *from, qsizetype size, char *to)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 8));
        const __m128i either = _mm_or_si128(a, b);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(either, high), _mm_setzero_si128())) != 0xFFFF)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(a, b));
    }
#endif
    char16_t seen = 0;
    for (; i < size; ++i) {
        seen |= from[i];
        to[i] = char(from[i]);
    }
    return seen < 0x80;
}

// How many bytes from the start are ASCII.
inline qsizetype asciiPrefix(const char *bytes, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)));
        if (mask != 0)
            return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace AsciiText
