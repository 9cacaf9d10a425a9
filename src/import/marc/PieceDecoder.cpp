#include "import/marc/PieceDecoder.h"

#include "import/marc/AsciiText.h"

#include "import/charset/SharedConverters.h"
#include "import/charset/Utf8Decoding.h"
#include "import/charset/converter.h"

#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <yaz/yaz-iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

// MARC-8 through yaz's decoder, which keeps the state of escape sequences within a field; one
// field is decoded at a time.
//
// A field that stays in the basic sets (ASCII and ANSEL) is read with tables taken from that
// decoder when it opens: what each byte becomes on its own, and the combining mark of each
// diacritic. The decoder writes a run of diacritics after the character that follows them, in
// the order the file has them; a field that ends in the middle of such a run, holds a run longer
// than a few diacritics (the decoder keeps only so many: a long run comes out otherwise) or a
// byte the tables do not cover goes to the decoder itself. The same holds for the few sets of
// one byte a character that records switch to and back from inside a field (Cyrillic,
// superscripts, subscripts, Greek symbols): their tables are taken from the decoder as well, each
// byte read after the set's escape sequence. Any other escape sequence, or one inside a run of
// diacritics, goes to the decoder.
class Marc8Decoding
{
public:
    Marc8Decoding() : m_handle(yaz_iconv_open("UTF-8", "MARC8"))
    {
        if (m_handle)
            learnBasicSets();
    }
    ~Marc8Decoding()
    {
        if (m_handle)
            yaz_iconv_close(m_handle);
    }
    Marc8Decoding(const Marc8Decoding &) = delete;
    Marc8Decoding &operator=(const Marc8Decoding &) = delete;

    bool ready() const { return m_handle != nullptr; }

    QString decode(const char *bytes, qsizetype size)
    {
        QVarLengthArray<char16_t, 1024> out(size * 2);
        if (const char16_t *end = decodeBasic(bytes, size, out.data()))
            return QString(reinterpret_cast<const QChar *>(out.constData()), end - out.constData());
        return decodeWithYaz(bytes, size);
    }

    // A field in the basic sets read with the tables into `to`, which has room for two
    // characters a byte; the end of what was written, or null for a field the tables do not read.
    char16_t *decodeBasic(const char *bytes, qsizetype size, char16_t *to) const
    {
        const auto *from = reinterpret_cast<const unsigned char *>(bytes);
        const Table *table = &m_bytes; // every field begins in the basic sets
        qsizetype marks = -1; // where the pending run of diacritics starts
        for (qsizetype i = 0; i < size; ++i) {
            // Runs of ASCII, most of any field, widened sixteen bytes at a time where ASCII reads
            // as itself; a diacritic waits for the character after it, read below.
            if (marks < 0 && table == &m_bytes && m_asItIsFrom <= ' ') {
                const qsizetype run = asItIs(bytes + i, size - i);
                AsciiText::widen(bytes + i, run, to);
                to += run;
                i += run;
                if (i == size)
                    break;
            }
            if (from[i] == 0x1B) {
                const SetAfterEscape *set = marks < 0 ? setAt(bytes + i, size - i) : nullptr;
                if (!set)
                    return nullptr;
                table = set->table;
                i += set->escape.size() - 1;
                continue;
            }
            const Byte &entry = (*table)[from[i]];
            if (entry.kind == Kind::Diacritic) {
                if (marks < 0)
                    marks = i;
                else if (i - marks >= kLongestRun)
                    return nullptr;
                continue;
            }
            if (entry.kind != Kind::Text)
                return nullptr;
            for (int k = 0; k < entry.length; ++k)
                *to++ = entry.text[k];
            if (marks >= 0) {
                for (qsizetype m = marks; m < i; ++m)
                    *to++ = (*table)[from[m]].text[0];
                marks = -1;
            }
        }
        return marks >= 0 ? nullptr : to;
    }

private:
    enum class Kind : unsigned char { ViaYaz, Text, Diacritic };
    static constexpr qsizetype kLongestRun = 4; // diacritics on one character
    struct Byte {
        Kind kind = Kind::ViaYaz;
        unsigned char length = 0; // of text
        char16_t text[2] = {};    // what the byte becomes; for a diacritic, its combining mark
        bool operator==(const Byte &) const = default;
    };
    using Table = std::array<Byte, 256>;
    // A set of one byte a character, reached with its escape sequence.
    struct SetAfterEscape {
        QByteArray escape;
        const Table *table = nullptr; // the basic sets' own where the set reads as they do
        std::unique_ptr<Table> own;
    };

