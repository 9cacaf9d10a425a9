#include "import/marc/MarcReader.h"

#include "import/marc/AsciiText.h"
#include "import/marc/Iso2709Record.h"
#include "import/marc/PieceDecoder.h"

#include <QFile>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char kRecordTerminator = 0x1D;
constexpr char16_t kDelimiter = 0x1F;
constexpr char16_t kPlaceholder = 0x1E;
constexpr int kLeaderSize = 24;

// The leader as the record keeps it: its length and base address, which mean nothing once the
// record is read, written as question marks.
QString storedLeader(const char *leader)
{
    return QStringLiteral("?????") + QString::fromLatin1(leader + 5, 7) + QStringLiteral("?????") + QString::fromLatin1(leader + 17, 7);
}

void setLeader(VariableTarget &record, RecordForm form, const QString &leader)
{
    if (form == RecordForm::Plain)
        record.add_field(QStringLiteral("LDR"), leader);
    else
        record.set_value(QStringLiteral("L.1"), leader);
}

// --- ISO 2709 -------------------------------------------------------------------------------------

// What lies between records in real files: NULs, line ends, blanks, DOS end-of-file bytes and
// doubled terminators.
bool isFiller(char c)
{
    return c == 0 || c == '\n' || c == '\r' || c == ' ' || c == 0x1A || c == kRecordTerminator || c == kFieldTerminator;
}

bool isDirectoryTerminator(char c)
{
    // Some files end the directory with a subfield delimiter.
    return c == kFieldTerminator || c == 0x1F;
}

// Where the records of an ISO 2709 file lie. A record is taken at its word when its leader holds
// together: the length ends on a record terminator and the base address on the directory's
// terminator. Otherwise the record is rebuilt from what cannot lie: the directory, entries of a
// tag and nine digits up to its terminator, gives the base address, and the record ends at the
// next record terminator, or where the next record begins when that comes first (a record cut
// short). What is neither a record nor filler is skipped up to the next place where a record
// holds together.
class Iso2709Layout
{
public:
    struct Record {
        qsizetype start = 0;
        qsizetype end = 0;      // one past its last byte
        int base = 0;           // the base address of data, mended when the leader's is wrong
        bool lengthMended = false;
        bool baseMended = false;
        bool cut = false;       // its end is missing (the next record or the file's end came first)
    };
    // What comes next from a position: the record, and what was skipped before it.
    struct Next {
        std::optional<Record> record; // none at the end of the file
        qsizetype junkFrom = -1;      // the first byte skipped that is not filler
        qsizetype junk = 0;           // bytes skipped that are not filler
        qsizetype tail = 0;           // bytes at the end too few for a record
        int fragments = 0;            // records without a single field, skipped
        qsizetype fragmentFrom = -1;
    };

    explicit Iso2709Layout(const QByteArray &data) : m_bytes(data.constData()), m_size(data.size()) {}

    Next next(qsizetype position) const
    {
        Next next;
        qsizetype at = position;
        for (;;) {
            while (at < m_size && isFiller(m_bytes[at]))
                ++at;
            if (m_size - at < kLeaderSize) {
                for (qsizetype i = at; i < m_size; ++i)
                    next.tail += isFiller(m_bytes[i]) ? 0 : 1;
                return next;
            }
            std::optional<Record> found = recordAt(at);
            if (!found) {
                if (next.junkFrom < 0)
                    next.junkFrom = at;
                ++next.junk;
                ++at;
                continue;
            }
            if (found->base <= kLeaderSize + 1) {
                // A leader and nothing else: not a record.
                if (next.fragmentFrom < 0)
                    next.fragmentFrom = at;
                ++next.fragments;
                at = found->end;
                continue;
            }
            next.record = found;
            return next;
        }
    }

private:
    int number(qsizetype at, int count) const { return Iso2709::digits(m_bytes + at, count); }

    // The record whose leader is at `at`, if one is.
    std::optional<Record> recordAt(qsizetype at) const
    {
        const int length = number(at, 5);
        const int base = number(at + 12, 5);
        // Nearly every record: its length and base address agree with its terminators.
        if (length > kLeaderSize && base > kLeaderSize && base <= length && at + length <= m_size
            && m_bytes[at + length - 1] == kRecordTerminator && isDirectoryTerminator(m_bytes[at + base - 1]) && (base - 25) % 12 == 0)
            return Record{at, at + length, base};
        return rebuilt(at, length, base);
    }

    // Whether a record with at least one field begins at `at` (which holds five digits).
    bool startsRecord(qsizetype at) const
    {
        const int length = number(at, 5);
        const int base = number(at + 12, 5);
        if (length > kLeaderSize && base > kLeaderSize + 1 && base <= length && at + length <= m_size
            && m_bytes[at + length - 1] == kRecordTerminator && isDirectoryTerminator(m_bytes[at + base - 1]))
            return true;
        return directoryBase(at) > kLeaderSize + 1;
    }

