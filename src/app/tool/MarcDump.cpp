#include "app/tool/MarcDump.h"

#include "app/tool/ToolCommands.h"
#include "app/tool/ToolOptions.h"
#include "import/marc/MarcReader.h"
#include "import/marc/PieceDecoder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage(ToolIo &io, const QString &text)
{
    io.err << text << Qt::endl;
    return kUsage;
}

} // namespace

int marcDump(const ToolOptions &options, ToolIo &io)
{
    if (options.positional.size() != 1)
        return usage(io, QStringLiteral("marc-dump: podaj jeden plik"));
    const QString path = options.positional.first();
    const std::optional<MarcReader::Layout> layout = MarcReader::layoutNamed(options.value(QStringLiteral("layout"), QStringLiteral("iso")));
    if (!layout)
        return usage(io, QStringLiteral("marc-dump: --layout iso, text albo xml"));

    int messages = 0;
    int recordNumber = 0;
    const auto report = [&](const QString &message) {
        ++messages;
        io.err << QStringLiteral("Rekord ") << recordNumber << QStringLiteral(": ") << message << Qt::endl;
    };
    std::unique_ptr<PieceDecoder> decoder;
    if (options.has(QStringLiteral("charset"))) {
        decoder = PieceDecoder::forCharsetName(options.value(QStringLiteral("charset")), report);
        if (!decoder)
            return usage(io, QStringLiteral("marc-dump: nieznany zestaw znaków ") + options.value(QStringLiteral("charset")) + QStringLiteral(" (znane: ")
                                 + PieceDecoder::charsetNames().join(QStringLiteral(", ")) + u')');
    }
    if (!QFileInfo::exists(path)) {
        io.err << QStringLiteral("Plik do importu \"") << path << QStringLiteral("\" nie istnieje!") << Qt::endl;
        return kFailed;
    }
    ReaderOptions readerOptions;
    readerOptions.form = options.flag(QStringLiteral("plain")) ? RecordForm::Plain : RecordForm::Content;
    readerOptions.removeControlSubfields = !options.flag(QStringLiteral("keep-control-subfields"));
    QString error;
    std::unique_ptr<MarcReader> reader = MarcReader::open(path, *layout, readerOptions, decoder.get(), {report, report}, &error);
    if (!reader) {
        io.err << error << Qt::endl;
        return kFailed;
    }
    QString chunk;
    const auto flush = [&] {
        io.out << chunk;
        chunk.clear();
    };
    for (;;) {
        recordNumber = reader->recordsRead() + 1;
        std::optional<my_record> record = reader->next();
        if (!record)
            break;
        for (const auto &field : record->fields())
            chunk += field->name() + u'=' + field->value() + u'\n';
        chunk += u'\n';
        if (chunk.size() > 1 << 16)
            flush();
    }
    flush();
    io.out.flush();
    io.err << QStringLiteral("Odczytano rekordów: ") << reader->recordsRead() << QStringLiteral(", komunikatów: ") << messages << Qt::endl;
    return messages == 0 ? kOk : kFailed;
}