    // The set an escape sequence at the start of `bytes` leads into; null for one not known.
    const SetAfterEscape *setAt(const char *bytes, qsizetype size) const
    {
        for (const SetAfterEscape &set : m_sets)
            if (size >= set.escape.size() && memcmp(bytes, set.escape.constData(), size_t(set.escape.size())) == 0)
                return &set;
        return nullptr;
    }

    // What yaz's decoder makes of a few bytes, as UTF-16; false when it reports an error.
    bool probe(const QByteArray &bytes, QString *text) { return probe(bytes.constData(), size_t(bytes.size()), text); }
    bool probe(const char *bytes, size_t size, QString *text)
    {
        char out[64];
        char *in = const_cast<char *>(bytes);
        size_t inLeft = size;
        char *to = out;
        size_t outLeft = sizeof out;
        const bool ok = yaz_iconv(m_handle, &in, &inLeft, &to, &outLeft) != size_t(-1) && inLeft == 0;
        yaz_iconv(m_handle, nullptr, nullptr, &to, &outLeft);
        *text = QString::fromUtf8(out, to - out);
        return ok;
    }

    // What each byte becomes after `escape` (none for the basic sets), or before `follower` for
    // a diacritic: the follower's own character then the mark.
    void learnSet(const QByteArray &escape, char follower, char16_t followerText, Table &table)
    {
        for (int b = 0; b < 256; ++b) {
            if (b == 0x1B)
                continue; // an escape sequence: another set
            Byte &entry = table[std::size_t(b)];
            QString text;
            if (probe(escape + char(b), &text)) {
                if (text.size() <= 2) {
                    entry.kind = Kind::Text;
                    entry.length = static_cast<unsigned char>(text.size());
                    std::copy(text.utf16(), text.utf16() + text.size(), entry.text);
                }
                continue;
            }
            // A diacritic waits for its character.
            if (follower != 0 && probe(escape + char(b) + follower, &text) && text.size() == 2 && text[0] == QChar(followerText)
                && text[1].unicode() >= 0x80) {
                entry.kind = Kind::Diacritic;
                entry.length = 1;
                entry.text[0] = text[1].unicode();
            }
        }
    }

    void learnBasicSets()
    {
        // Before "a" a diacritic gives "a" and its mark.
        learnSet(QByteArray(), 'a', u'a', m_bytes);
        for (int b = 0x7E; b > 0; --b) {
            const Byte &entry = m_bytes[std::size_t(b)];
            if (entry.kind != Kind::Text || entry.length != 1 || entry.text[0] != char16_t(b))
                break;
            m_asItIsFrom = char(b);
        }
        // ASCII (two ways), basic and extended Cyrillic, superscripts, subscripts, Greek symbols.
        for (const char *escape : {"\x1b(B", "\x1b" "s", "\x1b(N", "\x1b(Q", "\x1b" "p", "\x1b" "b", "\x1b" "g"}) {
            SetAfterEscape set;
            set.escape = QByteArray(escape);
            // Only an escape the decoder takes without a word and without writing anything.
            QString nothing;
            if (!probe(set.escape, &nothing) || !nothing.isEmpty())
                continue;
            set.own = std::make_unique<Table>();
            // A diacritic is tried before the first letter of the set that is one character.
            char follower = 0;
            char16_t followerText = 0;
            for (int b = 0x41; b < 0x7F && follower == 0; ++b) {
                QString text;
                if (probe(set.escape + char(b), &text) && text.size() == 1 && !text[0].isSurrogate()) {
                    follower = char(b);
                    followerText = text[0].unicode();
                }
            }
            learnSet(set.escape, follower, followerText, *set.own);
            // A set that reads as the basic ones keeps the quick way through ASCII.
            if (*set.own == m_bytes) {
                set.table = &m_bytes;
                set.own.reset();
            } else {
                set.table = set.own.get();
            }
            m_sets.push_back(std::move(set));
        }
    }