    // The base address the directory from `at` gives: -1 when there is no directory there.
    int directoryBase(qsizetype at) const
    {
        constexpr int kMostEntries = (99999 - 25) / 12;
        qsizetype entry = at + kLeaderSize;
        for (int entries = 0; entry < m_size && entries <= kMostEntries; ++entries, entry += 12) {
            if (isDirectoryTerminator(m_bytes[entry]))
                return entries > 0 || m_bytes[entry] == kFieldTerminator ? int(entry - at + 1) : -1;
            if (m_size - entry < 12)
                return -1;
            for (int i = 0; i < 3; ++i)
                if (static_cast<unsigned char>(m_bytes[entry + i]) < 0x20)
                    return -1;
            if (number(entry + 3, 9) < 0)
                return -1;
        }
        return -1;
    }

    // A record whose leader does not hold together, rebuilt from its directory; none when there
    // is no directory either. Without a length to go by, the leader must look like one: the
    // entry map of MARC 21 ("450") in its place.
    std::optional<Record> rebuilt(qsizetype at, int length, int leaderBase) const
    {
        if (length < 0 && !(m_bytes[at + 20] == '4' && m_bytes[at + 21] == '5' && m_bytes[at + 22] == '0'))
            return std::nullopt;
        const int base = directoryBase(at);
        if (base < 0)
            return std::nullopt;
        Record record{at, 0, base};
        record.baseMended = base != leaderBase;
        if (length >= base && at + length <= m_size && m_bytes[at + length - 1] == kRecordTerminator) {
            record.end = at + length;
            return record;
        }
        record.lengthMended = true;
        const qsizetype terminator = QByteArrayView(m_bytes, m_size).indexOf(kRecordTerminator, at + base - 1);
        const qsizetype limit = terminator < 0 ? m_size : terminator;
        // A record that begins before the terminator cuts this one short.
        for (qsizetype next = at + base; next + kLeaderSize <= limit; ++next) {
            if (number(next, 5) >= 0 && startsRecord(next)) {
                record.end = next;
                record.cut = true;
                return record;
            }
        }
        record.end = terminator < 0 ? m_size : terminator + 1;
        record.cut = terminator < 0;
        return record;
    }

    const char *m_bytes;
    qsizetype m_size;
};

// --- plain text straight to lines --------------------------------------------------------------

