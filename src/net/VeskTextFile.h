#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A text file in the wire's escaped form (Windows-1250 with ESC "U" escapes), read line by line
// through a 5,000-byte buffer, or appended to.
class VeskTextFile
{
public:
    static constexpr int kBlockSize = 5000;

    enum class Mode { Read, Append };
    VeskTextFile(const QString &fileName, Mode mode);

    bool isOpen() const { return m_file.isOpen(); }
    // Set after the last line has been read, and at once when the file cannot be opened or is
    // empty.
    bool atEnd() const { return m_atEnd; }
    qint64 size() const { return m_size; }
    QString errorString() const { return m_file.errorString(); }

    // The next line as single-byte text: bytes up to LF, CR dropped.
    QByteArray ReadLine();
    // ReadLine decoded from the escaped form into full text.
    QString ReadLineDecoded();

    bool Write(const QByteArray &bytes);
    bool WriteLine(const QByteArray &bytes);
    bool WriteEncoded(const QString &text);
    bool WriteLineEncoded(const QString &text);

private:
    bool fillBuffer();

    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_buffer;
    int m_position = 0;
    int m_blocksRead = 0;
    bool m_lastBlockRead = false;
    bool m_atEnd = true;
};
