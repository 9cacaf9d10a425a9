#pragma once

#include "net/LMSocket.h"

// A connection for plain HTTP GETs: the request goes out with PutString and Send (so a zero byte
// follows it), the answer is read as header lines and a body of a known size.
class THttpSocket : public LMSocket
{
public:
    explicit THttpSocket(QString host, int port = 80, SocketTiming timing = {}, TTimer *timerThread = nullptr);

    // The next line: bytes up to LF, CR dropped, LF consumed, each byte one character.
    QString ReadLn();
    // The next n bytes, each byte one character; longer than the buffer is fine, longer than
    // limits().longestAnswer (or negative) breaks the connection.
    QString ReadSize(int size);
};
