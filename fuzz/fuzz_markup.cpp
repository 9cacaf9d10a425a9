// Feeds arbitrary display lines, as a server sends them, to the reader of their markup.
#include "browse/DisplayMarkup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    DisplayMarkup::parse(text.split(u'\r'));
    DisplayMarkup::unescapeInlineData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