    QString decodeWithYaz(const char *bytes, qsizetype size)
    {
        const std::lock_guard lock(m_mutex);
        if (m_out.size() < size * 4 + 16)
            m_out.resize(size * 4 + 16);
        char *in = const_cast<char *>(bytes);
        size_t inLeft = size_t(size);
        char *to = m_out.data();
        size_t outLeft = size_t(m_out.size());
        const auto grow = [&](qsizetype newSize) {
            const qsizetype used = to - m_out.data();
            m_out.resize(newSize);
            to = m_out.data() + used;
            outLeft = size_t(m_out.size() - used);
        };
        const char *end = bytes + size;
        while (inLeft > 0) {
            if (yaz_iconv(m_handle, &in, &inLeft, &to, &outLeft) != size_t(-1))
                break;
            const int error = yaz_iconv_error(m_handle);
            if (error == YAZ_ICONV_E2BIG) {
                grow(m_out.size() * 2);
                continue;
            }
            if (outLeft < 3)
                grow(m_out.size() + 16);
            memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            outLeft -= 3;
            // A sequence cut off at the end of the field ends it; the decoder must not be asked
            // to read on from there (it would read past the field).
            if (error != YAZ_ICONV_EILSEQ || in < bytes || in >= end || inLeft != size_t(end - in))
                break;
            // A byte the decoder cannot read becomes a replacement character, and reading goes on.
            ++in;
            --inLeft;
        }
        yaz_iconv(m_handle, nullptr, nullptr, &to, &outLeft); // ends a sequence, back to the basic sets
        return QString::fromUtf8(m_out.constData(), to - m_out.constData());
    }

    yaz_iconv_t m_handle;
    Table m_bytes;
    std::vector<SetAfterEscape> m_sets;
    // Every byte from this one to 0x7E is its own character (the decoder drops most control
    // bytes, but not the record's separators); 0x7F when none is.
    char m_asItIsFrom = 0x7F;

    // How many bytes from the start are read as themselves.
    qsizetype asItIs(const char *bytes, qsizetype size) const
    {
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i below = _mm_set1_epi8(char(m_asItIsFrom - 1));
        const __m128i above = _mm_set1_epi8(0x7F);
        for (; i + 16 <= size; i += 16) {
            // Signed: bytes from 0x80 on are below everything.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            const int inside = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(chunk, below), _mm_cmplt_epi8(chunk, above)));
            if (inside != 0xFFFF)
                return i + __builtin_ctz(~unsigned(inside));
        }
#endif
        while (i < size && bytes[i] >= m_asItIsFrom && bytes[i] < 0x7F)
            ++i;
        return i;
    }
    std::mutex m_mutex;
    QByteArray m_out; // the UTF-8 of the field being decoded, kept between fields
};

namespace {

// Text every decoder reads as it stands: ASCII, and for MARC-8 no escape into another script.
bool plainAscii(const char *bytes, qsizetype size, bool escapesMatter)
{
    return AsciiText::asciiPrefix(bytes, size) == size && !(escapesMatter && memchr(bytes, 0x1B, size_t(size)));
}

bool allLatin1Safe(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

// Whether NFC keeps the character as it is wherever it stands, a combining mark after it aside:
// every character below U+0300, and those of the Greek, Cyrillic and symbol blocks (U+2000 to
// U+2BFF) that NFC keeps on their own and that do not combine with what goes before them. No
// canonical composition ends with a character of these blocks, and none below U+0300 decomposes
// into one that composes with what goes before it.
bool standsAlone(char16_t c)
{
    if (c < 0x300)
        return true;
    const bool greekOrCyrillic = c >= 0x370 && c < 0x530;
    const bool symbols = c >= 0x2000 && c < 0x2C00;
    if (!greekOrCyrillic && !symbols)
        return false;
    // 0: not known yet, 1: stands alone, 2: does not.
    thread_local std::array<unsigned char, (0x530 - 0x370) + (0x2C00 - 0x2000)> known{};
    unsigned char &entry = known[greekOrCyrillic ? std::size_t(c - 0x370) : std::size_t(0x530 - 0x370 + c - 0x2000)];
    if (entry == 0) {
        const QString alone(QChar{c});
        entry = QChar::combiningClass(c) == 0 && alone.normalized(QString::NormalizationForm_C) == alone ? 1 : 2;
    }
    return entry == 1;
}

// How many characters from the start are below U+0300, eight at a time where the processor can.
qsizetype belowMarks(const char16_t *text, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi16(0x2FF);
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        // Nothing is left of a character up to U+02FF once U+02FF is taken away from it.
        const int below = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, highest), _mm_setzero_si128()));
        if (below != 0xFFFF)
            return i + __builtin_ctz(~unsigned(below)) / 2;
    }
#endif
    while (i < size && text[i] < 0x300)
        ++i;
    return i;
}

