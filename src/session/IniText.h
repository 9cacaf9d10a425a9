#pragma once

#include <QByteArray>
#include <QString>

// The character sets a configuration file may come in. Configuration files are written by hand on
// workstations, in Windows-1250 by older editors and in UTF-8 (with or without a byte-order mark)
// by newer ones; a file is saved back in the set it was read in so that other tools keep reading it.
enum class IniEncoding {
    Utf8,
    Utf8WithBom,
    Windows1250,
    Utf16LeWithBom,
    Utf16BeWithBom,
};

struct IniDecodedText {
    QString text;
    IniEncoding encoding = IniEncoding::Utf8;
};

struct IniEncodedText {
    QByteArray bytes;
    IniEncoding encoding = IniEncoding::Utf8;
};

// What reading a configuration file from disk came to.
struct IniFileContents {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    IniDecodedText decoded;
    QString errorText; // set for Unreadable, in the words the user sees
};

namespace IniText {

// Larger files are refused: a configuration file is a few kilobytes, and a name pointing at a
// device or a huge file must not stall start-up.
inline constexpr qint64 kMaximumFileSize = 32 * 1024 * 1024;

// A byte-order mark decides; otherwise bytes that are valid UTF-8 are UTF-8 (plain ASCII
// included), and anything else is Windows-1250, which gives every byte a character.
IniDecodedText decode(const QByteArray &bytes);

// The text in the given set. When Windows-1250 has no byte for some character the text is
// written as UTF-8 with a byte-order mark instead, so that nothing is lost; the result says which
// set was used.
IniEncodedText encode(const QString &text, IniEncoding encoding);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char *bytes, qsizetype size);

// Reads and decodes a whole file. Only regular files are read: a folder, a pipe or a device is
// Unreadable, and so is a file above kMaximumFileSize.
IniFileContents readFile(const QString &fileName);

} // namespace IniText