// marc-dump's lines written from the bytes of fields in plain text, which every decoder reads as
// they are: what FieldStore and the dump's encoder do to a field's text, done to its bytes.
namespace PlainText {

bool isTag(const QString &tag)
{
    return tag.size() == 3 && tag[0].isDigit() && tag[1].isDigit() && tag[2].isDigit() && tag[0].unicode() < 128
           && tag[1].unicode() < 128 && tag[2].unicode() < 128;
}

int tagNumber(const QString &tag)
{
    return (tag[0].unicode() - u'0') * 100 + (tag[1].unicode() - u'0') * 10 + (tag[2].unicode() - u'0');
}

// The length of the UTF-8 sequence at `p` when it is a letter that decodes, composes and stands as
// it is whatever comes before or after it (Latin beyond ASCII up to U+02FF, basic Cyrillic, kana,
// CJK punctuation and ideographs, Hangul syllables); 0 for anything else.
int plainSequence(const unsigned char *p, qsizetype left)
{
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    if (p[0] >= 0xC2 && p[0] <= 0xCB)
        return left >= 2 && continuation(p[1]) ? 2 : 0;
    if ((p[0] == 0xD0 || p[0] == 0xD1) && left >= 2 && continuation(p[1])) {
        const unsigned c = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        return c >= 0x400 && c <= 0x45F ? 2 : 0;
    }
    if (p[0] >= 0xE0 && p[0] <= 0xEF && left >= 3 && continuation(p[1]) && continuation(p[2])) {
        const unsigned c = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        const bool kana = (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA);
        const bool punctuation = (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x303F); // not the marks between
        if (punctuation)
            return 3;
        const bool ideograph = c >= 0x4E00 && c <= 0x9FFF;
        const bool hangul = c >= 0xAC00 && c <= 0xD7A3;
        return kana || ideograph || hangul ? 3 : 0;
    }
    return 0;
}

// A combining mark of U+0300 to U+036F (the diacritics of decomposed Latin text): its code point,
// or 0.
unsigned markAt(const unsigned char *p, qsizetype left)
{
    if (left < 2 || (p[1] & 0xC0) != 0x80 || (p[0] != 0xCC && p[0] != 0xCD))
        return 0;
    const unsigned c = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return c <= 0x36F ? c : 0;
}

unsigned codePoint(const unsigned char *p, int length)
{
    if (length == 1)
        return p[0];
    if (length == 2)
        return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
}

// A letter and the one mark after it composed as the decoder composes them (NFC of the pair), in
// UTF-8; remembered.
const QByteArray &composedPair(unsigned letter, unsigned mark)
{
    thread_local QHash<quint32, QByteArray> pairs;
    const quint32 key = quint32(letter) << 16 | mark;
    auto found = pairs.constFind(key);
    if (found == pairs.cend()) {
        const char16_t pair[] = {char16_t(letter), char16_t(mark)};
        found = pairs.insert(key, QString(reinterpret_cast<const QChar *>(pair), 2).normalized(QString::NormalizationForm_C).toUtf8());
    }
    return *found;
}

// A field's bytes as plain text for a decoder: ASCII (for MARC-8 without an escape), or, for UTF-8,
// ASCII and plain letters (above), each perhaps followed by one combining mark, which is composed
// with it. The text to write is the bytes themselves or, where marks were composed, `scratch`.
// False for any other text; a data field's indicators must be ASCII too.
bool plainText(const char *bytes, qsizetype size, bool utf8, bool escapes, bool dataField, QByteArray &scratch,
               QByteArrayView *text)
{
    if (dataField && ((size >= 1 && static_cast<unsigned char>(bytes[0]) >= 0x80) || (size >= 2 && static_cast<unsigned char>(bytes[1]) >= 0x80)))
        return false;
    *text = QByteArrayView(bytes, size);
    qsizetype i = AsciiText::asciiPrefix(bytes, size);
    if (i == size)
        return !(escapes && memchr(bytes, 0x1B, size_t(size)));
    if (!utf8)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    bool composing = false;
    qsizetype previous = -1; // where the last letter begins
    int previousLength = 0;
    if (i > 0) {
        previous = i - 1;
        previousLength = 1;
    }
    while (i < size) {
        if (p[i] < 0x80) {
            if (composing)
                scratch.append(bytes[i]);
            previous = i;
            previousLength = 1;
            ++i;
            continue;
        }
        if (const unsigned mark = markAt(p + i, size - i)) {
            // One mark after a letter; a mark first, or after another, is not plain.
            if (previous < 0 || previousLength == 0)
                return false;
            if (composing) {
                scratch.truncate(scratch.size() - previousLength); // the letter, written already
            } else {
                scratch.resize(0);
                scratch.append(bytes, previous);
                composing = true;
            }
            scratch.append(composedPair(codePoint(p + previous, previousLength), mark));
            previousLength = 0;
            i += 2;
            continue;
        }
        const int length = plainSequence(p + i, size - i);
        if (length == 0)
            return false;
        if (composing)
            scratch.append(bytes + i, length);
        previous = i;
        previousLength = length;
        i += length;
    }
    if (composing)
        *text = QByteArrayView(scratch);
    return true;
}

bool hasSurrogates(QStringView text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time: a surrogate, U+D800 to U+DFFF, is below 0x800 once 0xD800 is taken
    // away from it, compared as signed after its top bit is turned over.
    const __m128i first = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i range = _mm_set1_epi16(static_cast<short>(0x8000 + 0x800));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i offset = _mm_xor_si128(_mm_sub_epi16(chunk, first), flip);
        if (_mm_movemask_epi8(_mm_cmplt_epi16(offset, range)) != 0)
            return true;
    }
#endif
    for (; i < size; ++i)
        if (QChar::isSurrogate(units[i]))
            return true;
    return false;
}

// Whether the text holds more than one character (a letter of several bytes is one).
bool severalCharacters(const char *bytes, qsizetype size)
{
    int count = 0;
    for (qsizetype i = 0; i < size; ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80 && ++count > 1)
            return true;
    return false;
}

int sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
}

char *put(char *to, const char *text, qsizetype size)
{
    memcpy(to, text, size_t(size));
    return to + size;
}

char *put(char *to, const char *text)
{
    return put(to, text, qsizetype(strlen(text)));
}

char *putName(char *to, const QString &tag, char part, int occurrence)
{
    *to++ = char(tag[0].unicode());
    *to++ = char(tag[1].unicode());
    *to++ = char(tag[2].unicode());
    *to++ = part;
    to = put(to, ".1.1.", 5);
    char digits[12];
    int count = 0;
    for (unsigned n = unsigned(occurrence); n > 0 || count == 0; n /= 10)
        digits[count++] = char('0' + n % 10);
    while (count > 0)
        *to++ = digits[--count];
    return put(to, ".1=", 3);
}

// Where the next marker character or delimiter is from `i` on, or `size`: sixteen bytes at a time
// where the processor can, since subfields run to tens of bytes between them.
qsizetype nextMarkerOrDelimiter(const char *from, qsizetype i, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i marker = _mm_set1_epi8('^');
    const __m128i delimiter = _mm_set1_epi8(char(kDelimiter));
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, marker), _mm_cmpeq_epi8(bytes, delimiter)));
        if (found != 0)
            return i + __builtin_ctz(unsigned(found));
    }