// What NFC makes of a character that stands alone followed by one combining mark, remembered per
// thread in a small table indexed by the pair (a later pair of the same index takes the place).
// False for a pair that NFC does not make into one or two characters.
bool composedPair(char16_t base, char16_t mark, char16_t (&out)[2], int *length)
{
    struct Slot {
        quint32 key = 0; // base and mark; never 0, for a mark is never 0
        char16_t text[2] = {};
        int length = 0;
    };
    thread_local std::array<Slot, 1024> known{};
    const quint32 key = quint32(base) << 16 | mark;
    Slot &slot = known[(key * 2654435761U) >> 22];
    if (slot.key != key) {
        const char16_t pair[] = {base, mark};
        const QString composed = QString(reinterpret_cast<const QChar *>(pair), 2).normalized(QString::NormalizationForm_C);
        if (composed.size() < 1 || composed.size() > 2)
            return false;
        slot.key = key;
        slot.length = int(composed.size());
        std::copy_n(reinterpret_cast<const char16_t *>(composed.constData()), composed.size(), slot.text);
    }
    out[0] = slot.text[0];
    out[1] = slot.text[1];
    *length = slot.length;
    return true;
}

// NFC of a text of characters that stand alone (above) and combining marks of U+0300 to U+036F,
// each mark alone after such a character: each character with its mark composes on its own, as
// the normalizer composes the two. MARC-8 text after its diacritics are read is such a text.
// Composes text[from, size) in place (nothing grows: a pair stays at most two characters) and
// gives its new size, or -1 for any other text. On -1 the text may be partly composed already,
// which the normalizer reads as it reads the text it was: each pair was replaced by its own NFC.
// text[from] is not a mark.
qsizetype composePairsInPlace(char16_t *text, qsizetype from, qsizetype size)
{
    qsizetype to = from;
    char16_t previous = 0;
    bool afterMark = true; // nothing before `from` to compose with
    for (qsizetype i = from; i < size; ++i) {
        // Runs below U+0300, most of the text, stay as they are, moved up behind what was
        // composed.
        if (const qsizetype run = belowMarks(text + i, size - i); run > 0) {
            if (to != i)
                memmove(text + to, text + i, std::size_t(run) * sizeof(char16_t));
            to += run;
            i += run;
            previous = text[to - 1];
            afterMark = false;
            if (i == size)
                break;
        }
        const char16_t c = text[i];
        if (c >= 0x300 && c <= 0x36F) {
            char16_t composed[2];
            int length = 0;
            if (afterMark || !composedPair(previous, c, composed, &length))
                return -1;
            --to; // the character before, written already
            for (int k = 0; k < length; ++k)
                text[to++] = composed[k];
            afterMark = true;
        } else if (standsAlone(c)) {
            text[to++] = c;
            previous = c;
            afterMark = false;
        } else {
            return -1;
        }
    }
    return to;
}

bool composePairs(QStringView text, QString *out)
{
    QString composed = text.toString();
    char16_t *data = reinterpret_cast<char16_t *>(composed.data());
    const qsizetype size = composePairsInPlace(data, 0, composed.size());
    if (size < 0)
        return false;
    composed.truncate(size);
    *out = std::move(composed);
    return true;
}

// The text after its first character (a field's placeholder) composed as decodeText composes a
// text, in place: everything before its first character from U+0300 on stands alone and stays.
void composeAfterLead(QString *text)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text->constData());
    const qsizetype size = text->size();
    const qsizetype first = 1 + belowMarks(begin + 1, size - 1);
    if (first == size)
        return;
    // The character before the first mark composes with it; the placeholder never does.
    const qsizetype from = first > 1 ? first - 1 : 1;
    char16_t *data = reinterpret_cast<char16_t *>(text->data());
    const qsizetype composed = composePairsInPlace(data, from, size);
    if (composed >= 0) {
        text->truncate(composed);
        return;
    }
    *text = text->front() + QStringView(*text).mid(1).toString().normalized(QString::NormalizationForm_C);
}

} // namespace

PieceDecoder::PieceDecoder(std::shared_ptr<const converter> table, bool utf8, QString name)
    : m_converter(std::move(table)), m_utf8(utf8), m_name(std::move(name))
{
}

PieceDecoder::PieceDecoder() : m_name(QStringLiteral("MARC-8")), m_marc8(std::make_shared<Marc8Decoding>())
{
}

PieceDecoder::~PieceDecoder() = default;

