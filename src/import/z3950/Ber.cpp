/*
 * Encodes and decodes BER elements for Z39.50 messages. The Codec functions keep no state: each
 * returns identifier, length and contents together, so a constructed element is built from its
 * children's already encoded bytes. Decodec reads one top-level element per read() from a
 * ByteSource, recursing through element() and pulling every byte through take(). take() appends to
 * m_raw and enforces the message cap, so m_raw holds exactly the bytes consumed, and element sizes
 * are measured from its growth. BerElement answers child, integer and oid queries on the resulting
 * tree.
 */
#include "import/z3950/Ber.h"

#include <QStringList>

#include <algorithm>

namespace {

// Primitive contents are pulled in pieces of at most this many bytes, so a false announced length
// stops at the source or the cap after one piece instead of reserving the whole length.
constexpr qsizetype kChunk = 64 * 1024;

} // namespace

namespace BerText {
QString tooLarge() { return QStringLiteral("Odpowiedź serwera Z39.50 jest zbyt duża"); }
QString tooDeep() { return QStringLiteral("Odpowiedź serwera Z39.50 jest zbyt głęboko zagnieżdżona"); }
QString badLength() { return QStringLiteral("Odpowiedź serwera Z39.50 ma błędną długość elementu"); }
QString badEncoding() { return QStringLiteral("Odpowiedź serwera Z39.50 ma błędne kodowanie"); }
} // namespace BerText

// --- encoding ----------------------------------------------------------------------------------

QByteArray Codec::identifier(int tagClass, bool constructed, quint32 tag)
{
    // For example, Context class, constructed, tag 1 gives 0xA1.
    const char first = char((tagClass & 3) << 6 | (constructed ? 0x20 : 0));
    if (tag <= 30)
        return QByteArray(1, char(first | char(tag)));
    QByteArray groups;
    // Groups are taken lowest first and prepended, so only the first one prepended (the last on
    // the wire) lacks the continuation bit; tag 200 gives 0xBF (or the class bits) followed by
    // 0x81 0x48.
    for (quint32 rest = tag; ; rest >>= 7) {
        groups.prepend(char((rest & 0x7F) | (groups.isEmpty() ? 0 : 0x80)));
        if (rest < 0x80)
            break;
    }
    return char(first | 0x1F) + groups;
}

QByteArray Codec::length(qint64 length)
{
    // For example, 300 gives 0x82 0x01 0x2C.
    if (length < 128)
        return QByteArray(1, char(length));
    QByteArray bytes;
    for (quint64 rest = quint64(length); rest != 0; rest >>= 8)
        bytes.prepend(char(rest & 0xFF));
    return char(0x80 | bytes.size()) + bytes;
}

QByteArray Codec::primitive(int tagClass, quint32 tag, const QByteArray &contents)
{
    return identifier(tagClass, false, tag) + length(contents.size()) + contents;
}

QByteArray Codec::constructed(int tagClass, quint32 tag, const QByteArray &children)
{
    return identifier(tagClass, true, tag) + length(children.size()) + children;
}

QByteArray Codec::integerContents(qint64 value)
{
    QByteArray bytes;
    // All eight bytes of the 64-bit two's complement form are written, most significant first, and
    // then trimmed.
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((quint64(value) >> shift) & 0xFF));
    // Leading bytes that only repeat the sign of the next one go.
    while (bytes.size() > 1) {
        const auto first = static_cast<unsigned char>(bytes.at(0));
        const auto second = static_cast<unsigned char>(bytes.at(1));
        // -1 trims from eight 0xFF bytes down to one 0xFF; 128 stops at 00 80, because 0x80 alone
        // would read as negative.
        if ((first == 0x00 && !(second & 0x80)) || (first == 0xFF && (second & 0x80)))
            bytes.remove(0, 1);
        else
            break;
    }
    return bytes;
}

std::optional<QByteArray> Codec::oidContents(const QString &dotted)
{
    // Fewer than two arcs cannot be encoded, since the first two arcs share one subidentifier.
    const QStringList parts = dotted.split(u'.');
    if (parts.size() < 2)
        return std::nullopt;
    std::vector<quint64> arcs;
    for (const QString &part : parts) {
        bool ok = false;
        const quint64 arc = part.toULongLong(&ok);
        // A part must convert and begin with a digit; an empty part, as in "1..2", is refused.
        if (!ok || part.isEmpty() || !part.at(0).isDigit())
            return std::nullopt;
        arcs.push_back(arc);
    }
    const quint64 top = parts.at(0).toULongLong();
    const quint64 second = parts.at(1).toULongLong();
    // The first arc must be 0, 1 or 2, and under 0 or 1 the second must be below 40, so that
    // top*40+second decodes back to the same pair. The cap on second keeps that sum inside 64
    // bits.
    if (top > 2 || (top < 2 && second >= 40) || second > (quint64(1) << 62))
        return std::nullopt;
    QByteArray out;
    const auto put = [&out](quint64 arc) {
        QByteArray groups;
        for (quint64 rest = arc; ; rest >>= 7) {
            groups.prepend(char((rest & 0x7F) | (groups.isEmpty() ? 0 : 0x80)));
            if (rest < 0x80)
                break;
        }
        out += groups;
    };
    // For example, 1.2.840 gives 0x2A (1*40+2) and then 840 in base 128 as 0x86 0x48.
    put(top * 40 + second);
    for (std::size_t i = 2; i < arcs.size(); ++i)
        put(arcs[i]);
    return out;
}

