/*
 * Implements the byte-table converter and its sequence-based subclasses, plus the plain
 * Windows-1250 widening and narrowing they share. A plain converter copies a 256-entry table
 * chosen by kind and maps byte to byte. Subclasses override convert (utf_win also overrides
 * to_unicode), and the base to_unicode widens their output through the code page. ala_win and
 * win_ala each pair a code-page-852 table converter with the ALA sequence table; ala_win reads
 * input through an index of candidates per lead byte, built once on first use.
 */
#include "import/charset/converter.h"

#include "import/charset/CharsetTables.h"
#include "import/charset/Utf8Decoding.h"
#include "net/Windows1250.h"
#include "net/WireText.h"

#include <array>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// Unknown kinds, Identity among them, give null, which the constructor turns into the identity
// table.
const unsigned char *tableOfKind(int kind)
{
    switch (kind) {
    case converter::Mazovia: return CharsetTables::kMazovia;
    case converter::Bohemia: return CharsetTables::kBohemia;
    case converter::Cp852ToWindows: return CharsetTables::kCp852ToWindows;
    case converter::WindowsToCp852: return CharsetTables::kWindowsToCp852;
    case converter::UpperCase: return CharsetTables::kUpperCase;
    case converter::LowerCase: return CharsetTables::kLowerCase;
    case converter::SortKey: return CharsetTables::kSortKey;
    default: return nullptr;
    }
}

// The ALA entries that begin with each byte, in ascending order of their code-page-852 code: the
// code and, for a two-byte entry, the byte that must follow (-1 for a one-byte entry).
struct AlaCandidate
{
    unsigned char code;
    int second;
};
using AlaIndex = std::array<std::vector<AlaCandidate>, 256>;

const AlaIndex &alaIndex()
{
    // Entries are visited in code order, so each lead byte's list is ascending; entries of length
    // 0 or above 2 are not indexed.
    static const AlaIndex index = [] {
        AlaIndex built;
        for (int i = 0; i < CharsetTables::kAlaCount; ++i) {
            const CharsetTables::AlaSequence &entry = CharsetTables::kAla[i];
            const auto code = static_cast<unsigned char>(CharsetTables::kAlaFirst + i);
            if (entry.length == 1)
                built[entry.bytes[0]].push_back({code, -1});
            else if (entry.length == 2)
                built[entry.bytes[0]].push_back({code, entry.bytes[1]});
        }
        return built;
    }();
    return index;
}

} // namespace

namespace Windows1250Text {

QString widen(const QByteArray &bytes)
{
    const char16_t *characters = Windows1250::characterTable();
    QString out(bytes.size(), Qt::Uninitialized);
    // Each byte becomes exactly one UTF-16 unit from the code page table.
    char16_t *target = reinterpret_cast<char16_t *>(out.data());
    for (const char byte : bytes)
        *target++ = characters[static_cast<unsigned char>(byte)];
    return out;
}

QByteArray narrowPlainly(const QString &text)
{
    const unsigned char *bytes = Windows1250::byteTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *target = out.data();
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // The table is indexed by the whole UTF-16 unit. A 0 marks a character with no
        // Windows-1250 byte and becomes '?', except U+0000 itself, which stays 0.
        const unsigned char byte = bytes[unit];
        *target++ = (byte != 0 || unit == 0) ? char(byte) : '?';
    }
    return out;
}

} // namespace Windows1250Text

using Windows1250Text::narrowPlainly;
using Windows1250Text::widen;

converter::converter(int kind)
{
    // An unknown kind gives the identity table, so convert returns its input unchanged.
    if (const unsigned char *source = tableOfKind(kind)) {
        std::memcpy(m_table, source, sizeof m_table);
    } else {
        for (int i = 0; i < 256; ++i)
            m_table[i] = static_cast<unsigned char>(i);
    }
}

converter::~converter() = default;

QByteArray converter::convert(const QByteArray &bytes) const
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const char *source = bytes.constData();
    char *target = out.data();
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        target[i] = char(m_table[static_cast<unsigned char>(source[i])]);
    return out;
}

QString converter::to_unicode(const QByteArray &bytes) const
{
    // Sequence converters widen what their convert gives; a plain table goes through the table
    // and the code page in one pass.
    if (typeid(*this) != typeid(converter))
        return widen(convert(bytes));
    const char16_t *characters = Windows1250::characterTable();
    // Composing the table with the code page up front costs 256 lookups and leaves one lookup per
    // input byte.
    char16_t combined[256];
    for (int b = 0; b < 256; ++b)
        combined[b] = characters[m_table[b]];
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *target = reinterpret_cast<char16_t *>(out.data());
    const char *source = bytes.constData();
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        target[i] = combined[static_cast<unsigned char>(source[i])];
    return out;
}

int converter::compare(const QByteArray &a, const QByteArray &b) const
{
    const qsizetype common = std::min(a.size(), b.size());
    // Bytes compare by their table values as unsigned numbers, so with the sort-key table the
    // order follows that table rather than the raw bytes. When one string is a prefix of the
    // other, the shorter one is smaller; for example, identity "ab" against "abc" gives -1.
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned left = m_table[static_cast<unsigned char>(a[i])];
        const unsigned right = m_table[static_cast<unsigned char>(b[i])];
        if (left != right)
            return left > right ? 1 : -1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() > b.size() ? 1 : -1;
}

QByteArray utf_win::convert(const QByteArray &bytes) const
{
    // Characters that Windows-1250 lacks turn into '?', whereas utf_veskwin keeps them as escapes.
    return narrowPlainly(Utf8Decoding::decode(bytes));
}

QString utf_win::to_unicode(const QByteArray &bytes) const
{
    return Utf8Decoding::decode(bytes);
}

