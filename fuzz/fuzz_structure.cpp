// Feeds arbitrary text to the reader of a catalogue's structure text.
#include "session/catalogue/DescriptionLoader.h"
#include "session/catalogue/StructureText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CatalogueDescription description;
    QString error;
    DescriptionLoader::fromStructure(text, nullptr, description, error);
    StructureText structure(text);
    structure.takeList(QStringLiteral("x"));
    return 0;
}