#endif
    while (i < size && from[i] != '^' && from[i] != char(kDelimiter))
        ++i;
    return i;
}

// Delimiters turned into markers, a marker character of the data written twice (FieldStore's
// delimitersToMarkers).
char *putMarkers(char *to, const char *from, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of other bytes copied whole.
        const qsizetype run = nextMarkerOrDelimiter(from, i, size);
        if (run > i) {
            to = put(to, from + i, run - i);
            i = run;
            if (i == size)
                break;
        }
        const char c = from[i];
        if (c == '^') {
            *to++ = '^';
            *to++ = '^';
        } else if (c != char(kDelimiter)) {
            *to++ = c;
        } else {
            if (i > 0 && from[i - 1] != ' ')
                *to++ = ' ';
            *to++ = '^';
        }
    }
    return to;
}

// One field's lines (FieldStore::storeContent): the content, a data field's indicators first.
char *writeField(const QString &tag, QByteArrayView text, int occurrence, bool removeControlSubfields, char *to)
{
    const char *d = text.data();
    const qsizetype size = text.size();
    const char delimiter = char(kDelimiter);
    if (!severalCharacters(d, size))
        return to; // with the placeholder, two characters or fewer
    const bool control = tag[0] == u'0' && tag[1] == u'0';
    if (control) {
        // Two blanks before the first subfield are indicators a control field does not have.
        const qsizetype from = size >= 3 && d[0] == ' ' && d[1] == ' ' && d[2] == delimiter ? 2 : 0;
        char *name = to;
        to = putName(to, tag, 'Z', occurrence);
        char *value = to;
        if (removeControlSubfields) {
            for (qsizetype i = from; i < size; ++i) {
                // The text up to the next delimiter copied whole.
                const void *found = memchr(d + i, delimiter, size_t(size - i));
                const qsizetype at = found ? static_cast<const char *>(found) - d : size;
                to = put(to, d + i, at - i);
                i = at;
                if (i + 1 < size)
                    i += sequenceLength(static_cast<unsigned char>(d[i + 1])); // the code goes with its delimiter
            }
        } else {
            to = putMarkers(to, d + from, size - from);
        }
        if (to == value)
            return name; // an empty value makes no variable
        *to++ = '\n';
        return to;
    }
    char first = d[0];
    char second = d[1];
    const char *rest = d + 2;
    qsizetype restSize = size - 2;
    if ((size >= 3 && d[1] == delimiter && d[2] != delimiter) || (size == 2 && d[1] == delimiter)) {
        // A second indicator missing: the subfields start where it would be.
        second = ' ';
        rest = d + 1;
        restSize = size - 1;
    }
    if (first != ' ') {
        to = putName(to, tag, 'A', occurrence);
        *to++ = first;
        *to++ = '\n';
    }
    if (second != ' ') {
        to = putName(to, tag, 'B', occurrence);
        *to++ = second;
        *to++ = '\n';
    }
    if (restSize > 0) {
        to = putName(to, tag, 'Z', occurrence);
        to = putMarkers(to, rest, restSize);
        *to++ = '\n';
    }
    return to;
}

} // namespace PlainText

class Iso2709Reader : public MarcReader
{
public:
    Iso2709Reader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages))
    {
    }

    std::vector<qsizetype> cuts(qsizetype pieceSize) const override
    {
        const Iso2709Layout layout(m_data);
        std::vector<qsizetype> cuts{m_position};
        for (qsizetype position = m_position;;) {
            const Iso2709Layout::Next next = layout.next(position);
            if (!next.record)
                break;
            position = next.record->end;
            if (position - cuts.back() >= pieceSize && position < m_data.size())
                cuts.push_back(position);
        }
        cuts.push_back(m_data.size());
        return cuts;
    }

    bool read(VariableTarget &record) override
    {
        const std::optional<Located> found = locateNext();
        if (!found)
            return false;
        setLeader(record, m_options.form, storedLeader(found->leader));
        storeFields(record, *found->decoder);
        return true;
    }

    bool nextLines(QByteArray &out, const LineEncoder &encode) override
    {
        const std::optional<Located> found = locateNext();
        if (!found)
            return false;
        if (writePlainLines(found->leader, *found->decoder, out))
            return true;
        m_slow.clear();
        setLeader(m_slow, m_options.form, storedLeader(found->leader));
        storeFields(m_slow, *found->decoder);
        encode(m_slow, out);
        return true;
    }

    int percent() const override { return m_data.isEmpty() ? 100 : int(m_position * 100 / m_data.size()); }