QByteArray Codec::integer(int tagClass, quint32 tag, qint64 value)
{
    return primitive(tagClass, tag, integerContents(value));
}

QByteArray Codec::boolean(int tagClass, quint32 tag, bool value)
{
    return primitive(tagClass, tag, QByteArray(1, value ? char(0xFF) : char(0)));
}

QByteArray Codec::null(int tagClass, quint32 tag)
{
    return primitive(tagClass, tag, {});
}

QByteArray Codec::oid(int tagClass, quint32 tag, const QString &dotted)
{
    const std::optional<QByteArray> contents = oidContents(dotted);
    // An identifier that cannot be encoded makes the whole element empty, not just its contents.
    return contents ? primitive(tagClass, tag, *contents) : QByteArray();
}

QByteArray Codec::string(int tagClass, quint32 tag, const QByteArray &bytes)
{
    return primitive(tagClass, tag, bytes);
}

QByteArray Codec::bitString(int tagClass, quint32 tag, const QByteArray &bits)
{
    // For example, "101" gives a first byte of 5 unused bits and then 0xA0; no bits at all give
    // the single byte 0.
    const qsizetype bytes = (bits.size() + 7) / 8;
    QByteArray contents(bytes + 1, '\0');
    contents[0] = char(bytes * 8 - bits.size());
    for (qsizetype i = 0; i < bits.size(); ++i)
        if (bits.at(i) == '1')
            contents[1 + i / 8] = char(contents.at(1 + i / 8) | (0x80 >> (i % 8)));
    return primitive(tagClass, tag, contents);
}

// --- the element tree --------------------------------------------------------------------------

const BerElement *BerElement::child(int cls, quint32 number) const
{
    // Children are searched in order, so with repeated tags the earliest one wins.
    for (const BerElement &c : children)
        if (c.is(cls, number))
            return &c;
    return nullptr;
}

std::optional<qint64> BerElement::integer() const
{
    if (value.isEmpty() || value.size() > 8)
        return std::nullopt;
    // The first byte is sign-extended through signed char and the rest are shifted in unsigned, so
    // FF 80 gives -128.
    qint64 result = static_cast<signed char>(value.at(0));
    for (qsizetype i = 1; i < value.size(); ++i)
        result = qint64(quint64(result) << 8 | static_cast<unsigned char>(value.at(i)));
    return result;
}

QString BerElement::oid() const
{
    QStringList arcs;
    quint64 arc = 0;
    int groups = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value.at(i));
        // More than nine 7-bit groups in one arc would exceed 63 bits, so the contents are treated
        // as malformed.
        if (++groups > 9)
            return {};
        arc = arc << 7 | (byte & 0x7F);
        if (byte & 0x80)
            continue;
        if (arcs.isEmpty()) {
            // The first subidentifier packs two arcs. Below 80 it splits by 40; from 80 up, the
            // first arc is 2 and the remainder is the second. For example, 0x2A gives 1.2 and 100
            // gives 2.20.
            const quint64 first = std::min<quint64>(arc / 40, 2);
            arcs << QString::number(first) << QString::number(arc - first * 40);
        } else {
            arcs << QString::number(arc);
        }
        arc = 0;
        groups = 0;
    }
    // A last byte with its high bit set leaves an arc unfinished, and empty contents give no arcs;
    // both return an empty string.
    if (groups != 0 || arcs.isEmpty())
        return {};
    return arcs.join(u'.');
}

// --- sources -----------------------------------------------------------------------------------

bool MemorySource::readBytes(char *into, qsizetype count)
{
    // A short read copies nothing and moves to the end, so every later read fails too.
    if (count > m_bytes.size() - m_position) {
        m_position = m_bytes.size();
        return false;
    }
    std::copy_n(m_bytes.constData() + m_position, count, into);
    m_position += count;
    return true;
}

QString MemorySource::errorText() const
{
    // A memory read fails only by running out of bytes, which the decoder sees the same way as a
    // closed connection.
    return QStringLiteral("Połączenie zostało przerwane");
}

// --- decoding ----------------------------------------------------------------------------------

Decodec::Decodec(ByteSource &source, qint64 maxMessage) : m_source(source), m_maxMessage(maxMessage) {}

