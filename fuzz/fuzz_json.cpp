// Feeds arbitrary bytes, read as UTF-8, to the JSON parser. Whatever parses must serialise to a
// text that parses again to the very same serialisation: the HTTPS client sends what it builds
// and the server's answers come back through the same reader.
#include "net/JsonValue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TJSONValue> value;
    try {
        value = TJSONValue::fromText(input);
    } catch (const TJSONError &) {
        return 0;
    }

    const QString written = value->toText();
    QString rewritten;
    try {
        rewritten = TJSONValue::fromText(written)->toText();
    } catch (const TJSONError &) {
        std::abort(); // the serialiser wrote something the parser refuses
    }
    if (rewritten != written)
        std::abort();
    return 0;
}