private:
    struct Located {
        const char *leader;
        const PieceDecoder *decoder;
    };

    // Finds the next record, says what was skipped on the way and what is wrong with it, and
    // reads its directory into m_fields; none at the end of the file.
    std::optional<Located> locateNext()
    {
        m_damage.clear();
        const qsizetype size = m_data.size();
        const Iso2709Layout::Next next = Iso2709Layout(m_data).next(m_position);
        if (next.fragments > 0) {
            m_skipped += next.fragments;
            m_messages.reportError(QStringLiteral("Pominięto %1 %2 bez pól (od bajtu %3)")
                                       .arg(next.fragments)
                                       .arg(next.fragments == 1 ? QStringLiteral("fragment rekordu") : QStringLiteral("fragmentów rekordów"))
                                       .arg(next.fragmentFrom));
        }
        if (next.junk > 0) {
            m_skippedBytes += next.junk;
            m_messages.reportError(QStringLiteral("Pominięto %1 bajtów nienależących do żadnego rekordu (od bajtu %2)").arg(next.junk).arg(next.junkFrom));
        }
        if (!next.record) {
            if (next.tail > 0) {
                m_skippedBytes += next.tail;
                m_messages.reportError(QStringLiteral("Pominięto niepełny rekord na końcu pliku (%1 bajtów)").arg(next.tail));
            }
            m_position = size;
            return std::nullopt;
        }
        const Iso2709Layout::Record &found = *next.record;
        const char *leader = m_data.constData() + found.start;
        ++m_read;
        m_recordOffset = found.start;
        m_position = found.end;
        if (found.baseMended)
            m_messages.reportError(QStringLiteral("Błędny adres danych w etykiecie rekordu; przyjęto %1, jak wynika z katalogu rekordu").arg(found.base));
        if (found.cut) {
            m_damage = QStringLiteral("rekord jest niepełny, brak jego końca w pliku");
            m_messages.reportError(QStringLiteral("Rekord jest niepełny: brak jego końca w pliku (od bajtu %1)").arg(found.start));
        } else if (found.lengthMended) {
            m_messages.reportError(QStringLiteral("Błędna długość rekordu w etykiecie (%1); rekord kończy się po %2 bajtach")
                                       .arg(QString::fromLatin1(leader, 5))
                                       .arg(found.end - found.start));
        }
        const PieceDecoder &decoder = decoderFor(QByteArray::fromRawData(leader, kLeaderSize));
        const qsizetype length = found.end - found.start;
        if (!Iso2709::fields(leader, length, m_messages, QStringLiteral("Za dużo pól rekordu (%1). Prawdopodobnie błąd struktury pliku!"),
                             &m_fields, found.base)
            && m_damage.isEmpty())
            m_damage = QStringLiteral("nie wszystkie pola dały się odczytać");
        if (!m_fields.empty())
            checkCharset(QByteArray::fromRawData(m_fields.front().data, leader + length - m_fields.front().data), decoder);
        return Located{leader, &decoder};
    }

    void storeFields(VariableTarget &record, const PieceDecoder &decoder)
    {
        FieldStore store(record, m_options, m_messages);
        for (const Iso2709Field &field : m_fields) {
            decoder.decodeAfter(QChar(kPlaceholder), field.data, field.size, &m_fieldText);
            store.store(field.tag, QChar(kDelimiter), m_fieldText);
        }
    }

    // The record's lines written straight from its bytes, as storeFields and marc-dump's encoder
    // together would write them, where every field is plain text: ASCII (for MARC-8 without an
    // escape into another set) or, read as UTF-8, letters that every decoder and NFC keep as they
    // are; other fields, in UTF-8 and MARC-8, decoded and written from their UTF-8. False, with
    // nothing written, for any other record.
    bool writePlainLines(const char *leader, const PieceDecoder &decoder, QByteArray &out)
    {
        if (m_options.form != RecordForm::Content || m_options.occurrenceLimit > 0 || m_options.dropHoldings || m_options.marker != u'^')
            return false;
        if (AsciiText::asciiPrefix(leader, kLeaderSize) != kLeaderSize)
            return false;
        const bool utf8 = decoder.isUtf8();
        const bool escapes = decoder.isMarc8();
        qsizetype most = 32;
        m_plain.resize(m_fields.size());
        if (m_scratch.size() < m_fields.size())
            m_scratch.resize(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const Iso2709Field &field = m_fields[i];
            if (!PlainText::isTag(field.tag))
                return false;
            const bool dataField = !(field.tag[0] == u'0' && field.tag[1] == u'0');
            if (!PlainText::plainText(field.data, field.size, utf8, escapes, dataField, m_scratch[i], &m_plain[i])) {
                // Any other text as the decoder reads it, in UTF-8, where that is the same thing:
                // decoders that say nothing while they read, and text of single UTF-16 units
                // (the store counts and skips units).
                if (!utf8 && !escapes)
                    return false;
                decoder.decodeAfter(QChar(kPlaceholder), field.data, field.size, &m_fieldText);
                const QStringView text = QStringView(m_fieldText).mid(1);
                if (PlainText::hasSurrogates(text)
                    || (dataField && ((text.size() >= 1 && text[0].unicode() >= 0x80) || (text.size() >= 2 && text[1].unicode() >= 0x80))))
                    return false;
                // Into the field's own bytes, whose memory serves again from record to record.
                QByteArray &bytes = m_scratch[i];
                bytes.resize(text.size() * 3);
                bytes.truncate(m_toUtf8.appendToBuffer(bytes.data(), text) - bytes.constData());
                m_plain[i] = bytes;
            }
            most += 2 * m_plain[i].size() + 80;
        }
        const qsizetype used = out.size();
        out.resize(used + most);
        char *to = out.data() + used;
        to = PlainText::put(to, "L.1=");
        to = PlainText::put(to, "?????", 5);
        to = PlainText::put(to, leader + 5, 7);
        to = PlainText::put(to, "?????", 5);
        to = PlainText::put(to, leader + 17, 7);
        *to++ = '\n';
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const Iso2709Field &field = m_fields[i];
            to = PlainText::writeField(field.tag, m_plain[i], ++m_occurrences[PlainText::tagNumber(field.tag)], m_options.removeControlSubfields, to);
        }
        for (const Iso2709Field &field : m_fields)
            m_occurrences[PlainText::tagNumber(field.tag)] = 0; // for the next record
        *to++ = '\n';
        out.resize(to - out.constData());
        return true;
    }

    qsizetype m_position = 0;
    // Kept from record to record for their memory.
    std::vector<Iso2709Field> m_fields;
    QString m_fieldText;
    VariableList m_slow;
    std::array<int, 1000> m_occurrences{};
    // The plain text of each field, and where a field's composed text is made.
    std::vector<QByteArrayView> m_plain;
    std::vector<QByteArray> m_scratch;
    QStringEncoder m_toUtf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// --- the text layout ------------------------------------------------------------------------------

