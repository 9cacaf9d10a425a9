#pragma once

// The constant data of the converters, generated from the tables as documented (with their
// corrections) by generate_tables.py into CharsetTables.cpp.
namespace CharsetTables {

// Byte tables, input byte → output byte.
extern const unsigned char kMazovia[256];        // kind 3, Mazovia → Windows-1250
extern const unsigned char kBohemia[256];        // kind 4, "Bohemia" → Windows-1250
extern const unsigned char kCp852ToWindows[256]; // kind 5, code page 852 → Windows-1250
extern const unsigned char kWindowsToCp852[256]; // kind 8, Windows-1250 → code page 852
extern const unsigned char kUpperCase[256];      // kind 9
extern const unsigned char kLowerCase[256];      // kind 10
extern const unsigned char kSortKey[256];        // kind 11

// The ALA sequence of each code-page-852 code from 0x80 to 0xFD; length 0 means none.
struct AlaSequence
{
    int length;
    unsigned char bytes[4];
};
constexpr int kAlaFirst = 0x80;
constexpr int kAlaCount = 0xFE - 0x80;
extern const AlaSequence kAla[kAlaCount];

// Tilde notation: the letters with a result of their own, and what each mark does otherwise.
struct TildeResult
{
    char16_t mark;
    char16_t letter;
    char16_t result;
};
extern const TildeResult kTildeResults[];
extern const int kTildeResultCount;

enum class TildeRule { LetterAlone, LetterThenMark, MarkThenLetter };
struct TildeMark
{
    char16_t mark;
    TildeRule rule;
    char16_t extra; // the character written after (or before) the letter
};
extern const TildeMark kTildeMarks[];
extern const int kTildeMarkCount;

} // namespace CharsetTables
