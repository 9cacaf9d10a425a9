/*
 * Reads the export command's options into an ExportRequest, then runs the export against a server.
 * The records come either from a remote collection or from typed keys, which are checked and
 * turned into record numbers. CatalogueExport then writes them in the chosen layout and encoding.
 * Its messages go to the error output and what was written goes to standard output. The exit
 * status is 1 on any failure.
 */
#include "app/tool/ExportCommand.h"

#include "app/tool/ToolOptions.h"
#include "act/global/GlobalRequests.h"
#include "net/TVeskClient.h"
#include "session/catalogue/RecordNumbers.h"

QString ExportRequest::read(const ToolOptions &options, const QStringList &positional, ExportRequest &request)
{
    // Exactly one positional argument, the server address, is allowed.
    if (positional.size() != 1)
        return QStringLiteral("export: podaj tylko adres serwera");
    const bool overCollection = options.has(QStringLiteral("collection"));
    // Equality rejects giving both options as well as giving neither.
    if (overCollection == options.has(QStringLiteral("records")))
        return QStringLiteral("export: podaj --collection N albo --records N1,N2,...");
    if (overCollection) {
        bool ok = false;
        request.collection = options.value(QStringLiteral("collection")).toInt(&ok);
        // Zero and negative numbers are refused. runExportCommand then chooses the collection path
        // by collection > 0.
        if (!ok || request.collection <= 0)
            return QStringLiteral("export: --collection to numer kolekcji zdalnej");
    } else {
        // Each piece is trimmed in place: "1, 2" gives "1" and "2". "1,,2" and a trailing comma
        // are refused.
        request.records = options.value(QStringLiteral("records")).split(u',');
        for (QString &record : request.records) {
            record = record.trimmed();
            if (record.isEmpty())
                return QStringLiteral("export: --records to numery rekordów oddzielone przecinkami");
        }
    }
    const std::optional<MarcFileWriter::Layout> layout = MarcFileWriter::layoutNamed(options.value(QStringLiteral("format")));
    if (!layout)
        return QStringLiteral("export: podaj --format iso albo --format xml");
    request.target.layout = *layout;
    // The charset is utf8 when the option is not given.
    const std::optional<MarcEncoding> encoding = MarcFileWriter::encodingNamed(options.value(QStringLiteral("charset"), QStringLiteral("utf8")));
    if (!encoding)
        return QStringLiteral("export: --charset to utf8 albo marc8");
    // MARC XML with marc8 is refused before any output is named.
    if (*layout == MarcFileWriter::Layout::MarcXml && *encoding != MarcEncoding::Utf8)
        return QStringLiteral("export: MARC XML zapisuje się zawsze w UTF-8");
    request.target.encoding = *encoding;
    request.target.path = options.value(QStringLiteral("output"));
    if (request.target.path.isEmpty())
        return QStringLiteral("export: podaj --output PLIK");
    return {};
}

int runExportCommand(const ExportRequest &request, TVeskClient &client, ToolIo &io)
{
    constexpr int kOk = 0;
    constexpr int kFailed = 1;
    // The server's database type decides how keys are numbered. Without it, nothing is read or
    // written.
    const std::optional<RecordNumbers> numbers = RecordNumbers::ofServer(client);
    if (!numbers) {
        io.err << QStringLiteral("Nieznany typ bazy VESK") << Qt::endl;
        return kFailed;
    }
    CatalogueExport exporter(client, *numbers);
    QList<qint64> records;
    if (request.collection > 0) {
        QString error;
        const std::optional<QList<qint64>> listed = exporter.remoteCollection(request.collection, &error);
        if (!listed) {
            io.err << error << Qt::endl;
            return kFailed;
        }
        records = *listed;
    } else {
        for (const QString &typed : request.records) {
            // The first key that fails the check stops the whole command before exporter.run is
            // called.
            const GlobalRequests::CheckedKey key = GlobalRequests::checkRecordKey(typed, *numbers);
            if (!key.ok()) {
                io.err << key.error << Qt::endl;
                return kFailed;
            }
            // The checked key is put into index form, then turned into a record number.
            records << numbers->keyToNumber(numbers->indexForm(key.key));
        }
    }
    const CatalogueExport::Outcome outcome = exporter.run(records, request.target);
    // The messages are printed before the error is looked at, so they appear even when the export
    // fails.
    for (const QString &message : outcome.messages)
        io.err << message << Qt::endl;
    if (!outcome.error.isEmpty()) {
        io.err << outcome.error << Qt::endl;
        return kFailed;
    }
    // written is printed whenever there is no error, even if ok() then makes the exit status 1.
    io.out << outcome.written << Qt::endl;
    return outcome.ok() ? kOk : kFailed;
}
