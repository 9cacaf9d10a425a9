#pragma once

#include <QByteArray>

// The keyed transform every string and block passes through once the server has handed out a
// transfer key at login. It works on runs of bytes (one string without its terminator, or one
// block); each run starts again at the key's third byte. Encoded bytes are never 0, so string
// terminators survive.
class KeyedTransform
{
public:
    KeyedTransform() = default;
    explicit KeyedTransform(QByteArray key);

    // Keys of two bytes or fewer, and keys beginning with "XX", switch the transform off.
    bool isActive() const { return m_active; }
    const QByteArray &key() const { return m_key; }

    // One run in progress; a run may be fed in pieces (a block arriving in several reads).
    class Run
    {
    public:
        explicit Run(const KeyedTransform &transform) : m_transform(transform) {}
        void encode(char *bytes, qsizetype size);
        void decode(char *bytes, qsizetype size);

    private:
        unsigned char nextKeyByte();
        const KeyedTransform &m_transform;
        qsizetype m_index = 2; // 0-based index of the key's third byte
    };

    void encodeRun(char *bytes, qsizetype size) const;
    void decodeRun(char *bytes, qsizetype size) const;
    QByteArray encoded(QByteArray run) const;
    QByteArray decoded(QByteArray run) const;

private:
    QByteArray m_key;
    bool m_active = false;
};
