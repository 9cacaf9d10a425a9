// Feeds arbitrary text to the checks of an HTTPS answer document and reads every line and block
// it announces, as the HTTPS carrier does.
#include "net/HttpsProtocol.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HttpsProtocol::Answer answer;
    if (!answer.read(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    const int count = answer.count().value_or(0);
    for (int i = 0; i <= count && i < 64; ++i) {
        QString line;
        answer.line(i, line);
        answer.block(i);
    }
    QString text;
    QString error;
    HttpsProtocol::unescape(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), text, error);
    return 0;
}