std::unique_ptr<PieceDecoder> PieceDecoder::forImportChoice(const QString &choice, std::function<void(const QString &)> onError)
{
    if (choice == QLatin1String("MARC-8")) {
        std::unique_ptr<PieceDecoder> decoder(new PieceDecoder());
        return decoder->m_marc8->ready() ? std::move(decoder) : nullptr;
    }
    std::shared_ptr<const converter> table = SharedConverters::import_converter(choice, std::move(onError));
    if (!table)
        return nullptr;
    const bool utf8 = SharedConverters::is_shared_utf8(*table);
    return std::unique_ptr<PieceDecoder>(new PieceDecoder(std::move(table), utf8, choice));
}

QStringList PieceDecoder::charsetNames()
{
    return {QStringLiteral("utf8"), QStringLiteral("cp1250"), QStringLiteral("mazovia"), QStringLiteral("bohemia"),
            QStringLiteral("cp852"), QStringLiteral("ala"), QStringLiteral("bn"), QStringLiteral("marc8")};
}

QString PieceDecoder::importChoiceOf(const QString &name)
{
    static const QHash<QString, QString> choices{
        {QStringLiteral("utf8"), QStringLiteral("UTF-8")},     {QStringLiteral("cp1250"), QStringLiteral("Windows")},
        {QStringLiteral("mazovia"), QStringLiteral("Mazovia")}, {QStringLiteral("bohemia"), QStringLiteral("Bohemia")},
        {QStringLiteral("cp852"), QStringLiteral("Latin II")}, {QStringLiteral("ala"), QStringLiteral("ALA")},
        {QStringLiteral("bn"), QStringLiteral("BN (?)")},      {QStringLiteral("marc8"), QStringLiteral("MARC-8")}};
    return choices.value(name);
}

std::unique_ptr<PieceDecoder> PieceDecoder::forCharsetName(const QString &name, std::function<void(const QString &)> onError)
{
    const QString choice = importChoiceOf(name);
    return choice.isEmpty() ? nullptr : forImportChoice(choice, std::move(onError));
}

QString PieceDecoder::declaredBy(const QByteArray &leader)
{
    return leader.size() > 9 && leader[9] == 'a' ? QStringLiteral("utf8") : QStringLiteral("marc8");
}

QString PieceDecoder::decode(const char *bytes, qsizetype size) const
{
    if (plainAscii(bytes, size, m_marc8 != nullptr))
        return QString::fromLatin1(bytes, size);
    return decodeText(bytes, size);
}

QString PieceDecoder::decodeText(const char *bytes, qsizetype size) const
{
    const QString text = m_marc8  ? m_marc8->decode(bytes, size)
                         : m_utf8 ? Utf8Decoding::decodeImport(bytes, size)
                                  : m_converter->to_unicode(QByteArray(bytes, size));
    // Composing touches only texts with combining marks or other letters beyond Latin-1.
    if (allLatin1Safe(text))
        return text;
    QString composed;
    if (composePairs(text, &composed))
        return composed;
    return text.normalized(QString::NormalizationForm_C);
}

void PieceDecoder::decodeAfter(QChar lead, const char *bytes, qsizetype size, QString *text) const
{
    // Plain ASCII, by far the most of a record, is widened straight into the text.
    text->resize(size + 1);
    char16_t *to = reinterpret_cast<char16_t *>(text->data());
    *to = lead.unicode();
    if (AsciiText::widen(bytes, size, to + 1) && !(m_marc8 && memchr(bytes, 0x1B, size_t(size))))
        return;
    // The rest is decoded into the text as well where it reads without a fault.
    if (m_marc8) {
        text->resize(size * 2 + 1);
        to = reinterpret_cast<char16_t *>(text->data());
        if (const char16_t *end = m_marc8->decodeBasic(bytes, size, to + 1)) {
            text->truncate(end - to);
            composeAfterLead(text);
            return;
        }
    } else if (m_utf8) {
        // The import's UTF-8 decoder reads text without faults with this decoder.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        text->resize(utf8.requiredSpace(size) + 1);
        const QChar *end = utf8.appendToBuffer(text->data() + 1, QByteArrayView(bytes, size));
        if (!utf8.hasError()) {
            text->truncate(end - text->constData());
            composeAfterLead(text);
            return;
        }
    }
    *text = lead + decodeText(bytes, size);
}

bool looksLikeUtf8(const QByteArray &bytes)
{
    bool beyondAscii = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            i += std::max<qsizetype>(1, AsciiText::asciiPrefix(bytes.constData() + i, n - i));
            continue;
        }
        int more = 0;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        for (int k = 1; k <= more; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
        beyondAscii = true;
        i += more + 1;
    }
    return beyondAscii;
}
