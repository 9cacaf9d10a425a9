/*
 * Reads a file line by line in fixed-size blocks, or appends to it, with EscapedAnsi converting
 * between full text and the escaped single-byte form. Reading keeps a buffer, a position in it and
 * whether the last block has been read, and ReadLine joins lines across block borders.
 */
#include "net/VeskTextFile.h"

#include "net/WireText.h"

VeskTextFile::VeskTextFile(const QString &fileName, Mode mode) : m_file(fileName)
{
    if (mode == Mode::Read) {
        if (m_file.open(QIODevice::ReadOnly)) {
            m_size = m_file.size();
            // An empty file is at its end before any read; a failed open keeps the default true.
            m_atEnd = m_size == 0 && m_file.atEnd();
        }
    } else {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
        m_size = m_file.size();
        // An appended file has nothing to read, so ReadLine returns empty at once.
        m_atEnd = true;
    }
}

bool VeskTextFile::fillBuffer()
{
    if (m_lastBlockRead)
        return false;
    m_buffer = m_file.read(kBlockSize);
    m_position = 0;
    ++m_blocksRead;
    // A short block is the last one.
    m_lastBlockRead = m_buffer.size() < kBlockSize;
    return !m_buffer.isEmpty();
}

QByteArray VeskTextFile::ReadLine()
{
    QByteArray line;
    if (m_atEnd || !m_file.isOpen())
        return line;
    for (;;) {
        if (m_position >= m_buffer.size() && !fillBuffer()) {
            m_atEnd = true;
            break;
        }
        const int lf = int(m_buffer.indexOf('\n', m_position));
        // A line from byte 4990 to byte 5010 gets ten bytes here, the rest after the next refill.
        if (lf < 0) {
            line.append(m_buffer.constData() + m_position, m_buffer.size() - m_position);
            m_position = int(m_buffer.size());
            continue;
        }
        line.append(m_buffer.constData() + m_position, lf - m_position);
        m_position = lf + 1;
        // The line just read was the last one when nothing follows it.
        if (m_position >= m_buffer.size() && (m_lastBlockRead || !fillBuffer()))
            m_atEnd = true;
        break;
    }
    // Every CR is dropped, not only one just before the LF.
    line.replace('\r', QByteArray());
    return line;
}

QString VeskTextFile::ReadLineDecoded()
{
    return EscapedAnsi::decode(ReadLine());
}

bool VeskTextFile::Write(const QByteArray &bytes)
{
    // A short write counts as a failure.
    return m_file.isOpen() && m_file.write(bytes) == bytes.size();
}

bool VeskTextFile::WriteLine(const QByteArray &bytes)
{
    return Write(bytes + "\r\n");
}

bool VeskTextFile::WriteEncoded(const QString &text)
{
    return Write(EscapedAnsi::encode(text));
}

bool VeskTextFile::WriteLineEncoded(const QString &text)
{
    return WriteLine(EscapedAnsi::encode(text));
}