// In the text layout a subfield is "%" and its code. The rejected-records file writes a "%" of the
// data as "%%" and a control character as "%#" and two hexadecimal digits.
class TextReader : public MarcReader
{
public:
    TextReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages))
    {
    }

    bool read(VariableTarget &record) override
    {
        QList<QByteArray> lines;
        qsizetype firstByte = -1;
        while (m_position < m_data.size()) {
            const qsizetype lineStart = m_position;
            QByteArray line = readLine();
            if (lines.isEmpty()) {
                if (nonBlank(line) < 3)
                    continue; // before a record
                firstByte = lineStart;
            } else if (line.trimmed().isEmpty()) {
                break;
            }
            if (!lines.isEmpty() && line.startsWith("     "))
                lines.last() += line.mid(5);
            else
                lines << line;
        }
        if (lines.isEmpty())
            return false;
        ++m_read;
        m_recordOffset = firstByte;
        QByteArray leader;
        for (const QByteArray &line : lines)
            if (line.startsWith("LDR"))
                leader = line.mid(3).trimmed();
        const PieceDecoder &decoder = decoderFor(leader.startsWith("%a") ? leader.mid(2) : leader);
        checkCharset(m_data.mid(firstByte, m_position - firstByte), decoder);
        FieldStore store(record, m_options, m_messages);
        for (const QByteArray &line : lines) {
            QString text = decoder.decode(line);
            for (QChar &c : text)
                if (c.unicode() < 32) {
                    m_messages.reportError(QStringLiteral("Znak o kodzie #") + QString::number(c.unicode()));
                    c = u'@';
                }
            if (text.startsWith(QLatin1String("LDR"))) {
                QString value = text.mid(3);
                if (m_options.removeControlSubfields)
                    value = withoutSubfieldCodes(value);
                setLeader(record, m_options.form, value.trimmed());
                continue;
            }
            store.store(text.left(3), QChar(kDelimiter), u' ' + unescape(text.mid(3)));
        }
        return true;
    }

    int percent() const override { return m_data.isEmpty() ? 100 : int(m_position * 100 / m_data.size()); }