bool Decodec::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool Decodec::take(char *into, qsizetype count)
{
    // The cap is checked before reading, against everything already taken for this message, so
    // m_raw never grows past m_maxMessage.
    if (m_raw.size() + count > m_maxMessage)
        return fail(BerText::tooLarge());
    const qsizetype at = m_raw.size();
    m_raw.resize(at + count);
    // m_raw grows first so the source writes straight into it. On failure it shrinks back, leaving
    // raw() as far as the message was read, and the failure is marked as the source's.
    if (!m_source.readBytes(m_raw.data() + at, count)) {
        m_raw.resize(at);
        m_sourceFailed = true;
        return fail(m_source.errorText());
    }
    // into is null when the caller only needs the bytes in m_raw.
    if (into)
        std::copy_n(m_raw.constData() + at, count, into);
    return true;
}

std::optional<BerElement> Decodec::read()
{
    // Each message starts from cleared state; the top element may use the whole cap as its room.
    m_raw.clear();
    m_error.clear();
    m_elements = 0;
    m_sourceFailed = false;
    BerElement top;
    if (!element(top, 1, m_maxMessage, nullptr))
        return std::nullopt;
    return top;
}

bool Decodec::element(BerElement &out, int depth, qint64 room, const char *taken)
{
    if (depth > kMaxDepth)
        return fail(BerText::tooDeep());
    // The element count runs over the whole message, not per level.
    if (++m_elements > kMaxElements)
        return fail(BerText::tooLarge());
    // An identifier byte already read (inside an indefinite length) is the last byte of m_raw.
    const qsizetype start = m_raw.size() - (taken ? 1 : 0);
    char byte = taken ? *taken : 0;
    if (!taken && !take(&byte, 1))
        return false;
    const auto first = static_cast<unsigned char>(byte);
    out.tagClass = first >> 6;
    out.constructed = (first & 0x20) != 0;
    out.tag = first & 0x1F;
    if (out.tag == 0x1F) {
        quint32 tag = 0;
        for (int groups = 0;; ++groups) {
            // At most four 7-bit groups (28 bits) are read for a tag; one more is refused.
            if (groups == 4)
                return fail(BerText::badEncoding());
            if (!take(&byte, 1))
                return false;
            tag = tag << 7 | (static_cast<unsigned char>(byte) & 0x7F);
            if (!(static_cast<unsigned char>(byte) & 0x80))
                break;
        }
        out.tag = tag;
    }
    if (!take(&byte, 1))
        return false;
    const auto lengthByte = static_cast<unsigned char>(byte);
    bool indefinite = false;
    qint64 length = lengthByte;
    // 0x80 announces an indefinite length, allowed only for constructed elements, which then end
    // with two zero bytes.
    if (lengthByte == 0x80) {
        if (!out.constructed)
            return fail(BerText::badEncoding());
        indefinite = true;
    } else if (lengthByte > 0x80) {
        const int n = lengthByte & 0x7F;
        // More than four length bytes are refused, so a definite length stays below 2^32.
        if (n > 4)
            return fail(BerText::badLength());
        char bytes[4];
        if (!take(bytes, n))
            return false;
        length = 0;
        for (int i = 0; i < n; ++i)
            length = length << 8 | static_cast<unsigned char>(bytes[i]);
    }
    // header counts identifier and length bytes from start, including an identifier byte the
    // caller already read.
    const qint64 header = m_raw.size() - start;
    if (!indefinite) {
        // Both checks come before any contents are read: the whole-message cap, and the room the
        // parent has left for this element.
        if (m_raw.size() + length > m_maxMessage)
            return fail(BerText::tooLarge());
        if (header + length > room)
            return fail(BerText::badLength());
    }
    if (!out.constructed) {
        for (qint64 done = 0; done < length;) {
            const qsizetype piece = qsizetype(std::min<qint64>(kChunk, length - done));
            const qsizetype at = m_raw.size();
            if (!take(nullptr, piece))
                return false;
            out.value.append(m_raw.constData() + at, piece);
            done += piece;
        }
        out.size = header + length;
        return true;
    }
    if (indefinite) {
        for (;;) {
            const qsizetype at = m_raw.size();
            char end[2];
            if (!take(end, 1))
                return false;
            // Here a zero first byte can only begin the end-of-contents pair 00 00, and any other
            // second byte is refused. Otherwise the byte read is the next child's identifier,
            // handed to element() as taken.
            if (end[0] == 0) {
                if (!take(end + 1, 1))
                    return false;
                if (end[1] != 0)
                    return fail(BerText::badEncoding());
                break;
            }
            out.children.emplace_back();
            // The child's room is this element's room minus the bytes read since its start.
            if (!element(out.children.back(), depth + 1, room - (at - start), &end[0]))
                return false;
        }
        out.size = m_raw.size() - start;
        // An indefinite element's size is known only at its end, so it is checked against the room
        // afterwards.
        if (out.size > room)
            return fail(BerText::badLength());
        return true;
    }
    // Each child gets only what is left of the parent's length as room, so a child claiming more
    // fails with badLength instead of running past its parent; consumed therefore ends exactly at
    // length.
    for (qint64 consumed = 0; consumed < length;) {
        out.children.emplace_back();
        if (!element(out.children.back(), depth + 1, length - consumed, nullptr))
            return false;
        consumed += out.children.back().size;
    }
    out.size = header + length;
    return true;
}
