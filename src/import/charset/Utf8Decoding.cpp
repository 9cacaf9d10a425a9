/*
 * Both decoders forward to WireUtf8::decode and differ only in whether old long forms are invalid
 * or consumed whole.
 */
#include "import/charset/Utf8Decoding.h"

#include "net/WireText.h"

namespace Utf8Decoding {

QString decode(const char *bytes, qsizetype size)
{
    return WireUtf8::decode(bytes, size, WireUtf8::LongForms::Invalid);
}

QString decodeImport(const char *bytes, qsizetype size)
{
    return WireUtf8::decode(bytes, size, WireUtf8::LongForms::ConsumedWhole);
}

} // namespace Utf8Decoding
