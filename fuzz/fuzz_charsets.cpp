// Feeds arbitrary bytes to every converter: from each character set to UTF-8 and back out again,
// and through the UTF-8 decoders and the tilde notation. No input may crash a converter, and the
// decoders never produce a NUL the input did not hold.
#include "import/charset/ConvertBytes.h"
#include "import/charset/TildeNotation.h"
#include "import/charset/Utf8Decoding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    for (const QString &kind : convertibleKinds()) {
        const QByteArray utf8 = convertBytes(input, kind, QStringLiteral("utf8"), &error);
        for (const QString &to : {QStringLiteral("cp1250"), QStringLiteral("escaped"), kind})
            convertBytes(utf8, QStringLiteral("utf8"), to, &error);
    }
    const QString decoded = Utf8Decoding::decode(input);
    if (!input.contains('\0') && decoded.contains(QChar(0)))
        std::abort();
    Utf8Decoding::decodeImport(input);
    decode_tilde_notation(QString::fromLatin1(input));
    return 0;
}