private:
    // One line without its end and without bytes below 32.
    QByteArray readLine()
    {
        qsizetype end = m_data.indexOf('\n', m_position);
        if (end < 0)
            end = m_data.size();
        QByteArray line;
        line.reserve(end - m_position);
        for (qsizetype i = m_position; i < end; ++i)
            if (static_cast<unsigned char>(m_data[i]) >= 32)
                line += m_data[i];
        m_position = end + 1;
        return line;
    }

    static int nonBlank(const QByteArray &line)
    {
        int count = 0;
        for (const char c : line)
            count += c != ' ' ? 1 : 0;
        return count;
    }

    static QString withoutSubfieldCodes(const QString &value)
    {
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'%' && i + 1 < value.size() && value[i + 1] != u'%' && value[i + 1] != u'#')
                ++i;
            else
                out += value[i];
        }
        return out;
    }

    // "%" and a code becomes the delimiter; "%%" a percent sign; "%#" and two hexadecimal
    // digits the control character they name.
    static QString unescape(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'%') {
                out += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'%') {
                out += u'%';
                ++i;
            } else if (i + 3 < text.size() && text[i + 1] == u'#') {
                bool ok = false;
                const int code = text.mid(i + 2, 2).toInt(&ok, 16);
                if (ok && code < 32) {
                    out += QChar(code);
                    i += 3;
                } else {
                    out += QChar(kDelimiter);
                }
            } else {
                out += QChar(kDelimiter);
            }
        }
        return out;
    }

    qsizetype m_position = 0;
};

// --- MARC XML -------------------------------------------------------------------------------------

class MarcXmlReader : public MarcReader
{
public:
    MarcXmlReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
        : MarcReader(std::move(data), options, decoder, std::move(messages)), m_xml(m_data)
    {
    }

    // Reads the whole file once: whether it is well-formed, and how many records it holds.
    bool check(QString *error)
    {
        QXmlStreamReader xml(m_data);
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("record") && (depth == 0 || depth == 1))
                    ++m_total;
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (xml.hasError()) {
            *error = QStringLiteral("Błąd pliku źródłowego: %1 (wiersz %2, kolumna %3)")
                         .arg(xml.errorString())
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber());
            return false;
        }
        return true;
    }

    bool read(VariableTarget &record) override
    {
        // Records are the root when it is a record, else the root's children named "record".
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++m_depth;
                if (m_xml.name() == QLatin1String("record") && (m_depth == 1 || m_depth == 2)) {
                    readRecord(record);
                    --m_depth;
                    ++m_read;
                    return true;
                }
                if (m_depth == 2) {
                    m_messages.reportError(QStringLiteral("Element \"") + m_xml.name().toString()
                                           + QStringLiteral("\" poza rekordem został pominięty"));
                    m_xml.skipCurrentElement();
                    --m_depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --m_depth;
            }
        }
        return false;
    }

    int percent() const override { return m_total == 0 ? 100 : m_read * 100 / m_total; }