QByteArray win_utf::convert(const QByteArray &bytes) const
{
    // Escapes in the Windows-1250 input become the characters they stand for before UTF-8
    // encoding.
    return WireUtf8::encode(EscapedAnsi::decode(bytes));
}

QByteArray utf_veskwin::convert(const QByteArray &bytes) const
{
    return EscapedAnsi::encode(Utf8Decoding::decode(bytes));
}

// ala_win owns its own code-page-852 table converter rather than sharing one.
ala_win::ala_win() : m_codePage(std::make_unique<converter>(Cp852ToWindows)) {}
ala_win::~ala_win() = default;

QByteArray ala_win::convert(const QByteArray &bytes) const
{
    const AlaIndex &index = alaIndex();
    const unsigned char *toWindows = m_codePage->table();
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.append(char(byte));
            ++i;
            continue;
        }
        // MARC-8's middle dot: the table pairs it with code page 852's dot above, a byte the code
        // page table leaves as Windows-1250 "ú", so it is read straight as Windows-1250's middle dot.
        if (byte == 0xA8) {
            out.append('\xB7');
            ++i;
            continue;
        }
        // At the last byte next is -1, which no two-byte candidate matches, so only one-byte
        // entries can apply there.
        const int next = i + 1 < size ? static_cast<unsigned char>(bytes[i + 1]) : -1;
        unsigned char code = byte;
        qsizetype consumed = 1;
        // The first candidate that fits wins in ascending code order, so a one-byte entry shadows
        // any later two-byte entry with the same lead. With no fit, the byte itself is taken as
        // the code-page-852 code and one byte is consumed.
        for (const AlaCandidate &candidate : index[byte]) {
            if (candidate.second < 0 || candidate.second == next) {
                code = candidate.code;
                consumed = candidate.second < 0 ? 1 : 2;
                break;
            }
        }
        // Each step writes one byte for one or two read, so the output is never longer than the
        // input.
        out.append(char(toWindows[code]));
        i += consumed;
    }
    return out;
}

win_ala::win_ala() : m_codePage(std::make_unique<converter>(WindowsToCp852)) {}
win_ala::~win_ala() = default;

QByteArray win_ala::convert(const QByteArray &bytes) const
{
    const unsigned char *toCodePage = m_codePage->table();
    QByteArray out;
    // This is only a size hint, since ALA sequences can make the output longer than the input.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char windows : bytes) {
        if (windows == '\xB7') { // the middle dot, read back as ala_win reads MARC-8's
            out.append('\xA8');
            continue;
        }
        const auto byte = toCodePage[static_cast<unsigned char>(windows)];
        const char ch = char(byte);
        // Codes outside the ALA range, or with no sequence, are written as their code-page-852
        // byte.
        if (byte >= CharsetTables::kAlaFirst && byte < CharsetTables::kAlaFirst + CharsetTables::kAlaCount) {
            const CharsetTables::AlaSequence &entry = CharsetTables::kAla[byte - CharsetTables::kAlaFirst];
            if (entry.length > 0) {
                out.append(reinterpret_cast<const char *>(entry.bytes), entry.length);
                continue;
            }
        }
        out.append(ch);
    }
    return out;
}

bn_converter::bn_converter(ErrorCallback onError) : m_onError(std::move(onError)) {}

QByteArray bn_converter::convert(const QByteArray &bytes) const
{
    QByteArray out;
    out.reserve(bytes.size());
    const char16_t *characters = Windows1250::characterTable();
    // Without a callback, errors are dropped silently. Each message names the offending byte as
    // its Windows-1250 character and its number, then gives the whole input, widened, after a
    // carriage return.
    const auto report = [&](const QString &what, unsigned char code) {
        if (!m_onError)
            return;
        QString message = what;
        message += u'"';
        message += QChar(characters[code]);
        message += QStringLiteral("\" (#") + QString::number(code) + QStringLiteral(").\rNapis: ") + widen(bytes);
        m_onError(message);
    };
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.append(char(byte));
            continue;
        }
        if (byte == 0xE8) {
            out.append('\xA3'); // Ł
            continue;
        }
        if (byte == 0xF8) {
            out.append('\xB3'); // ł
            continue;
        }
        // Any other high byte is dropped after a report, and the loop goes on with the next byte.
        if (byte != 0xC2 && byte != 0xC7 && byte != 0xCE) {
            report(QStringLiteral("Nieznany znak "), byte);
            continue;
        }
        // The letter after a prefix is always consumed; past the end it reads as a space.
        const unsigned char letter = i + 1 < size ? static_cast<unsigned char>(bytes[++i]) : ' ';
        const char *result = nullptr;
        if (byte == 0xC2) {
            switch (letter) {
            case 'S': result = "\x8C"; break; // Ś
            case 'c': result = "\xE6"; break; // ć
            case 'e': result = "e'"; break;
            case 'n': result = "\xF1"; break; // ń
            case 'o': result = "\xF3"; break; // ó
            case 's': result = "\x9C"; break; // ś
            case 'z': result = "\x9F"; break; // ź
            default: break;
            }
        } else if (byte == 0xC7) {
            if (letter == 'Z')
                result = "\xAF"; // Ż
            else if (letter == 'z')
                result = "\xBF"; // ż
        } else if (letter == 'a') {
            result = "\xB9"; // ą
        } else if (letter == 'e') {
            result = "\xEA"; // ę
        }
        // With no match, both the prefix and the letter are dropped; the report gives the prefix
        // by number and the letter as a character.
        if (result)
            out.append(result);
        else
            report(QStringLiteral("Nieznana sekwencja #") + QString::number(byte), letter);
    }
    return out;
}
