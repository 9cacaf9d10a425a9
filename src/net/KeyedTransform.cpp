#include "net/KeyedTransform.h"

KeyedTransform::KeyedTransform(QByteArray key)
    : m_key(std::move(key)), m_active(m_key.size() > 2 && !m_key.startsWith("XX"))
{
}

unsigned char KeyedTransform::Run::nextKeyByte()
{
    const auto byte = static_cast<unsigned char>(m_transform.m_key[m_index]);
    if (++m_index >= m_transform.m_key.size())
        m_index = 2;
    return byte;
}

void KeyedTransform::Run::encode(char *bytes, qsizetype size)
{
    if (!m_transform.m_active)
        return;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned key = nextKeyByte();
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        if (b != 0)
            bytes[i] = char((b + key) % 255 + 1);
    }
}

void KeyedTransform::Run::decode(char *bytes, qsizetype size)
{
    if (!m_transform.m_active)
        return;
    for (qsizetype i = 0; i < size; ++i) {
        const int key = nextKeyByte();
        const int e = static_cast<unsigned char>(bytes[i]);
        if (e == 0)
            continue;
        // The exact inverse of encode: b is the byte in 1..255 with (b + key) mod 255 = e - 1.
        // Residue 0 is byte 255 (255 mod 255 = 0), which a plain "add 255 when not positive"
        // would turn into 0 when e = 1 and key = 255.
        const int residue = ((e - 1 - key) % 255 + 255) % 255;
        bytes[i] = char(residue == 0 ? 255 : residue);
    }
}

void KeyedTransform::encodeRun(char *bytes, qsizetype size) const
{
    Run(*this).encode(bytes, size);
}

void KeyedTransform::decodeRun(char *bytes, qsizetype size) const
{
    Run(*this).decode(bytes, size);
}

QByteArray KeyedTransform::encoded(QByteArray run) const
{
    encodeRun(run.data(), run.size());
    return run;
}

QByteArray KeyedTransform::decoded(QByteArray run) const
{
    decodeRun(run.data(), run.size());
    return run;
}
