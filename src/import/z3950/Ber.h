#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The basic encoding rules as the Z39.50 messages use them: elements built bottom-up by the
// encoder (Codec), and read back into a tree by the decoder (Decodec) from a byte source.
namespace Ber {

enum TagClass { Universal = 0, Application = 1, Context = 2, Private = 3 };

// Universal tags the messages use.
enum UniversalTag {
    Boolean = 1,
    Integer = 2,
    BitString = 3,
    OctetString = 4,
    Null = 5,
    ObjectIdentifier = 6,
    External = 8,
    Sequence = 16,
    VisibleString = 26,
    GeneralString = 27,
};

} // namespace Ber

// Encodes elements. Every function gives the whole element: identifier, length and contents.
class Codec
{
public:
    // Class × 64, + 32 when constructed, + the tag for tags up to 30; a larger tag has the low
    // five bits set and follows in base 128, most significant group first, the high bit set on
    // all groups but the last.
    static QByteArray identifier(int tagClass, bool constructed, quint32 tag);
    // Below 128 one byte; otherwise 0x80 + n and the length in the fewest bytes n, most
    // significant first.
    static QByteArray length(qint64 length);

    static QByteArray primitive(int tagClass, quint32 tag, const QByteArray &contents);
    static QByteArray constructed(int tagClass, quint32 tag, const QByteArray &children);

    // Two's complement in the fewest bytes (0 is one 0x00 byte; 128 is 00 80).
    static QByteArray integerContents(qint64 value);
    // The dotted form ("1.2.840.10003.5.10"); none when it is not an object identifier.
    static std::optional<QByteArray> oidContents(const QString &dotted);

    static QByteArray integer(int tagClass, quint32 tag, qint64 value);
    static QByteArray boolean(int tagClass, quint32 tag, bool value);
    static QByteArray null(int tagClass, quint32 tag);
    // An object identifier that cannot be encoded gives an empty array.
    static QByteArray oid(int tagClass, quint32 tag, const QString &dotted);
    static QByteArray string(int tagClass, quint32 tag, const QByteArray &bytes);
    // The bits given as '0'/'1' characters, first bit first; padded with zero bits to whole
    // bytes, the number of padding bits in the first contents byte.
    static QByteArray bitString(int tagClass, quint32 tag, const QByteArray &bits);
};

// One element read back.
struct BerElement {
    qint64 size = 0; // identifier, length and contents (end-of-contents bytes included)
    int tagClass = Ber::Universal;
    quint32 tag = 0;
    bool constructed = false;
    QByteArray value; // a primitive element's contents
    std::vector<BerElement> children;

    bool is(int cls, quint32 number) const { return tagClass == cls && tag == number; }
    // The first child of that class and tag; null when there is none.
    const BerElement *child(int cls, quint32 number) const;
    // The contents read as a two's complement integer; none when empty or longer than 8 bytes.
    std::optional<qint64> integer() const;
    bool boolean() const { return !value.isEmpty() && value.at(0) != 0; }
    // The contents read as an object identifier in dotted form; empty when malformed.
    QString oid() const;
};

// Where the decoder reads from: a connection, or bytes in memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Exactly `count` bytes, or false with errorText() telling why.
    virtual bool readBytes(char *into, qsizetype count) = 0;
    virtual QString errorText() const = 0;
};

// Bytes in memory as a source.
class MemorySource : public ByteSource
{
public:
    explicit MemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool readBytes(char *into, qsizetype count) override;
    QString errorText() const override;
    qsizetype position() const { return m_position; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// Reads one whole top-level element (one message) at a time. What a server announces is never
// trusted: the message as a whole, its number of elements, the nesting depth and the size of a
// length are capped, and contents are read in pieces as they arrive, never reserved by the
// announced length.
class Decodec
{
public:
    // Far above the 100000 bytes the initialisation asks the server to keep to.
    static constexpr qint64 kDefaultMaxMessage = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    // Elements in one message: each costs far more memory than its two bytes on the wire.
    static constexpr qint64 kMaxElements = 1000000;

    explicit Decodec(ByteSource &source, qint64 maxMessage = kDefaultMaxMessage);

    // The next message; none with errorString() set when it cannot be read.
    std::optional<BerElement> read();
    const QString &errorString() const { return m_error; }
    // Whether the last failure was the source's (the connection), not the message's.
    bool sourceFailed() const { return m_sourceFailed; }
    // The bytes of the last message read, whole or as far as it was read.
    const QByteArray &raw() const { return m_raw; }

private:
    bool element(BerElement &out, int depth, qint64 room, const char *taken);
    bool take(char *into, qsizetype count);
    bool fail(const QString &text);

    ByteSource &m_source;
    qint64 m_maxMessage;
    QByteArray m_raw;
    QString m_error;
    qint64 m_elements = 0;
    bool m_sourceFailed = false;
};

// The texts of the decoder's refusals.
namespace BerText {
QString tooLarge();      // "Odpowiedź serwera Z39.50 jest zbyt duża"
QString tooDeep();       // "Odpowiedź serwera Z39.50 jest zbyt głęboko zagnieżdżona"
QString badLength();     // a long length of more than 4 bytes, or a length its parent cannot hold
QString badEncoding();   // anything else that is not BER
} // namespace BerText
