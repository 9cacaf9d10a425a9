// Feeds arbitrary files to the three readers of MARC 21 files (the first byte chooses the layout
// and the character set), compares the lines written straight from the bytes with those of the
// variables, and feeds arbitrary single records to the reader of records received whole.
#include "import/charset/converter.h"
#include "import/marc/Iso2709Record.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto layout = static_cast<MarcReader::Layout>(data[0] % 3);
    static const QStringList charsets = PieceDecoder::charsetNames();
    std::unique_ptr<PieceDecoder> decoder =
        (data[0] / 3) % 2 ? nullptr : PieceDecoder::forCharsetName(charsets[(data[0] / 6) % charsets.size()]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    ReaderOptions options;
    options.form = data[0] & 0x80 ? RecordForm::Plain : RecordForm::Content;
    options.occurrenceLimit = data[0] & 0x40 ? 3 : 0;
    options.removeControlSubfields = (data[0] & 0x20) == 0;
    int messages = 0;
    const auto count = [&messages](const QString &) { ++messages; };
    QString error;
    if (std::unique_ptr<MarcReader> reader = MarcReader::create(layout, bytes, options, decoder.get(), {count, count}, &error)) {
        while (reader->next())
            reader->percent();
    }
    // The lines marc-dump writes, straight from the bytes where the reader can: they must be the
    // lines of the variables.
    std::unique_ptr<MarcReader> slow = MarcReader::create(layout, bytes, options, decoder.get(), {count, count}, &error);
    std::unique_ptr<MarcReader> fast = MarcReader::create(layout, bytes, options, decoder.get(), {count, count}, &error);
    if (slow && fast) {
        const auto encode = [](const VariableList &variables, QByteArray &out) {
            for (const VariableList::Variable &variable : variables.variables())
                out += (variable.name + u'=' + variable.value + u'\n').toUtf8();
            out += '\n';
        };
        QByteArray expected, lines;
        VariableList variables;
        while (slow->next(variables))
            encode(variables, expected);
        while (fast->nextLines(lines, encode)) {
        }
        if (lines != expected)
            __builtin_trap();
    }
    const converter identity;
    parse_iso2709_string(bytes, identity, data[0] & 1, {count, count});
    return 0;
}