private:
    void readRecord(VariableTarget &record)
    {
        FieldStore store(record, m_options, m_messages);
        // Subfields are joined with the delimiter of the other layouts, so that a marker
        // character of the data is told from the markers the store makes.
        const QChar delimiter(kDelimiter);
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            const QXmlStreamAttributes attributes = m_xml.attributes();
            if (name == QLatin1String("leader")) {
                setLeader(record, m_options.form, m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (name == QLatin1String("controlfield")) {
                const QString tag = attributes.value(QLatin1String("tag")).toString();
                store.storeWhole(tag, compose(m_xml.readElementText(QXmlStreamReader::IncludeChildElements)));
            } else if (name == QLatin1String("datafield")) {
                const QString tag = attributes.value(QLatin1String("tag")).toString();
                QString text(u' ');
                text += indicator(attributes.value(QLatin1String("ind1")));
                text += indicator(attributes.value(QLatin1String("ind2")));
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("subfield")) {
                        const QString code = m_xml.attributes().value(QLatin1String("code")).toString();
                        text += delimiter;
                        text += code.left(1);
                        text += compose(m_xml.readElementText(QXmlStreamReader::IncludeChildElements));
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
                store.store(tag, delimiter, text);
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    static QChar indicator(QStringView value) { return value.isEmpty() ? QChar(u' ') : value.front(); }
    static QString compose(const QString &text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x300)
                return text.normalized(QString::NormalizationForm_C);
        return text;
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
    int m_total = 0;
};

} // namespace

MarcReader::MarcReader(QByteArray data, ReaderOptions options, const PieceDecoder *decoder, ReaderMessages messages)
    : m_data(std::move(data)), m_options(options), m_decoder(decoder), m_messages(std::move(messages))
{
}

MarcReader::~MarcReader() = default;

std::optional<my_record> MarcReader::next()
{
    my_record record;
    RecordTarget target(record);
    if (!read(target))
        return std::nullopt;
    return record;
}

bool MarcReader::next(VariableList &variables)
{
    variables.clear();
    return read(variables);
}

bool MarcReader::nextLines(QByteArray &out, const LineEncoder &encode)
{
    if (!m_lines)
        m_lines = std::make_unique<VariableList>();
    if (!next(*m_lines))
        return false;
    encode(*m_lines, out);
    return true;
}

std::vector<qsizetype> MarcReader::cuts(qsizetype) const
{
    return {};
}

std::vector<std::unique_ptr<MarcReader>> MarcReader::pieces(qsizetype pieceSize, const std::function<PieceMessages(std::size_t)> &messagesFor)
{
    std::vector<std::unique_ptr<MarcReader>> pieces;
    const std::vector<qsizetype> at = cuts(pieceSize);
    if (at.size() < 2)
        return pieces;
    if (!m_decoder) {
        decoderFor(QByteArrayLiteral("?????????a"));
        decoderFor(QByteArrayLiteral("?????????2"));
    }
    // The pieces keep the file's bytes, and what they come from, for as long as any is read.
    const auto bytes = std::make_shared<std::pair<std::shared_ptr<void>, QByteArray>>(m_keepAlive, m_data);
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        QString ignored;
        PieceMessages messages = messagesFor(i);
        std::unique_ptr<MarcReader> piece = create(Layout::Iso2709, QByteArray::fromRawData(m_data.constData() + at[i], at[i + 1] - at[i]), m_options,
                                                   m_decoder, std::move(messages.messages), &ignored);
        piece->m_charsetWarnings = std::move(messages.charsetWarning);
        piece->m_declaredUtf8 = m_declaredUtf8;
        piece->m_declaredMarc8 = m_declaredMarc8;
        piece->m_keepAlive = bytes;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::optional<MarcReader::Layout> MarcReader::layoutNamed(const QString &name)
{
    if (name == QLatin1String("iso"))
        return Layout::Iso2709;
    if (name == QLatin1String("text"))
        return Layout::Text;
    if (name == QLatin1String("xml"))
        return Layout::MarcXml;
    return std::nullopt;
}

std::unique_ptr<MarcReader> MarcReader::create(Layout layout, QByteArray data, ReaderOptions options, const PieceDecoder *decoder,
                                               ReaderMessages messages, QString *error)
{
    switch (layout) {
    case Layout::Iso2709:
        return std::make_unique<Iso2709Reader>(std::move(data), options, decoder, std::move(messages));
    case Layout::Text:
        return std::make_unique<TextReader>(std::move(data), options, decoder, std::move(messages));
    case Layout::MarcXml: {
        auto reader = std::make_unique<MarcXmlReader>(std::move(data), options, decoder, std::move(messages));
        QString ignored;
        if (!reader->check(error ? error : &ignored))
            return nullptr;
        return reader;
    }
    }
    return nullptr;
}

std::unique_ptr<MarcReader> MarcReader::open(const QString &path, Layout layout, ReaderOptions options, const PieceDecoder *decoder,
                                             ReaderMessages messages, QString *error)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Błędna nazwa pliku źródłowego");
        return nullptr;
    }
    QByteArray data;
    if (file->size() > 0) {
        if (uchar *mapped = file->map(0, file->size()))
            data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file->size());
        else
            data = file->readAll();
    }
    std::unique_ptr<MarcReader> reader = create(layout, std::move(data), options, decoder, std::move(messages), error);
    if (reader)
        reader->m_keepAlive = file;
    return reader;
}

const PieceDecoder &MarcReader::decoderFor(const QByteArray &leader)
{
    if (m_decoder)
        return *m_decoder;
    if (PieceDecoder::declaredBy(leader) == QLatin1String("utf8")) {
        if (!m_declaredUtf8)
            m_declaredUtf8 = PieceDecoder::forCharsetName(QStringLiteral("utf8"));
        return *m_declaredUtf8;
    }
    if (!m_declaredMarc8)
        m_declaredMarc8 = PieceDecoder::forCharsetName(QStringLiteral("marc8"));
    return *m_declaredMarc8;
}

void MarcReader::checkCharset(const QByteArray &recordBytes, const PieceDecoder &decoder)
{
    const bool everyRecord = bool(m_messages.charset);
    if (!everyRecord && !m_charsetWarning.isEmpty())
        return;
    if (AsciiText::asciiPrefix(recordBytes.constData(), recordBytes.size()) == recordBytes.size())
        return;
    const bool utf8 = looksLikeUtf8(recordBytes);
    QString warning;
    if (decoder.isUtf8() && !utf8)
        warning = QStringLiteral("znaki nie są zapisane w UTF-8, lecz w kodowaniu jednobajtowym (zapewne MARC-8)");
    else if (!decoder.isUtf8() && utf8)
        warning = QStringLiteral("znaki są zapisane w UTF-8, a czytane jako ") + decoder.name();
    if (warning.isEmpty())
        return;
    if (everyRecord) {
        m_messages.charset(warning);
        if (!m_charsetWarning.isEmpty())
            return;
    }
    // The messages name their record themselves; the run's summary takes the number from here.
    m_charsetWarning = QStringLiteral("Rekord %1: ").arg(m_read) + warning;
    if (everyRecord)
        return;
    if (m_charsetWarnings)
        m_charsetWarnings(warning);
    else
        m_messages.reportError(warning);
}
